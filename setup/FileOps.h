#pragma once
// File and folder operations: paths, deleting, copying, folders, LZ expansion, free space,
// restart copies and the folder checks.
#include <windows.h>

#include <string>
#include <vector>

// ---- Paths -------------------------------------------------------------------------------------
// The part after the last "\" or ":" of its own, and the part up to it.
std::string FileNamePart(const std::string& path);
std::string FolderPart(const std::string& path);
// The path with its last extension replaced (or the extension appended when it has none).
std::string ChangeExtension(const std::string& path, const std::string& extension);
// The parts of a path between its backslashes (multibyte characters kept whole), empty ones
// dropped, and the first count of them joined again.
std::vector<std::string> PathParts(const std::string& path);
std::string JoinParts(const std::vector<std::string>& parts, size_t count);
// The text with its ASCII letters in upper case.
std::string UpperAscii(std::string text);
// DOS date and time of a file's last write (local time) as a signed number; -1 when missing.
int FileAge(const std::string& path);
// Drive part of a path: "C:" or "\\server\share"; "" when it has none.
std::string DrivePart(const std::string& path);
// A normalised folder that is a drive or share root.
bool IsRootFolder(const std::string& normalFolder);

// A folder value of the system, as get(buffer, size) gives it; empty when the call gave nothing
// or the value does not fit into 260 bytes.
template <class F>
std::string SystemFolderText(F get) {
  char buffer[MAX_PATH] = {};
  const UINT n = get(buffer, MAX_PATH);
  return n == 0 || n >= MAX_PATH ? std::string() : std::string(buffer, n);
}

// ---- Files and folders ---------------------------------------------------------------------------
// A file (not a folder) of that name exists.
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Win32 error code, 0 for success. A file still there after the shell's delete counts as failed.
int DeleteFileOp(const std::string& path);
// patterns: each pattern followed by "|". Win32 error code of removing the folder.
int RemoveFolderFiles(const std::string& folder, const std::string& patterns);

// ---- File and folder operations: copying, folders, LZ expansion, free space, restart copies ----
// Copies over whatever is there; the target is left with the archive attribute only.
int CopyFileForce(const std::string& source, const std::string& target);
// Creates every missing folder of the chain; false when the last folder it made failed.
bool ForceFolders(const std::string& path);
// Expands source into (Tmp)EXPAND.TST. Returns that path, "," and the target, the target named
// after the compressed file's stored name when its file name is "AUTO.EXT".
std::string ExpandLzFile(const std::string& source, const std::string& target);
// The system's message for a Win32 code in full-width characters followed by CR LF; "" for 0.
std::string GetErrorText(int code);
// One entry of a run's failure log: kind, path, CR LF, reason (ending with CR LF), CR LF.
std::string FailureEntry(const std::string& kind, const std::string& path, const std::string& reason);
std::string FailureEntry(const std::string& kind, const std::string& path, int code);
// Free bytes of a drive ("C:"); false and -1 when they cannot be learnt. The first asks
// GetDiskFreeSpaceExA, looked up at run time by the name in DiskFreeExEntry.
bool GetDiskFreeEx(const std::string& drive, long long& freeBytes);
bool GetDiskFree(const std::string& drive, long long& freeBytes);
extern const char* DiskFreeExEntry;
// Short (8.3) form of a path; "" when it cannot be had within 260 bytes.
std::string GetShortPath(const std::string& path);
// Copies source to (Win)TSTMPn.TMP and has Windows move it over target at the next start.
bool ReplaceFileAtReboot(const std::string& source, const std::string& target);

// FormatMessageA from the system table, trailing blanks, controls and full stops removed.
std::string SysErrorMessage(DWORD code);

// ---- Folder checks -----------------------------------------------------------------------------
// A drive ("C:\") or share ("\\server\share\") path; anything else is relative or unusable.
bool IsAbsoluteFolder(const std::string& path);
// The folder as a full path with long names, no "." or "..", no doubled backslashes and one
// trailing "\"; "" when the text is no absolute folder path.
std::string NormalFolder(const std::string& path);
// A normalised folder that must never go as a whole: a drive or share root, or the Windows,
// System, Temp or Program Files folder, the user profile, a path macro's folder or one above them.
bool IsProtectedFolder(const std::string& normalFolder);
