/*
 * Ties a directory on disk to the life of an object, which creates it on construction and deletes
 * it on destruction. The file helpers append plain names to the stored path, so that path must
 * keep its trailing "\".
 */
#pragma once
// A fresh folder under the temporary folder for one test, removed with its contents at the end.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

class TempFolder {
 public:
  TempFolder() {
    char tmp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, tmp);
    // Shared by the objects of one process, so a test can hold several folders at once.
    static int counter = 0;
    // CreateDirectoryA fails for a name that exists, so a leftover folder is passed over and the
    // next number is tried.
    for (;;) {
      path_ = std::string(tmp) + "setup_tests_" + std::to_string(::GetCurrentProcessId()) + "_" +
              std::to_string(++counter) + "\\";
      if (::CreateDirectoryA(path_.c_str(), nullptr)) break;
    }
  }
  ~TempFolder() {
    // The shell takes a list of names, each closed by a null and the list by one more, hence the
    // two nulls pushed below.
    std::string from = path_.substr(0, path_.size() - 1);
    std::vector<char> list(from.begin(), from.end());
    list.push_back('\0');
    list.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = list.data();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    ::SHFileOperationA(&op);
  }
  // The folder, ending with "\".
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }
  void Write(const std::string& name, const std::string& content) const {
    HANDLE h = ::CreateFileA(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr);
    ::CloseHandle(h);
  }
  std::string Read(const std::string& name) const {
    std::string out;
    HANDLE h = ::CreateFileA(File(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    // A file that cannot be opened reads as an empty string.
    if (h == INVALID_HANDLE_VALUE) return out;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
    ::CloseHandle(h);
    return out;
  }

 private:
  std::string path_;
};
