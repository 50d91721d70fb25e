#include <windows.h>

#include "Back.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Environment.h"
#include "Main.h"
#include "cl/application.h"
#include "cl/dialogs.h"
#include "uStrOp.h"

namespace {

const char MutexName[] = "TARSETUP";

// The decimal value of a text; 0 when the text is not a decimal number.
long long DecimalValue(const std::string& text) {
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return 0;
  bool negative = false;
  unsigned long long magnitude = 0;
  size_t digits = 0;
  if (!SignedDigits(text.substr(b, e - b + 1), negative, magnitude, digits) || digits > 18) return 0;
  return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

// At least `digits` digits, a minus sign in front of them.
std::string Padded(long long value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%0*lld", value < 0 ? "-" : "", digits, value < 0 ? -value : value);
  return buffer;
}

}  // namespace

TFileVersionNumbers ParseFileVersion(const std::string& text) {
  TFileVersionNumbers numbers;
  std::string rest = text;
  int* parts[] = {&numbers.Major, &numbers.Minor, &numbers.Release};
  for (int* part : parts) {
    size_t dot = rest.find('.');
    if (dot == std::string::npos) continue;
    *part = int(DecimalValue(rest.substr(0, dot)));
    rest.erase(0, dot + 1);
  }
  numbers.Build = int(DecimalValue(rest));
  return numbers;
}

bool GetFileVersionNumbers(const std::string& file, TFileVersionNumbers& numbers) {
  numbers = TFileVersionNumbers();
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (size < 1) return false;
  std::string text;
  std::vector<char> info(size);
  if (::GetFileVersionInfoA(file.c_str(), 0, size, info.data())) {
    char* value = nullptr;
    UINT length = 0;
    if (::VerQueryValueA(info.data(), "\\StringFileInfo\\041103a4\\FileVersion",
                         reinterpret_cast<void**>(&value), &length) &&
        value)
      text.assign(value, strnlen(value, length));
  }
  numbers = ParseFileVersion(text);
  return true;
}

std::string BuildVersionCaption(const TFileVersionNumbers& v) {
  // Minor and release written side by side and read back as one number.
  long long minorRelease = DecimalValue(std::to_string(v.Minor) + std::to_string(v.Release));
  return "Tarsel! Setup 200x Version" + std::to_string(v.Major) + "." + Padded(minorRelease, 2) + "β3" +
         "(Build:" + Padded(v.Build, 4) + ")";
}

HANDLE ClaimSingleInstance() {
  // Creating and testing in one call leaves no gap in which two copies could both start.
  HANDLE mutex = ::CreateMutexA(nullptr, FALSE, MutexName);
  DWORD error = ::GetLastError();
  if (mutex && error != ERROR_ALREADY_EXISTS) return mutex;
  if (mutex) ::CloseHandle(mutex);
  return nullptr;  // exists already, or held where this copy may not open it
}

namespace {

// The shell's restart prompt, exported by ordinal only.
int ShellRestartDialog() {
  typedef int(WINAPI * RestartDialogProc)(HWND, LPCWSTR, DWORD);
  HMODULE shell = ::LoadLibraryA("shell32.dll");
  if (!shell) return IDNO;
  auto proc = reinterpret_cast<RestartDialogProc>(
      reinterpret_cast<void*>(::GetProcAddress(shell, MAKEINTRESOURCEA(59))));
  int answer = proc ? proc(::GetDesktopWindow(), nullptr, EWX_REBOOT) : IDNO;
  ::FreeLibrary(shell);
  return answer;
}

}  // namespace

void OfferRestart() {
  if (!RebootNeeded) return;
  if (FilesLocked)
    MsgBox("ファイルのコピー時に，いくつかのファイルがロックされていました．\r"
           "これらのファイルは，Windowsの再起動時に更新されます．",
           "情報", MB_ICONINFORMATION);
  if (cl::UI().Custom("RestartDialog", "", ShellRestartDialog) == IDNO)
    MsgBox("Windowsを再起動すると，セットアップは完了します．", "警告", MB_ICONWARNING);
}

TfrmBack* frmBack = nullptr;

namespace {

cl::Font LabelFont(const char* name, int height, COLORREF color) {
  cl::Font font;
  font.Name = name;
  font.Height = height;
  font.Style = cl::FontItalic;
  font.Color = color;
  return font;
}

const COLORREF clTeal = RGB(0, 128, 128), clBlue = RGB(0, 0, 255), clWhite = RGB(255, 255, 255);

}  // namespace

TfrmBack::TfrmBack(cl::Application& app) : Form(app) {
  frmBack = this;
  SetCaption("Tarsel! Setup 200x");
  SetBorderStyle(cl::BorderStyle::Single);
  SetBorderIcons(cl::biSystemMenu);
  SetColor(clTeal);
  SetEnabled(false);
  SetPosition(cl::Position::Default);
  SetWindowState(cl::WindowState::Maximized);
  cl::Font font;
  font.Name = "ＭＳ Ｐゴシック";
  font.Height = 12;
  SetFont(font);

  lblBackTitle2.SetFont(LabelFont("ＭＳ Ｐゴシック", 32, clBlue));
  lblBackTitle2.SetTransparent(true);
  lblBackTitle2.SetLeft(18);
  lblBackTitle2.SetTop(18);
  lblBackTitle1.SetFont(LabelFont("ＭＳ Ｐゴシック", 32, clWhite));
  lblBackTitle1.SetTransparent(true);
  lblBackTitle1.SetLeft(16);
  lblBackTitle1.SetTop(16);
  lblPrgTitle2.SetFont(LabelFont("ＭＳ Ｐ明朝", 16, clBlue));
  lblPrgTitle2.SetTransparent(true);
  lblPrgTitle2.SetVisible(false);
  lblPrgTitle1.SetFont(LabelFont("ＭＳ Ｐ明朝", 16, clWhite));
  lblPrgTitle1.SetTransparent(true);
  lblPrgTitle1.SetVisible(false);

  OnCreate = [this](cl::Object& s) { FormCreate(s); };
  OnResize = [this](cl::Object& s) { FormResize(s); };
}

TfrmBack::~TfrmBack() {
  if (frmBack == this) frmBack = nullptr;
}

void TfrmBack::FormCreate(cl::Object&) {
  // The task switcher shows the icon of the program's class.
  ::SetClassLongPtrA(Handle(), GCL_HICON, LONG_PTR(App().Icon()));
}

void TfrmBack::FormResize(cl::Object&) {
  // The first resize that counts is the one of showing the window maximised; sizing it while
  // it is still hidden does not start the wizard.
  if (resized_ || !Visible()) return;
  resized_ = true;
  // A cut path names another file: then no version is shown.
  const std::string path = ProgramPath();
  TFileVersionNumbers numbers;
  if (!path.empty()) GetFileVersionNumbers(path, numbers);
  VersionCaption = BuildVersionCaption(numbers);
  SetCaption(VersionCaption);
  lblBackTitle2.SetLeft(lblBackTitle1.Left() + 2);
  lblBackTitle2.SetTop(lblBackTitle1.Top() + 2);
  lblBackTitle1.Refresh();
  lblBackTitle2.Refresh();
  // Everything the user sees from now on happens inside the wizard's modal loop.
  if (frmMain) cl::UI().ShowModal(*frmMain);
  Close();
}
