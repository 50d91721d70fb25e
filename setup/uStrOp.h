#pragma once
// Byte-string helpers of the installer: slices, path backslashes, locale mapping, fields.
// Positions are 1-based byte positions, counts are byte counts.
#include <string>

std::string LeftStr(const std::string& s, int count);
std::string RightStr(const std::string& s, int count);
std::string MidStr(const std::string& s, int start);

// side: a text starting with "T" (front of the path) or "B" (end of the path), case-sensitive.
std::string AddPathDelim(const std::string& path, const std::string& side);
std::string DelPathDelim(const std::string& path, const std::string& side);

// LCMapStringA under the system default locale; the text unchanged when the mapping fails.
std::string MapString(const std::string& s, unsigned flags);

// An optional sign and decimal digits, nothing else (no blanks). negative and magnitude give the
// value, digits how many digits there are; a magnitude of 10^18 or more reads as 10^18. False
// when the text is no such number.
bool SignedDigits(const std::string& text, bool& negative, unsigned long long& magnitude, size_t& digits);
// The value of SignedDigits when it fits into 32 bits and has at most maxDigits digits.
bool DecimalInt(const std::string& text, int& value, size_t maxDigits = std::string::npos);

// Field n (1-based) of s split at the one-character delimiter; empty when there is no such field.
std::string GetToken(const std::string& s, const std::string& delimiter, int n);
