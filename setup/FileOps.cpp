/*
 * Wraps the Win32 and shell calls for deleting and copying files, expanding LZ files, measuring
 * free space, replacing files at a restart and checking folders. Path scans step over two-byte
 * characters as a unit, because the second byte of one can equal a backslash. Failures travel as
 * Win32 codes, which GetErrorText turns into text and FailureEntry into log entries.
 * PathMacroValues is shared state and must be filled before files are expanded, restart copies
 * made or folders checked for protection. NormalFolder yields the form with one trailing backslash
 * that the root and protection checks rely on.
 */
#include <windows.h>
#include <lzexpand.h>
#include <shellapi.h>
#include <shlobj.h>

#include "FileOps.h"

#include "Environment.h"
#include "MBUtils.h"
#include "Main.h"
#include "SystemOps.h"
#include "uIniFile.h"
#include "uStrOp.h"

// Decides by listing the contents rather than by asking for attributes. The "." entry of an
// ordinary subfolder counts, so an empty subfolder is still found.
bool FolderExists(const std::string& path) {
  std::string pattern = DelPathDelim(path, "B") + "\\*.*";
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    // Files and folders count; hidden, system and volume entries are passed over.
    if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x8))) found = true;
  } while (!found && ::FindNextFileA(find, &data));
  ::FindClose(find);
  return found;
}

bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Owner of the shell's delete operation: the wizard window once it exists.
static HWND WizardHandle() { return frmMain ? frmMain->Handle() : nullptr; }

int DeleteFileOp(const std::string& path) {
  // A name with wildcards has no attributes to look up, so it skips the existence test and is left
  // to the shell operation, which expands it itself.
  if (!FileExists(path) && path.find_first_of("*?") == std::string::npos) return ERROR_FILE_NOT_FOUND;
  if (IsOcxOrDll(path)) RegisterServer(path, false);  // a component is unregistered before it goes
  std::vector<char> from(path.begin(), path.end());
  from.push_back('\0');
  // pFrom is a list of names that ends with an empty one, so a single path needs two terminating
  // zeros; with one, the shell would read on past the buffer.
  from.push_back('\0');
  SHFILEOPSTRUCTA op{};
  op.hwnd = WizardHandle();
  op.wFunc = FO_DELETE;
  op.pFrom = from.data();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  // The operation's own result decides: GetLastError is often 0 after a failed delete.
  const int result = ::SHFileOperationA(&op);
  if (result == 0x402 || result >= 0x10000) return ERROR_ACCESS_DENIED;  // the shell's own codes
  if (result != 0) return result;
  if (op.fAnyOperationsAborted) return ERROR_CANCELLED;
  // A file that is still there was not deleted, whatever the shell said; the system's own
  // delete then tells why.
  if (FileExists(path)) {
    if (::DeleteFileA(path.c_str())) return 0;
    const DWORD error = ::GetLastError();
    // A failure whose error code is 0 must not be returned as it is, since callers take 0 for
    // success.
    return error ? int(error) : int(ERROR_ACCESS_DENIED);
  }
  return 0;
}

// The results of the single deletes are dropped. A file or subfolder left behind makes
// RemoveDirectoryA fail, and that code is what the caller gets.
int RemoveFolderFiles(const std::string& folder, const std::string& patterns) {
  std::string dir = AddPathDelim(folder, "B");
  std::string list = patterns;
  while (!list.empty()) {
    int bar = MBPosText("|", list);
    // Positions count from 1 and 0 means no bar. For "*.TMP|*.LOG|" the bar is at 6, so the
    // pattern is the first 5 characters and the list goes on at 7. A last pattern without a bar is
    // taken whole.
    std::string pattern = bar > 0 ? LeftStr(list, bar - 1) : list;
    list = bar > 0 ? MidStr(list, bar + 1) : std::string();
    DeleteFileOp(dir + pattern);
  }
  if (::RemoveDirectoryA(dir.c_str())) return 0;
  return int(::GetLastError());
}

namespace {

// Byte index just after the last "\" or ":" that is a character of its own.
size_t NameStart(const std::string& path) {
  // Stays 0 when there is no separator, so the whole path is the file name and the folder part is
  // empty. "C:\A\B.TXT" gives 5, which splits it into "C:\A\" and "B.TXT".
  size_t start = 0;
  for (size_t i = 0; i < path.size();) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      i += 2;
      continue;
    }
    if (c == '\\' || c == ':') start = i + 1;
    ++i;
  }
  return start;
}

}  // namespace

