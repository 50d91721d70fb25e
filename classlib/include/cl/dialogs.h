#pragma once
// The modal seam: every message box, common dialog, prompt and modal form goes through UI().
//
//   if (cl::UI().MessageBox("保存形式が違います", "霧音印影ＭＧＲ", MB_OK) == IDOK) …
//   cl::OpenDialog od; od.Filter = "認印書式ﾌｧｲﾙ (*.krn)|*.krn"; if (cl::UI().ExecuteOpen(od)) …od.FileName
//   int result = cl::UI().ShowModal(AboutBox);     // the Win32 seam runs Form::RunModal
//
// Tests install cl::ScriptedDialogs (classlib/testing), which answers from a script.
#include <windows.h>

#include <functional>
#include <string>

namespace cl {

class Form;

// Options of the file dialogs.
enum : unsigned {
  ofOverwritePrompt = 1u << 0,
  ofHideReadOnly = 1u << 1,
  ofNoChangeDir = 1u << 2,  // the process's current folder is left as it was
  ofPathMustExist = 1u << 3,
  ofFileMustExist = 1u << 4,
};

// Field bags: set the fields, execute through UI(), read the fields back.
struct FileDialog {
  std::string Title;
  std::string Filter;        // "description|pattern|description|pattern…"
  int FilterIndex = 1;       // 1-based, as chosen by the user on return
  std::string FileName;      // in: proposed name; out: chosen path
  std::string InitialDir;
  std::string DefaultExt;
  unsigned Options = 0;
};
using OpenDialog = FileDialog;
using SaveDialog = FileDialog;

struct FontDialog {
  std::string FaceName;
  int Size = 0;              // points, rounded (10.5 points give 11)
  // Character height in pixels as the dialog's LOGFONT gave it (a size in half points stays
  // whole here); 0, or a height that no longer rounds to Size, means "from Size".
  int Height = 0;
  unsigned Style = 0;        // FontBold | FontItalic
  int Charset = DEFAULT_CHARSET;
  COLORREF Color = 0;
};

// What ExecuteFont keeps of the dialog's answer: face, style, and the height of the LOGFONT
// with the size rounded from it at the screen's dpi.
void TakeLogFont(FontDialog& dialog, const LOGFONTA& chosen, int dpi);

struct ColorDialog {
  COLORREF Color = 0;
};

// The one seam for every modal interaction. The program uses the Win32 implementation;
// tests install a scripted one that answers and records each call.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns the button code (IDOK, IDYES, …). style is the MessageBox style word.
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
  virtual bool ExecuteOpen(OpenDialog& dialog) = 0;
  virtual bool ExecuteSave(SaveDialog& dialog) = 0;
  virtual bool ExecuteFont(FontDialog& dialog) = 0;
  virtual bool ExecuteColor(ColorDialog& dialog) = 0;
  // A one-line text prompt; true when confirmed, value updated.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // Runs a form modally and returns its modal result.
  virtual int ShowModal(Form& form) = 0;
  // Any other modal interaction of the platform (a shell prompt, a folder browser): the
  // program calls real(), a test answers by kind and text instead.
  virtual int Custom(const std::string& kind, const std::string& text, const std::function<int()>& real) = 0;

  HWND Owner = nullptr;  // owner window of the dialogs; null means the active window
};

Dialogs& UI();
// Installs another seam (tests); nullptr restores the Win32 one. Returns the previous one.
Dialogs* SetUI(Dialogs* dialogs);

// The Win32 implementation. While a dialog is open every other enabled top-level window of
// the program is disabled, as the library's modal forms do.
class Win32Dialogs : public Dialogs {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  bool ExecuteOpen(OpenDialog& dialog) override;
  bool ExecuteSave(SaveDialog& dialog) override;
  bool ExecuteFont(FontDialog& dialog) override;
  bool ExecuteColor(ColorDialog& dialog) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  int ShowModal(Form& form) override;
  int Custom(const std::string& kind, const std::string& text, const std::function<int()>& real) override;
};

}  // namespace cl
