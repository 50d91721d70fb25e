#pragma once
// Test processes run in parallel: those that touch the installer's mutex take turns.
#include <windows.h>

class InstallerMutexTurn {
 public:
  InstallerMutexTurn() : lock_(::CreateMutexA(nullptr, FALSE, "setup_tests.TARSETUP.turn")) {
    ::WaitForSingleObject(lock_, INFINITE);
  }
  ~InstallerMutexTurn() {
    ::ReleaseMutex(lock_);
    ::CloseHandle(lock_);
  }

 private:
  HANDLE lock_;
};
