// Shared by the manager tests: the bytes of a record and of a file, and a folder of a test's own.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace test_files {

template <typename T>
std::vector<char> Bytes(const T& record) {
  const char* p = reinterpret_cast<const char*>(&record);
  return std::vector<char>(p, p + sizeof record);
}

// The whole content of a file; empty when it cannot be read.
inline std::vector<char> ReadAll(const std::string& path) {
  std::vector<char> out;
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  char buf[8192];
  DWORD got = 0;
  while (::ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.insert(out.end(), buf, buf + got);
  ::CloseHandle(f);
  return out;
}

// Removes a folder with its files (read-only ones too) and its empty subfolders.
inline void RemoveFolder(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      const std::string p = dir + "\\" + name;
      ::SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        ::RemoveDirectoryA(p.c_str());
      else
        ::DeleteFileA(p.c_str());
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  ::RemoveDirectoryA(dir.c_str());
}

}  // namespace test_files
