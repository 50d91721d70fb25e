// The real SETUP.EXE installs a small product through its wizard, driven by clicks on its
// buttons, and the installed uninstaller removes it again.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance_lock.h"
#include "temp_folder.h"

namespace {

// Travels as the LPARAM through both levels of window enumeration. The field found carries the
// result back and also tells the outer walk to stop.
struct Search {
  DWORD pid;
  const char* caption;
  HWND found;
};

// The class is compared without regard to case, the caption exactly, with the mnemonic part such
// as "(&C)" included. A disabled button is passed over, so a page that is not ready yet gets no
// click.
BOOL CALLBACK FindButton(HWND h, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  char cls[32] = {}, text[256] = {};
  ::GetClassNameA(h, cls, sizeof cls);
  ::GetWindowTextA(h, text, sizeof text);
  if (lstrcmpiA(cls, "Button") == 0 && ::IsWindowVisible(h) && ::IsWindowEnabled(h) &&
      std::string(text) == s->caption) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

// EnumChildWindows goes down through all levels, so buttons inside panels are found too. A window
// disabled by a modal box above it is skipped, which leaves only the box to be searched.
BOOL CALLBACK FindInTop(HWND h, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if (pid == s->pid && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) ::EnumChildWindows(h, FindButton, param);
  return s->found ? FALSE : TRUE;
}

// Waits (bounded) for a visible, enabled button of the process with exactly this caption and clicks it.
bool Click(const PROCESS_INFORMATION& process, const char* caption) {
  // 300 rounds with a pause of 100 ms give each button about 30 seconds to appear.
  for (int i = 0; i < 300; ++i) {
    // Once the process has ended no button can come, so the wait is cut short.
    if (::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) return false;
    Search s{process.dwProcessId, caption, nullptr};
    ::EnumWindows(FindInTop, reinterpret_cast<LPARAM>(&s));
    // The click is posted, not sent. If the button opens a modal box, a sent message would not
    // return until that box is closed, and closing it is the test's own next click.
    if (s.found) {
      ::PostMessageA(s.found, BM_CLICK, 0, 0);
      return true;
    }
    ::Sleep(100);
  }
  return false;
}

// A started program that is ended when the test leaves early.
class Program {
 public:
  // CreateProcessA takes its command line as a writable buffer, so the string is copied into a
  // vector and given its terminating zero.
  explicit Program(const std::string& command, const std::string& folder) {
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    started_ = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                                &pi_) != FALSE;
  }
  ~Program() {
    // After a failed start there are no handles to close. A program still running is terminated
    // and then waited for, because TerminateProcess returns before the process is really gone.
    if (!started_) return;
    if (::WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) {
      ::TerminateProcess(pi_.hProcess, 1);
      ::WaitForSingleObject(pi_.hProcess, 10000);
    }
    ::CloseHandle(pi_.hThread);
    ::CloseHandle(pi_.hProcess);
  }
  bool Started() const { return started_; }
  const PROCESS_INFORMATION& Info() const { return pi_; }
  // Blocks for up to 60 seconds and gives false when the program is still running after that.
  bool Ended() const { return ::WaitForSingleObject(pi_.hProcess, 60000) == WAIT_OBJECT_0; }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A missing key and a missing value give two different marker texts. Neither equals an expected
// value, and a failing comparison shows which of them was absent.
std::string RegString(HKEY root, const std::string& key, const char* name) {
  HKEY h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<no key>";
  char data[1024] = {};
  // One byte less than the buffer is offered, so the last byte stays zero even if the stored
  // string has no terminator of its own.
  DWORD size = sizeof data - 1, type = 0;
  LONG rc = ::RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  ::RegCloseKey(h);
  return rc == ERROR_SUCCESS ? std::string(data) : "<no value>";
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}

// A file compressed with the LZ method of COMPRESS.EXE (SZDD), literals only.
std::string Compressed(const std::string& data, char lastChar) {
  std::string out("SZDD\x88\xF0\x27\x33", 8);
  out += 'A';
  // The header keeps the character that the underscore replaced in the file name: 'T' turns
  // README.TX_ back into README.TXT.
  out += lastChar;
  // The unpacked size follows as four bytes, lowest first. The 44 bytes of the readme text give 2C
  // 00 00 00.
  for (int i = 0; i < 4; ++i) out += char((data.size() >> (8 * i)) & 0xFF);
  // Each flag byte 0xFF says that the next eight items are plain bytes. 44 bytes make six groups,
  // the last with only 4 bytes, so the file is 14 + 6 + 44 = 64 bytes long.
  for (size_t i = 0; i < data.size(); i += 8) out += '\xFF' + data.substr(i, 8);
  return out;
}

std::string Here() {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p(path);
  return p.substr(0, p.find_last_of('\\') + 1);
}

// FALSE means the folder is not created when missing. The backslash is added here so that callers
// can append a name directly.
std::string SpecialFolder(int csidl) {
  char path[MAX_PATH] = {};
  ::SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
  return std::string(path) + "\\";
}

}  // namespace

TEST(EndToEnd, InstallThroughTheWizardThenUninstall) {
  InstallerMutexTurn turn;
  TempFolder package, target;
  // The process id keeps the registry keys, the link and the uninstall entry of one run apart from
  // those of another running at the same time.
  const std::string id = "E2EPRODUCT" + std::to_string(::GetCurrentProcessId());
  const std::string app = target.Path() + "APP\\";
  const std::string userKey = "Software\\" + id;
  const std::string uninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + id;
  const std::string link = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + id + " Tool.lnk";
  const std::string readme = "Read me: a compressed file of the product.\r\n";
  // Whatever a failed run leaves behind goes at the end in every case.
  struct Leftovers {
    std::string link, userKey, uninstallKey;
    ~Leftovers() {
      ::DeleteFileA(link.c_str());
      ::RegDeleteKeyA(HKEY_CURRENT_USER, userKey.c_str());
      ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, uninstallKey.c_str());
    }
  } leftovers{link, userKey, uninstallKey};

