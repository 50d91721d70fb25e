/*
 * Splits ANSI path strings into file name, stem and extension, and tests whether a path resolves
 * to a given folder plus a given name. The name functions all build on one scan that steps over
 * double-byte characters, so that a trail byte equal to a backslash does not end a folder. The
 * folder test instead lets Windows resolve both paths and compares the results.
 */
#include "FileNames.h"

#include <vector>

#include <windows.h>

namespace {

bool IsSeparator(unsigned char c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

std::string FileNameOf(const std::string& path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (::IsDBCSLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    // For "C:\a/b.bmp" start moves to 2, 3 and then 5, which leaves "b.bmp"; a path ending in a
    // separator gives "".
    if (IsSeparator(c)) start = i + 1;
  }
  return path.substr(start);
}

namespace {

// The position of a file name's extension dot (npos when it has none). A "." is never the
// second byte of a double-byte character.
std::size_t ExtensionDot(const std::string& name) { return name.rfind('.'); }

}  // namespace

std::string BareFileName(const std::string& path) {
  std::string name = FileNameOf(path);
  std::size_t dot = ExtensionDot(name);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileExtension(const std::string& path) {
  std::string name = FileNameOf(path);
  std::size_t dot = ExtensionDot(name);
  if (dot == std::string::npos) return std::string();
  std::string ext = name.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

std::string BitmapSealFileName(const std::string& typed) { return BareFileName(typed) + ".bmp"; }

namespace {

std::string FullPathOf(const std::string& path) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetFullPathNameA(path.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
    if (n == 0) return std::string();
    if (n < buffer.size()) return std::string(buffer.data(), n);
    // When the buffer is too small, n is the size needed with the NUL, so the next round fits.
    buffer.resize(n + 1);
  }
}

}  // namespace

bool InFolder(const std::string& folder, const std::string& name, const std::string& path) {
  const std::string base = FullPathOf(folder + "\\");
  const std::string full = FullPathOf(path);
  if (base.empty() || full.empty() || base.back() != '\\') return false;
  // The equal lengths keep both ranges inside full. The folder part ignores case, but the name
  // must match byte for byte: "..\x.bmp" resolves to a shorter path and is refused.
  return full.size() == base.size() + name.size() && ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE,
             full.data(), int(base.size()), base.data(), int(base.size())) == CSTR_EQUAL &&
         full.compare(base.size(), std::string::npos, name) == 0;
}
