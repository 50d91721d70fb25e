#pragma once
// The installer's frame: the background window behind the wizard, the program's own version
// for its caption, the single-instance guard and the restart offer at the end.
#include <windows.h>

#include <string>

#include "cl/controls.h"
#include "cl/form.h"

struct TFileVersionNumbers {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
};

// True when the file has version information; the numbers come from its FileVersion text of
// the Japanese (code page 932) string table, all 0 when there is none.
bool GetFileVersionNumbers(const std::string& file, TFileVersionNumbers& numbers);
// Splits a FileVersion text: the last part is always the build number.
TFileVersionNumbers ParseFileVersion(const std::string& text);
// "Tarsel! Setup 200x Version1.10β3(Build:0359)" for 1.1.0.359.
std::string BuildVersionCaption(const TFileVersionNumbers& numbers);

// The named mutex that keeps one installer or uninstaller running. Null when another copy holds
// it already; otherwise the handle, kept for the life of the process.
HANDLE ClaimSingleInstance();

// After the message loop: when a run asked for a restart, tells about locked files and offers
// the Windows restart through the shell's prompt.
void OfferRestart();

// The maximised background window, the application's main form. It stays disabled until the
// work is finished; its first resize runs the whole wizard modally.
class TfrmBack : public cl::Form {
 public:
  explicit TfrmBack(cl::Application& app);
  ~TfrmBack() override;

  // Each shadow is created before its label, so it is painted behind it.
  cl::Label lblBackTitle2{*this};
  cl::Label lblBackTitle1{*this};
  cl::Label lblPrgTitle2{*this};
  cl::Label lblPrgTitle1{*this};

  void FormCreate(cl::Object& sender);
  void FormResize(cl::Object& sender);

  std::string VersionCaption;

 private:
  bool resized_ = false;
};

extern TfrmBack* frmBack;