std::string FileNamePart(const std::string& path) { return path.substr(NameStart(path)); }
std::string FolderPart(const std::string& path) { return path.substr(0, NameStart(path)); }

// The path with its last extension replaced (or the extension appended when it has none).
std::string ChangeExtension(const std::string& path, const std::string& extension) {
  // The search for a dot begins at the file name, so one in a folder name is not taken for an
  // extension: "C:\A.B\FILE" with ".BAK" becomes "C:\A.B\FILE.BAK".
  const size_t nameStart = NameStart(path);
  size_t dot = std::string::npos;
  for (size_t i = nameStart; i < path.size();) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      i += 2;
      continue;
    }
    if (c == '.') dot = i;
    ++i;
  }
  return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

// FormatMessageA from the system table into 256 bytes, trailing blanks, controls and full
// stops removed.
std::string SysErrorMessage(DWORD code) {
  char buffer[256];
  // Inserts are ignored because no arguments are passed for the placeholders that some system
  // messages contain.
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, code, 0,
      buffer, sizeof buffer, nullptr);
  if (n > sizeof buffer) n = 0;
  // Shift-JIS trail bytes are never below 0x40, so only single-byte characters are cut here.
  while (n > 0 && (static_cast<unsigned char>(buffer[n - 1]) <= ' ' || buffer[n - 1] == '.')) --n;
  return std::string(buffer, n);
}

int CopyFileForce(const std::string& source, const std::string& target) {
  // CopyFileA refuses to overwrite a read-only or hidden target, so those attributes are cleared
  // first.
  if (FileExists(target)) ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  BOOL copied = ::CopyFileA(source.c_str(), target.c_str(), FALSE);
  // Read at once, because the attribute calls below can overwrite the thread's last error.
  DWORD error = ::GetLastError();
  // A read-only source must not leave a read-only copy.
  if (FileExists(target)) ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  if (copied) return 0;
  return error ? int(error) : int(ERROR_GEN_FAILURE);
}

bool ForceFolders(const std::string& path) {
  const std::string full = AddPathDelim(path, "B");
  bool result = true;
  // Each round finds the next backslash and tests the chain up to it. "C:\A\B" is walked as "C:\",
  // "C:\A\" and "C:\A\B\", so a parent is made before its child.
  size_t done = 0;  // bytes of the chain walked so far
  for (;;) {
    int pos = MBPosText("\\", full.substr(done));
    if (pos <= 0) break;
    done += size_t(pos);
    const std::string folder = full.substr(0, done);
    // Later creations overwrite the result, so a failure higher up is forgotten once a deeper
    // folder has been created.
    if (!FolderExists(folder)) result = ::CreateDirectoryA(folder.c_str(), nullptr) != 0;
  }
  return result;
}

// Writes just the temporary file. The target path is worked out but not touched; the caller gets
// both paths in one string, separated by a comma, and has to do the placing.
std::string ExpandLzFile(const std::string& source, const std::string& target) {
  std::string dest = target;
  if (FileNamePart(target) == "AUTO.EXT") {
    // The expanded name is the source's name with its last character restored; room for it all.
    std::vector<char> expanded(source.size() + MAX_PATH, '\0');
    std::vector<char> in(source.begin(), source.end());
    in.push_back('\0');
    ::GetExpandedNameA(in.data(), expanded.data());
    std::string name = MapString(FileNamePart(expanded.data()), LCMAP_UPPERCASE);
    dest = DelPathDelim(FolderPart(target), "B") + "\\" + name;
  }
  // The macro value is joined directly to the name, so it must already end with a backslash. The
  // name is fixed, so each call replaces the previous call's output.
  const std::string temp = PathMacroValues[pmTmp] + "EXPAND.TST";
  if (FileExists(temp)) DeleteFileOp(temp);
  OFSTRUCT sourceInfo{}, tempInfo{};
  std::vector<char> from(source.begin(), source.end());
  from.push_back('\0');
  std::vector<char> to(temp.begin(), temp.end());
  to.push_back('\0');
  INT in = ::LZOpenFileA(from.data(), &sourceInfo, OF_READ | OF_SHARE_EXCLUSIVE);
  INT out = ::LZOpenFileA(to.data(), &tempInfo, OF_CREATE);
  // LZOpenFileA reports failure as a negative number. Each handle is tested by itself, so one that
  // did open is closed even when the other did not.
  if (in >= 0 && out >= 0) ::LZCopy(in, out);
  if (in >= 0) ::LZClose(in);
  if (out >= 0) ::LZClose(out);
  return temp + "," + dest;
}

