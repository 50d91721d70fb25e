/*
 * Converts text in the system ANSI code page to UTF-16: one call gets the length, the next
 * converts.
 */
#include "cl/codepage.h"

#include <windows.h>

namespace cl {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &out[0], n);
  return out;
}

}  // namespace cl
