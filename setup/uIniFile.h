#pragma once
// Private-profile (INI) access. Empty texts are passed as empty strings, never as null.
#include <string>

// Flushes the system's cached copy of the file, then writes; true when the value was written.
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file);

// The value, or the default when the key is missing; long values are read in full.
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          const std::string& file);
