#pragma once
// Companion values: the seal values exchanged with the companion program's registry key.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cl/registry.h"

#include "SealRecords.h"

// ---------------------------------------------------------------------------------------------
// The companion program's settings: string values under HKEY_CURRENT_USER\Software\Pyk\Kirune.
//
//   cl::Registry reg(HKEY_CURRENT_USER);
//   if (OpenKiruneKey(reg, true, "NameStamp")) ReadNameStampValues(reg, stamp, ex);
//
// Every read of a value of another type than a string, and every failed write, throws
// cl::RegistryError; a missing value reads as the empty text.

// Opens Software, Pyk, Kirune and then sub (when not empty), each relative to the one before,
// creating missing keys when canCreate. False when one of them cannot be opened; no key is
// open then, so nothing can be read from or written into another key.
bool OpenKiruneKey(cl::Registry& reg, bool canCreate, const std::string& sub = std::string());
// The same, throwing cl::RegistryError when a key cannot be opened.
void RequireKiruneKey(cl::Registry& reg, bool canCreate, const std::string& sub = std::string());

// Number values: blanks, an optional sign, then digits up to the first other character; no
// digits give 0, values beyond 32 bits are held at the nearest limit.
std::int32_t KiruneNumber(const std::string& text);

std::string ReadKiruneText(cl::Registry& reg, const std::string& name);        // as stored
std::string ReadKiruneMarkedText(cl::Registry& reg, const std::string& name);  // "_" is empty
std::int32_t ReadKiruneNumber(cl::Registry& reg, const std::string& name);
bool ReadKiruneFlag(cl::Registry& reg, const std::string& name);               // only "1" is set
// A style set from its Bold and then its Italic flag alone.
std::uint8_t ReadKiruneStyle(cl::Registry& reg, const std::string& bold, const std::string& italic);

void WriteKiruneText(cl::Registry& reg, const std::string& name, const std::string& text);
void WriteKiruneMarkedText(cl::Registry& reg, const std::string& name, const std::string& text);
void WriteKiruneNumber(cl::Registry& reg, const std::string& name, std::int32_t value);
void WriteKiruneFlag(cl::Registry& reg, const std::string& name, bool set);
// Bold then Italic for the sets {}, {bold}, {italic}, {bold, italic}; a set with any other
// member writes neither, so the stored values stay.
void WriteKiruneStyle(cl::Registry& reg, const std::string& bold, const std::string& italic, std::uint8_t set);

// The seal records from and to the opened subkey NameStamp or DateStamp, value by value in
// the companion's order. A read stores each field at once, so a failure keeps what was read.
// Reading the date seal first writes the defaults of missing extension values.
void ReadNameStampValues(cl::Registry& reg, TNameStamp& stamp, TNameStampEx& ex);
void ReadDateStampValues(cl::Registry& reg, TDateStamp& stamp, TDateStampEx& ex);
void WriteNameStampValues(cl::Registry& reg, const TNameStamp& stamp, const TNameStampEx& ex);
void WriteDateStampValues(cl::Registry& reg, const TDateStamp& stamp, const TDateStampEx& ex);
// What those two write, name and text, in the order of writing.
using KiruneValues = std::vector<std::pair<std::string, std::string>>;
KiruneValues NameStampValues(const TNameStamp& stamp, const TNameStampEx& ex);
KiruneValues DateStampValues(const TDateStamp& stamp, const TDateStampEx& ex);