std::string GetErrorText(int code) {
  if (code == 0) return std::string();
  // A code for which the system has no text still gives the bare CR LF, so the result is empty
  // only for code 0.
  return MapString(SysErrorMessage(DWORD(code)), LCMAP_FULLWIDTH) + "\r\n";
}

std::string FailureEntry(const std::string& kind, const std::string& path, const std::string& reason) {
  return kind + path + "\r\n" + reason + "\r\n";
}

std::string FailureEntry(const std::string& kind, const std::string& path, int code) {
  return FailureEntry(kind, path, GetErrorText(code));
}

const char* DiskFreeExEntry = "GetDiskFreeSpaceExA";

bool GetDiskFreeEx(const std::string& drive, long long& freeBytes) {
  const std::string root = AddPathDelim(drive, "B");
  // Set before the lookup, so a missing entry point or a failed call leaves -1 together with the
  // false result.
  freeBytes = -1;
  bool result = false;
  HMODULE kernel = ::LoadLibraryA("KERNEL32.DLL");
  if (!kernel) return false;
  using DiskFreeSpaceEx = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  if (auto fn = EntryPoint<DiskFreeSpaceEx>(kernel, DiskFreeExEntry)) {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (fn(root.c_str(), &available, &total, &totalFree)) {
      // This is the space available to the calling user, which can be less than the drive's total
      // free space when quotas apply.
      freeBytes = static_cast<long long>(available.QuadPart);
      result = true;
    }
  }
  ::FreeLibrary(kernel);
  return result;
}

bool GetDiskFree(const std::string& drive, long long& freeBytes) {
  const std::string root = AddPathDelim(drive, "B");
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!::GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
    freeBytes = -1;
    return false;
  }
  // Widening the first factor makes the whole product 64-bit. 64 sectors of 512 bytes and 100000
  // free clusters give 3276800000, which a 32-bit signed number could not hold.
  freeBytes = static_cast<long long>(LONG(sectorsPerCluster)) * LONG(freeClusters) * LONG(bytesPerSector);
  return true;
}

std::string GetShortPath(const std::string& path) {
  char buffer[MAX_PATH];
  DWORD n = ::GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so n is then no text length
  // and the buffer must not be used.
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(buffer, n);
}

bool ReplaceFileAtReboot(const std::string& source, const std::string& target) {
  const std::string& win = PathMacroValues[pmWin];
  std::string temp;
  // Takes the first unused number, so several files waiting for the same restart keep separate
  // copies. With TSTMP1.TMP and TSTMP2.TMP present, the new one is TSTMP3.TMP.
  for (int n = 1;; ++n) {
    temp = win + "TSTMP" + std::to_string(n) + ".TMP";
    if (!FileExists(temp)) break;
  }
  CopyFileForce(source, temp);
  if (PlatformId == VER_PLATFORM_WIN32_NT) {
    bool moved = ::MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    if (!moved) MsgBox("MoveFileEx関数が失敗しました．", "内部エラー", MB_ICONWARNING);
    return moved;
  }
  if (PlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    // An entry with an empty side would tell Windows something else than this move.
    const std::string shortTarget = GetShortPath(target), shortTemp = GetShortPath(temp);
    if (shortTarget.empty() || shortTemp.empty()) return false;
    // In the rename section the key is the destination and the value the source. Both are short
    // names because this file is processed before long names are available.
    WriteIniString("rename", shortTarget, shortTemp, win + "WININIT.INI");
  }
  return true;
}

