/*
 * Takes a copy of the installer's globals when constructed and writes it back in the destructor,
 * so a test can change them freely. It has to be constructed before the first change, for instance
 * as a fixture member, since those exist before SetUp runs. A global added here needs both an
 * initialiser and a line in the destructor.
 */
#pragma once
// Saves all of the installer's global state and its test seams, and puts them back at the end.
#include <string>

#include "Environment.h"
#include "FileOps.h"
#include "SystemOps.h"

class InstallerStateGuard {
 public:
  InstallerStateGuard() {
    for (int m = 0; m < PathMacroCount; ++m) macros_[m] = PathMacroValues[m];
  }
  InstallerStateGuard(const InstallerStateGuard&) = delete;
  InstallerStateGuard& operator=(const InstallerStateGuard&) = delete;
  ~InstallerStateGuard() {
    for (int m = 0; m < PathMacroCount; ++m) PathMacroValues[m] = macros_[m];
    ExeDir = exeDir_, WorkFolder = workFolder_, WorkIni = workIni_, SetupMode = mode_;
    PlatformId = platform_, SetupTitle = title_, UnSetupTitle = unTitle_, MessageText = message_;
    ProgramId = id_, SetupSpeed = speed_;
    // The indexes follow the order of the initialiser of pending_; change both together.
    TitlePending = pending_[0], SelectTypePending = pending_[1], EulaPending = pending_[2];
    ReadmePending = pending_[3];
    RebootNeeded = reboot_, FilesLocked = locked_;
    Delay = delay_, ShellChangeNotify = notify_, DiskFreeExEntry = diskFreeEntry_, ModuleFileName = moduleName_;
  }

 private:
  std::string macros_[PathMacroCount];
  std::string exeDir_ = ExeDir, workFolder_ = WorkFolder, workIni_ = WorkIni, mode_ = SetupMode;
  int platform_ = PlatformId;
  std::string title_ = SetupTitle, unTitle_ = UnSetupTitle, message_ = MessageText, id_ = ProgramId;
  int speed_ = SetupSpeed;
  bool pending_[4] = {TitlePending, SelectTypePending, EulaPending, ReadmePending};
  bool reboot_ = RebootNeeded, locked_ = FilesLocked;
  void (*delay_)(DWORD) = Delay;
  void (*notify_)(LONG) = ShellChangeNotify;
  // Only the pointer is kept, so the text must outlive the guard.
  const char* diskFreeEntry_ = DiskFreeExEntry;
  DWORD(WINAPI* moduleName_)(HMODULE, LPSTR, DWORD) = ModuleFileName;
};
