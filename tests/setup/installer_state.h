#pragma once
// Puts the installer state that a test changes back as it was.
#include <string>

#include "Main.h"

class InstallerStateGuard {
 public:
  InstallerStateGuard() : platform_(PlatformId), mode_(SetupMode) {
    for (int m = 0; m < PathMacroCount; ++m) values_[m] = PathMacroValues[m];
  }
  ~InstallerStateGuard() {
    PlatformId = platform_;
    SetupMode = mode_;
    for (int m = 0; m < PathMacroCount; ++m) PathMacroValues[m] = values_[m];
  }

 private:
  int platform_;
  std::string mode_;
  std::string values_[PathMacroCount];
};
