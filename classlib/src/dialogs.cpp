/*
 * Sends message boxes and the system's file, font and colour dialogs through one replaceable
 * Dialogs object. Callers get it from UI(), which yields the object last given to SetUI or, if
 * that is null, the built-in Win32 one. The file, font and colour methods copy the settings into a
 * system structure, keep the thread's other windows disabled with a ModalScope during the call,
 * and write the choice back only on success, so a cancelled dialog leaves the settings as they
 * were.
 */
#include "cl/dialogs.h"

#include <commdlg.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "cl/canvas.h"

namespace cl {

namespace {

// Built on first use and kept until the program ends, so the reference that UI() returns stays
// valid.
Win32Dialogs& Platform() {
  static Win32Dialogs instance;
  return instance;
}

// Null selects the built-in dialogs. The pointer is borrowed: nothing here deletes it.
Dialogs* current = nullptr;

HWND OwnerOf(const Dialogs& d) { return d.Owner ? d.Owner : ::GetActiveWindow(); }

// Disables the thread's enabled, visible top-level windows for the life of a system dialog,
// so that nothing else of the program can be used meanwhile; the owner is left to the dialog.
class ModalScope {
 public:
  explicit ModalScope(HWND owner) : owner_(owner) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &ModalScope::Disable, LPARAM(this));
  }
  ~ModalScope() {
    for (HWND h : disabled_)
      if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  }
  // A copy would enable the same windows again, possibly while the dialog is still open.
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND h, LPARAM self) {
    auto* scope = reinterpret_cast<ModalScope*>(self);
    // Only windows found enabled are recorded, so one that a modal form has already disabled stays
    // disabled when the scope ends.
    if (h != scope->owner_ && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) {
      ::EnableWindow(h, FALSE);
      scope->disabled_.push_back(h);
    }
    return TRUE;
  }
  HWND owner_;
  std::vector<HWND> disabled_;
};

// "desc|pattern|…" becomes "desc\0pattern\0…\0\0". A "|" that is the second byte of a
// double-byte character is text, not a separator.
std::vector<char> FilterBuffer(const std::string& filter) {
  std::vector<char> out;
  for (size_t i = 0; i < filter.size(); ++i) {
    unsigned char c = filter[i];
    // A lead byte that ends the string has no partner and takes the plain branch, which keeps the
    // index inside the string.
    if (::IsDBCSLeadByte(c) && i + 1 < filter.size()) {
      out.push_back(filter[i]);
      out.push_back(filter[++i]);
    } else {
      out.push_back(c == '|' ? '\0' : filter[i]);
    }
  }
  // The first zero ends the last pattern and the second ends the list: "Text|*.txt" becomes
  // "Text\0*.txt\0\0".
  out.push_back('\0');
  out.push_back('\0');
  return out;
}

