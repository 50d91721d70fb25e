#pragma once
// Multibyte helpers: lead-byte test and a search that only matches on character boundaries.
#include <string>

// True when the byte starts a two-byte character of the system ANSI code page.
bool IsLeadByte(unsigned char c);

// 1-based position of the first occurrence of needle in haystack that starts on a character
// boundary; 0 when there is none or the needle is empty. Exact, byte-for-byte comparison.
int MBPos(const std::string& needle, const std::string& haystack);

// True when the last byte of s is the single-byte character c of its own, not the second byte
// of a two-byte character.
bool EndsWithChar(const std::string& s, char c);
// EndsWithChar for "\".
bool EndsWithPathDelim(const std::string& s);
