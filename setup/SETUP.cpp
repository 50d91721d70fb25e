// The installer and uninstaller: one copy at a time, four windows, the wizard inside the
// background window, and the restart offer when a run asked for it.
#include <windows.h>
#include <objbase.h>

#include "Back.h"
#include "CusDlg.h"
#include "Main.h"
#include "Status.h"
#include "cl/application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HANDLE instance = ClaimSingleInstance();
  if (!instance) return 0;  // another installer or uninstaller runs: end silently
  const bool com = SUCCEEDED(::CoInitialize(nullptr));  // for the shell link object of the shortcuts
  try {
    {
      cl::Application app;
      app.SetTitle("Tarsel! Setup 200x Professional");
      app.CreateForm<TfrmBack>();
      app.CreateForm<TfrmMain>();
      app.CreateForm<TfrmStatus>();
      app.CreateForm<TfrmCustomDlg>();
      app.Run();
    }  // the windows are gone, and so is the quit message that ended the loop
    OfferRestart();
  } catch (...) {
    cl::HandleException();
  }
  if (com) ::CoUninitialize();
  ::CloseHandle(instance);
  return 0;
}