// The parts of a path between its backslashes (multibyte characters kept whole), empty ones
// dropped.
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < path.size();) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      part += path.substr(i, 2);
      i += 2;
      continue;
    }
    if (c == '\\') {
      // Doubled, leading and trailing backslashes yield empty parts, which are skipped: "C:\\A\"
      // gives "C:" and "A".
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += char(c);
    }
    ++i;
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts, size_t count) {
  std::string joined;
  // A count beyond the end is harmless, as the list's size also limits the loop.
  for (size_t i = 0; i < count && i < parts.size(); ++i) joined += (i ? "\\" : "") + parts[i];
  return joined;
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

bool IsAbsoluteFolder(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return true;
  // The shortest share path, "\\a\b", has five bytes.
  if (path.size() < 5 || path[0] != '\\' || path[1] != '\\') return false;
  // "\\server\share": both names given, and no device path ("\\.\", "\\?\").
  const std::vector<std::string> parts = PathParts(path.substr(2));
  // PathParts drops empty parts, so a third leading backslash would go unnoticed without the test
  // of path[2].
  return path[2] != '\\' && parts.size() >= 2 && parts[0] != "." && parts[0] != "?";
}

std::string NormalFolder(const std::string& path) {
  if (!IsAbsoluteFolder(path)) return std::string();
  const bool share = path[0] == '\\';
  const std::string joined = (share ? "\\\\" : "") + NormalKeyPath(path) + "\\";
  char full[1024];
  DWORD n = ::GetFullPathNameA(joined.c_str(), sizeof full, full, nullptr);  // resolves "." and ".."
  if (n == 0 || n >= sizeof full) return std::string();
  std::string result(full, n);
  // Long names for the part that exists.
  std::vector<std::string> parts = PathParts(result.substr(share ? 2 : 0));
  const size_t fixed = share ? 2 : 1;  // server and share, or the drive
  // Tries the longest chain first and shortens it until one exists, since GetLongPathNameA fails
  // for missing paths. For "C:\PROGRA~1\New\Sub" with no "New" yet, count 2 succeeds and
  // "\New\Sub" is put back behind the long name.
  for (size_t count = parts.size(); count > fixed; --count) {
    const std::string existing = (share ? "\\\\" : "") + JoinParts(parts, count);
    char longName[1024];
    DWORD m = ::GetLongPathNameA(existing.c_str(), longName, sizeof longName);
    if (m == 0 || m >= sizeof longName) continue;
    std::string rest;
    for (size_t i = count; i < parts.size(); ++i) rest += "\\" + parts[i];
    result = std::string(longName, m) + rest;
    break;
  }
  return AddPathDelim(result, "B");
}

bool IsRootFolder(const std::string& normalFolder) { return normalFolder == DrivePart(normalFolder) + "\\"; }

bool IsProtectedFolder(const std::string& normalFolder) {
  // An empty text is what NormalFolder returns for an unusable path, so such a path counts as
  // protected.
  if (normalFolder.empty() || IsRootFolder(normalFolder)) return true;
  std::vector<std::string> kept = {
      SystemFolderText([](char* b, UINT n) { return ::GetWindowsDirectoryA(b, n); }),
      SystemFolderText([](char* b, UINT n) { return ::GetSystemDirectoryA(b, n); }),
      SystemFolderText([](char* b, UINT n) { return UINT(::GetTempPathA(n, b)); }),
  };
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROFILE, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA})
    kept.push_back(GetSpecialFolder(csidl));
  for (int m = 0; m < PathMacroCount; ++m)
    if (m != pmApp) kept.push_back(PathMacroValues[m]);  // (App) is the folder in question
  const std::string folder = MapString(normalFolder, LCMAP_UPPERCASE);
  for (const std::string& k : kept) {
    // Kept values go through the same normalising and upper-casing as the folder, or the byte
    // comparison would miss equal paths. Unset or unusable ones become empty and are skipped.
    const std::string n = MapString(NormalFolder(k), LCMAP_UPPERCASE);
    // The trailing backslash makes the prefix end at a whole name: "C:\WIN\" does not match
    // "C:\WINDOWS\", while "C:\" would match everything on that drive.
    if (!n.empty() && n.compare(0, folder.size(), folder) == 0) return true;  // equal or below
  }
  return false;
}

int FileAge(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  FILETIME local;
  WORD date = 0, time = 0;
  if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !::FileTimeToDosDateTime(&local, &date, &time))
    return -1;
  // The date fills the upper 16 bits and the time the lower. DOS time counts in steps of two
  // seconds, so smaller differences can vanish.
  return int((DWORD(date) << 16) | time);
}

std::string DrivePart(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' && !IsLeadByte(static_cast<unsigned char>(path[0])))
    return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // "\\server\share": up to the backslash after the share.
    int slashes = 0;
    size_t i = 2;
    while (i < path.size()) {
      const unsigned char c = static_cast<unsigned char>(path[i]);
      if (IsLeadByte(c) && i + 1 < path.size()) {
        i += 2;
        continue;
      }
      // The first backslash ends the server name and the second ends the share, so "\\srv\data\x"
      // gives "\\srv\data". Without a second one the whole path is returned.
      if (c == '\\' && ++slashes == 2) break;
      ++i;
    }
    return path.substr(0, i);
  }
  return std::string();
}
