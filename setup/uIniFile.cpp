/*
 * Writes and reads INI values through the Windows private-profile calls, growing the read buffer
 * until a value fits.
 */
#include <windows.h>

#include "uIniFile.h"

#include <vector>

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file) {
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
  return ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          const std::string& file) {
  DWORD size = 256;
  for (;;) {
    std::vector<char> buffer(size, '\0');
    DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buffer.data(), size,
                                         file.c_str());
    // A return of size - 1 means cut or just fitting, so a 255-byte value is read a second time
    // with 512 bytes.
    if (n != size - 1) return std::string(buffer.data(), n);
    size += 256;  // the value may have been cut: read again with more room
  }
}
