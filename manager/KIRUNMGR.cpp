// The program block of the seal-impression manager.
#include <windows.h>

#include "Main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (CheckStartupPolicy()) return 1;
  return RunManager();
}
