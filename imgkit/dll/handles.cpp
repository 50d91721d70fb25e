/*
 * Moves images between Image objects and movable global blocks, and whole files between disk and
 * memory. Blocks are locked only while they are written or parsed, so handles leave here unlocked.
 * Failures come back as null or false, with the lock or file handle released first.
 */
#include "kit.h"

namespace imgkit {

HGLOBAL NewImageHandle(const Image& img) {
  const size_t size = PackedDibSize(img);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  WritePackedDib(img, static_cast<uint8_t*>(p));
  GlobalUnlock(h);
  return h;
}

bool ReadImageHandle(HGLOBAL h, Image& img) {
  if (!h) return false;
  const SIZE_T size = GlobalSize(h);
  if (!size) return false;
  const void* p = GlobalLock(h);
  if (!p) return false;
  // The exception is caught here because the block must be unlocked before returning.
  bool ok = false;
  try {
    ok = ParseDib(static_cast<const uint8_t*>(p), size, img);
  } catch (...) {
    ok = false;
  }
  GlobalUnlock(h);
  return ok;
}

// Refuses empty files and those over limit. A short read counts as failure, and data may then
// already be resized.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& data, uint64_t limit) {
  if (!path || !*path) return false;
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  LARGE_INTEGER size;
  if (GetFileSizeEx(f, &size) && size.QuadPart > 0 && uint64_t(size.QuadPart) <= limit) {
    try {
      data.resize(size_t(size.QuadPart));
      DWORD got = 0;
      ok = ReadFile(f, data.data(), DWORD(data.size()), &got, nullptr) && got == data.size();
    } catch (...) {
      ok = false;
    }
  }
  CloseHandle(f);
  return ok;
}

// An existing file is emptied on opening, and a failed write deletes what is there.
bool WriteWholeFile(const char* path, const uint8_t* data, size_t size) {
  if (!path || !*path) return false;
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(f, data, DWORD(size), &put, nullptr) && put == size;
  // CloseHandle stands first so that it runs even after a failed write; the file is opened
  // unshared and could not be deleted while open.
  ok = CloseHandle(f) && ok;
  if (!ok) DeleteFileA(path);
  return ok;
}

}  // namespace imgkit