bool RunFileDialog(const Dialogs& d, FileDialog& dialog, bool save) {
  std::vector<char> filter = FilterBuffer(dialog.Filter);
  // Carries the suggested name in and the chosen path out. At most 4095 bytes are copied in, so
  // the last byte stays zero.
  std::vector<char> name(4096, '\0');
  std::strncpy(name.data(), dialog.FileName.c_str(), name.size() - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = OwnerOf(d);
  ofn.lpstrFilter = dialog.Filter.empty() ? nullptr : filter.data();
  ofn.nFilterIndex = DWORD(dialog.FilterIndex);
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = DWORD(name.size());
  ofn.lpstrInitialDir = dialog.InitialDir.empty() ? nullptr : dialog.InitialDir.c_str();
  ofn.lpstrTitle = dialog.Title.empty() ? nullptr : dialog.Title.c_str();
  ofn.lpstrDefExt = dialog.DefaultExt.empty() ? nullptr : dialog.DefaultExt.c_str();
  ofn.Flags = OFN_EXPLORER;
  // Built after the owner is known, because the owner must be left out, and kept alive until the
  // dialog call has returned.
  ModalScope modal(ofn.hwndOwner);
  if (dialog.Options & ofOverwritePrompt) ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (dialog.Options & ofHideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
  if (dialog.Options & ofNoChangeDir) ofn.Flags |= OFN_NOCHANGEDIR;
  if (dialog.Options & ofPathMustExist) ofn.Flags |= OFN_PATHMUSTEXIST;
  if (dialog.Options & ofFileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
  BOOL ok = save ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn);
  if (!ok) return false;
  dialog.FileName = name.data();
  dialog.FilterIndex = int(ofn.nFilterIndex);
  return true;
}

}  // namespace

Dialogs& UI() { return current ? *current : Platform(); }

Dialogs* SetUI(Dialogs* dialogs) {
  // The old pointer goes back to the caller, who can pass it to SetUI again to undo a temporary
  // replacement.
  Dialogs* previous = current;
  current = dialogs;
  return previous;
}

int Win32Dialogs::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  HWND owner = OwnerOf(*this);
  ModalScope modal(owner);
  return ::MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

bool Win32Dialogs::ExecuteOpen(OpenDialog& dialog) { return RunFileDialog(*this, dialog, false); }

bool Win32Dialogs::ExecuteSave(SaveDialog& dialog) { return RunFileDialog(*this, dialog, true); }

bool Win32Dialogs::ExecuteFont(FontDialog& dialog) {
  HDC screen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  LOGFONTA lf{};
  std::strncpy(lf.lfFaceName, dialog.FaceName.c_str(), LF_FACESIZE - 1);
  // Several pixel heights round to one point size, so the stored height is kept while it still
  // matches. At 96 dpi a height of 13 is 9.75 points and matches size 10; once the size is set to
  // 12 it no longer does, and 12 * 96 / 72 gives 16.
  bool heightHolds = dialog.Height > 0 && ::MulDiv(dialog.Height, 72, dpi) == dialog.Size;
  // A negative height asks for the character height, a positive one for the cell height including
  // internal leading.
  lf.lfHeight = -(heightHolds ? dialog.Height : ::MulDiv(dialog.Size, dpi, 72));
  lf.lfWeight = (dialog.Style & FontBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (dialog.Style & FontItalic) ? TRUE : FALSE;
  lf.lfCharSet = BYTE(dialog.Charset);
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof(cf);
  cf.hwndOwner = OwnerOf(*this);
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;  // no effects
  cf.rgbColors = dialog.Color;
  {
    ModalScope modal(cf.hwndOwner);
    if (!::ChooseFontA(&cf)) return false;
  }
  TakeLogFont(dialog, lf, dpi);
  return true;
}

void TakeLogFont(FontDialog& dialog, const LOGFONTA& chosen, int dpi) {
  dialog.FaceName = chosen.lfFaceName;
  // The height is what the font is made with; the size is rounded from it, as a size
  // truncated from iPointSize would turn 10.5 points into 10.
  dialog.Height = chosen.lfHeight < 0 ? -chosen.lfHeight : chosen.lfHeight;
  // At 96 dpi a height of 14 is 10.5 points, which MulDiv rounds to 11.
  dialog.Size = ::MulDiv(dialog.Height, 72, dpi);
  dialog.Style = (chosen.lfWeight >= FW_BOLD ? FontBold : 0u) | (chosen.lfItalic ? FontItalic : 0u);
  dialog.Charset = chosen.lfCharSet;
}

bool Win32Dialogs::ExecuteColor(ColorDialog& dialog) {
  // Static because the system writes the user's custom colours into it: they last from one call to
  // the next until the program ends.
  static COLORREF custom[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = OwnerOf(*this);
  cc.rgbResult = dialog.Color;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  ModalScope modal(cc.hwndOwner);
  if (!::ChooseColorA(&cc)) return false;
  dialog.Color = cc.rgbResult;
  return true;
}

// The built-in version ignores both strings and just runs the function; an empty function counts
// as result 0.
int Win32Dialogs::Custom(const std::string&, const std::string&, const std::function<int()>& real) {
  return real ? real() : 0;
}

}  // namespace cl
