#include "SealFiles.h"

#include <cstring>

#include "cl/dialogs.h"

namespace sealfiles {

const char kFileCaption[] = "霧音印影ＭＧＲ";
const char kReadError[] = "ﾌｧｲﾙ読込時にｴﾗｰが発生しました";
BOOL(WINAPI* MoveFileExStep)(LPCSTR from, LPCSTR to, DWORD flags) = ::MoveFileExA;
BOOL(WINAPI* MoveFileStep)(LPCSTR from, LPCSTR to) = ::MoveFileA;

}  // namespace sealfiles

using sealfiles::kFileCaption;
using sealfiles::kReadError;

namespace {

// ----- files

// Reads exactly size bytes; false when fewer arrive or the read fails.
bool ReadExactly(HANDLE file, void* buffer, DWORD size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    DWORD got = 0;
    if (!::ReadFile(file, p, size, &got, nullptr) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

bool WriteExactly(HANDLE file, const void* buffer, DWORD size) {
  auto* p = static_cast<const char*>(buffer);
  while (size > 0) {
    DWORD put = 0;
    if (!::WriteFile(file, p, size, &put, nullptr) || put == 0) return false;
    p += put;
    size -= put;
  }
  return true;
}

HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The folder part of a path ("." when it names none), stepping over double-byte characters.
std::string FolderOf(const std::string& path) {
  std::size_t sep = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (::IsDBCSLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') sep = i;
  }
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     !::IsDBCSLeadByte(static_cast<unsigned char>(path[0]));
  if (sep == std::string::npos) return drive ? path.substr(0, 2) : std::string(".");
  if (sep == 0) return path.substr(0, 1);              // "\name": the root
  if (drive && sep == 2) return path.substr(0, 3);     // "C:\name": keep the root's separator
  return path.substr(0, sep);
}

// Writes two blocks as one file. The data goes into a new file in the target's folder first,
// which replaces the target only when it is complete, so a failed write keeps the old file.
bool WriteBlocks(const std::string& path, const void* first, DWORD firstSize, const void* second,
                 DWORD secondSize, const char* prefix) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    return false;

  char temp[MAX_PATH];
  if (::GetTempFileNameA(FolderOf(path).c_str(), prefix, 0, temp) == 0) return false;
  HANDLE file = ::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ::DeleteFileA(temp);
    return false;
  }
  bool ok = WriteExactly(file, first, firstSize) && WriteExactly(file, second, secondSize);
  if (ok && !::FlushFileBuffers(file)) ok = false;
  if (!::CloseHandle(file)) ok = false;
  bool keepTemp = false;
  if (ok && !sealfiles::MoveFileExStep(temp, path.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    if (::GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {  // the 9x family has no MoveFileEx
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        ok = sealfiles::MoveFileStep(temp, path.c_str()) != FALSE;
      } else {
        // The old file steps aside under a new name and is deleted only once the new one is in
        // place; a failed step puts it back. No step deletes the only copy of the data.
        char old[MAX_PATH];
        if (::GetTempFileNameA(FolderOf(path).c_str(), prefix, 0, old) != 0 && ::DeleteFileA(old) &&
            sealfiles::MoveFileStep(path.c_str(), old)) {
          ok = sealfiles::MoveFileStep(temp, path.c_str()) != FALSE;
          if (ok)
            ::DeleteFileA(old);
          else if (!sealfiles::MoveFileStep(old, path.c_str()))
            keepTemp = true;  // the old data lies under the name old, the new under temp
        }
      }
    }
  }
  if (!ok && !keepTemp) ::DeleteFileA(temp);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Seal document

TSealDocument::TSealDocument() {
  std::memset(&NameStamp, 0, sizeof NameStamp);
  std::memset(&NameStampEx, 0, sizeof NameStampEx);
  std::memset(&DateStamp, 0, sizeof DateStamp);
  std::memset(&DateStampEx, 0, sizeof DateStampEx);
}

TSealDocument::~TSealDocument() = default;

namespace {

// Reads a main record and its extension block. False when the main record is incomplete (the
// records are then untouched); an extension cut short reads as zero. closed tells whether the
// file closed without an error.
template <class Record, class Extension>
bool ReadRecordPair(const std::string& path, Record& record, Extension& extension, bool& closed) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  Record main;
  if (!ReadExactly(file, &main, sizeof main)) {
    ::CloseHandle(file);
    return false;
  }
  record = main;
  Extension ext;
  if (ReadExactly(file, &ext, sizeof ext))
    extension = ext;
  else
    std::memset(&extension, 0, sizeof extension);
  closed = ::CloseHandle(file) != 0;
  return true;
}

}  // namespace

bool TSealDocument::ReadNameFile(const std::string& path) {
  bool closed = false;
  if (!ReadRecordPair(path, NameStamp, NameStampEx, closed)) return false;
  FileName = path;
  Kind = KindName;
  return closed;
}

bool TSealDocument::ReadDateFile(const std::string& path) {
  bool closed = false;
  if (!ReadRecordPair(path, DateStamp, DateStampEx, closed)) return false;
  FileName = path;
  Kind = KindDate;
  return closed;
}

bool TSealDocument::ReadKiruneData(const std::string& path) {
  std::memset(&NameStampEx, 0, sizeof NameStampEx);
  std::memset(&DateStampEx, 0, sizeof DateStampEx);
  HANDLE file = OpenForReading(path);
  if (file != INVALID_HANDLE_VALUE) {
    TNameStamp name;
    TDateStamp date;
    bool result = ReadExactly(file, &name, sizeof name) && ReadExactly(file, &date, sizeof date);
    if (!::CloseHandle(file)) result = false;
    if (result) {
      NameStamp = name;
      DateStamp = date;
      return true;
    }
  }
  cl::UI().MessageBox(kReadError, kFileCaption, MB_OK);
  return false;
}

bool TSealDocument::WriteNameFile(const std::string& path) {
  return WriteBlocks(path, &NameStamp, sizeof NameStamp, &NameStampEx, sizeof NameStampEx, "krn");
}

bool TSealDocument::WriteDateFile(const std::string& path) {
  return WriteBlocks(path, &DateStamp, sizeof DateStamp, &DateStampEx, sizeof DateStampEx, "krd");
}