  ASSERT_TRUE(::CopyFileA((Here() + "SETUP.EXE").c_str(), package.File("SETUP.EXE").c_str(), FALSE));
  package.Write("TOOL.TXT", "tool\r\n");
  package.Write("DATA1.DAT", "data\r\n");
  package.Write("README.TX_", Compressed(readme, 'T'));
  package.Write("SETUP.INI",
                "[Title]\r\nSetup=E2E Setup\r\nUnSetup=E2E UnSetup\r\nProgram=E2E Product\r\nUnSetupKey=" + id +
                    "\r\nUnSetupDisplay=E2E Product\r\n[Extend]\r\nSetupSpeed=1\r\nUnSetupOption=1,0\r\n"
                    "[DefaultFolder]\r\nFolder=" + app + "\r\n[ProgramID]\r\nID=" + id +
                    "\r\n[MakeFolder]\r\nFolder1=(App)DATA\r\n"
                    "[CopyFile]\r\nFile1=(App)\\TOOL.TXT\r\nFile2=(App)DATA\\DATA1.DAT\r\nFile3=(App)\\README.TX_\r\n"
                    "[ShortCut]\r\nMake1=(App)TOOL.TXT\r\nName1=(Dsk)" + id + " Tool\r\n"
                    "[Registry]\r\nKey1=(Cuser)" + userKey + "\r\nName1=Folder\r\nValue1=(Str)(App)\r\n"
                    "[IniFile]\r\nData1=Settings,Folder,(App),(App)PRODUCT.INI\r\n"
                    "[DeleteRegistry]\r\nKey1=(Cuser)" + userKey + "\r\n");

  {
    // The path is quoted because the temporary folder may have blanks in its name.
    Program setup("\"" + package.File("SETUP.EXE") + "\"", package.Path());
    ASSERT_TRUE(setup.Started());
    // Welcome page, option page, the question whether to create the folder, the completion box.
    for (const char* caption : {"セットアップ続行(&C)", "セットアップ開始(&S)", "はい(&Y)", "OK"})
      ASSERT_TRUE(Click(setup.Info(), caption)) << caption;
    // The last click is only posted, so the program may still be at work. The results are looked
    // at after it has ended.
    ASSERT_TRUE(setup.Ended());
  }

  // SETUP.INI names the targets both as (App)\TOOL.TXT and as (App)DATA\DATA1.DAT, and both must
  // land under the same folder. The readme must arrive unpacked and under its full name.
  const struct { std::string path, content; } files[] = {
      {app + "TOOL.TXT", "tool\r\n"}, {app + "DATA\\DATA1.DAT", "data\r\n"}, {app + "README.TXT", readme}};
  for (const auto& f : files) {
    HANDLE h = ::CreateFileA(f.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << f.path;
    char buffer[512];
    DWORD got = 0;
    ::ReadFile(h, buffer, sizeof buffer, &got, nullptr);
    ::CloseHandle(h);
    EXPECT_EQ(f.content, std::string(buffer, got)) << f.path;
  }
  char ini[MAX_PATH] = {};
  ::GetPrivateProfileStringA("Settings", "Folder", "", ini, MAX_PATH, (app + "PRODUCT.INI").c_str());
  // (App) is replaced by the folder with its closing backslash, here and in the registry value
  // below.
  EXPECT_EQ(app, ini);
  EXPECT_TRUE(Exists(link));
  EXPECT_EQ(app, RegString(HKEY_CURRENT_USER, userKey, "Folder"));
  EXPECT_TRUE(Exists(app + "UNSETUP.INI"));
  const std::string uninstall = RegString(HKEY_LOCAL_MACHINE, uninstallKey, "UninstallString");
  EXPECT_EQ(SpecialFolder(CSIDL_WINDOWS) + "UNTS200X.EXE \"" + app + "UNSETUP.INI\"", uninstall);

  {
    // Runs the registered command exactly as stored, which proves its quoting as well. It starts
    // in the folder above the product, since a folder that is a process's current one cannot be
    // removed.
    Program unsetup(uninstall, target.Path());
    ASSERT_TRUE(unsetup.Started());
    for (const char* caption : {"アンセットアップ開始(&S)", "OK"}) ASSERT_TRUE(Click(unsetup.Info(), caption)) << caption;
    ASSERT_TRUE(unsetup.Ended());
  }

  // The whole product folder must be gone, including PRODUCT.INI and UNSETUP.INI, which the
  // installation itself had created.
  EXPECT_FALSE(Exists(app));
  EXPECT_FALSE(Exists(link));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, userKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, uninstallKey));
  char folder[MAX_PATH] = {};
  ::GetPrivateProfileStringA(id.c_str(), "Folder", "", folder, MAX_PATH,
                             (SpecialFolder(CSIDL_WINDOWS) + "TASET98.INI").c_str());
  // The default given to the query is empty, so an empty answer means that no folder is recorded
  // for this product any more.
  EXPECT_STREQ("", folder);

}
