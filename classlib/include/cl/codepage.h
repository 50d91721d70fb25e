#pragma once
#include <string>

namespace cl {

// Converts a text of the system ANSI code page (932 on the target systems) to UTF-16.
std::wstring Widen(const std::string& text);

}  // namespace cl
