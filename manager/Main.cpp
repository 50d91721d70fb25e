/*
 * Runs the main window of an MDI program that creates, opens, saves and registers seal
 * impressions, and creates and destroys its forms. The constructor sets up the controls and binds
 * events, with tool buttons sharing the menu items' handlers. Seal commands act on the active
 * child window, whose Kind (1 name, 2 date, 3 bitmap) picks file format and registration, and
 * UpdateMenuItems fits the enabled commands and the control panel to it. LocateKirune finds the
 * companion's folder when the window is shown; registration and the current bitmap seal depend on
 * its result.
 */
#include "Main.h"

#include <cstdio>
#include <vector>

#include "ChildWin.h"
#include "CompanionValues.h"
#include "FileNames.h"
#include "Control.h"
#include "ImgKit.h"
#include "Message.h"
#include "about.h"
#include "fDither.h"
#include "fResize.h"

TMainForm* MainForm = nullptr;

namespace {

// These captions also carry state: IsNewSealCaption compares a window's caption with them to find
// seals that have no file yet, so every place that names a new seal must use exactly these texts.
const char* const kNewNameCaption = "新規認印";
const char* const kNewDateCaption = "新規日付印";
const char* const kNewBitmapCaption = "新規ビットマップ印";

// The values index the second dimension of glyphs_; gCount must stay last, as CreateGlyphs loops
// up to it.
enum Glyph { gNewName, gNewDate, gOpen, gSave, gReplica, gToKirune, gExit, gCount };

// Draws one 16 × 16 tool-button picture; the disabled form is drawn in grey.
HBITMAP DrawGlyph(int glyph, bool disabled) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made from the screen DC on purpose: a fresh memory DC holds a monochrome bitmap, and a bitmap
  // compatible with it would have no colours.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
  RECT all{0, 0, 16, 16};
  ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
  // In the disabled form outline and fills all become the same grey, so a shape shows as a flat
  // silhouette on the button face.
  auto tone = [disabled](COLORREF c) { return disabled ? RGB(128, 128, 128) : c; };
  HPEN pen = ::CreatePen(PS_SOLID, 1, tone(RGB(0, 0, 0)));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  auto box = [&](int l, int t, int r, int b, COLORREF fill) {
    // The brush lives for one box and is selected out before it is deleted, as GDI needs.
    // Rectangle leaves out the right and bottom edges, so a box from 1 to 15 covers pixels 1 to
    // 14.
    HBRUSH brush = ::CreateSolidBrush(tone(fill));
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::Rectangle(dc, l, t, r, b);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
  };
  auto ring = [&](COLORREF color) {
    HPEN red = ::CreatePen(PS_SOLID, 2, tone(color));
    HGDIOBJ old = ::SelectObject(dc, red);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Ellipse(dc, 1, 1, 15, 15);
    ::SelectObject(dc, oldBrush);
    // The pen is still selected on return, so the caller can draw more strokes with it. The caller
    // must then select the old pen back and delete this one.
    return std::make_pair(red, old);
  };
  switch (glyph) {
    case gNewName: {
      auto [p, old] = ring(RGB(208, 0, 0));
      ::MoveToEx(dc, 8, 4, nullptr); ::LineTo(dc, 8, 12);
      ::MoveToEx(dc, 5, 8, nullptr); ::LineTo(dc, 12, 8);
      ::SelectObject(dc, old); ::DeleteObject(p);
      break;
    }
    case gNewDate: {
      auto [p, old] = ring(RGB(208, 0, 0));
      ::MoveToEx(dc, 3, 6, nullptr); ::LineTo(dc, 13, 6);
      ::MoveToEx(dc, 3, 10, nullptr); ::LineTo(dc, 13, 10);
      ::SelectObject(dc, old); ::DeleteObject(p);
      break;
    }
    case gOpen:
      box(1, 4, 14, 14, RGB(255, 208, 64));
      box(1, 2, 7, 5, RGB(255, 208, 64));
      break;
    case gSave:
      box(1, 1, 15, 15, RGB(32, 64, 192));
      box(4, 2, 12, 7, RGB(255, 255, 255));
      box(5, 10, 11, 15, RGB(160, 160, 160));
      break;
    case gReplica:
      box(1, 1, 10, 12, RGB(255, 255, 255));
      box(6, 4, 15, 15, RGB(255, 255, 255));
      break;
    case gToKirune: {
      auto [p, old] = ring(RGB(208, 0, 0));
      ::SelectObject(dc, old); ::DeleteObject(p);
      box(3, 7, 10, 9, RGB(0, 128, 0));
      POINT head[3] = {{9, 4}, {13, 8}, {9, 12}};
      HBRUSH green = ::CreateSolidBrush(tone(RGB(0, 128, 0)));
      HGDIOBJ ob = ::SelectObject(dc, green);
      ::Polygon(dc, head, 3);
      ::SelectObject(dc, ob);
      ::DeleteObject(green);
      break;
    }
    case gExit:
      box(3, 1, 13, 15, RGB(160, 96, 32));
      box(9, 7, 11, 9, RGB(255, 224, 0));
      break;
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::SelectObject(dc, oldBmp);
  ::DeleteDC(dc);
  // The bitmap is already selected out of the DC, and its ownership passes to the caller.
  return bmp;
}

bool IsNewSealCaption(const std::string& caption) {
  return caption == kNewNameCaption || caption == kNewDateCaption || caption == kNewBitmapCaption;
}

}  // namespace

// Compares bytes and folds only A to Z, so the result does not depend on the locale: "KIRUNE.DAT"
// equals "kirune.dat".
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

TMainForm::TMainForm(cl::Application& app) : MDIFrame(app) {
  SetCaption("霧音印影マネージャー");
  SetColor(::GetSysColor(COLOR_APPWORKSPACE));
  SetPosition(cl::Position::Default);
  SetBounds(CW_USEDEFAULT, CW_USEDEFAULT, 606, 400);
  SetWindowMenu(Window1);
  SetHelpContext(1);

  // No seal window is open and the companion has not been looked for yet, so what depends on
  // either starts disabled. UpdateMenuItems and LocateKirune switch these commands on later.
  FileSaveItem.SetEnabled(false);
  FileSaveAsItem.SetEnabled(false);
  CutItem.SetEnabled(false);
  CutItem.SetVisible(false);
  CopyItem.SetEnabled(false);
  mReplica.SetEnabled(false);
  mRegist.SetEnabled(false);
  mCurrent.SetEnabled(false);
  m083.SetEnabled(false);

  SpeedPanel.SetAlign(cl::Align::Top);
  SpeedPanel.SetHeight(30);
  SpeedPanel.SetBevelOuter(cl::Bevel::Raised);
  CreateGlyphs();
  struct ButtonSpec {
    cl::SpeedButton& button;
    int left;
    const char* hint;
    int glyph;
    bool enabled;
  };
  // A glyph of -1 marks a button without a picture; the two that have it are hidden after the
  // loop.
  const ButtonSpec buttons[] = {
      {sbNewName, 4, "認印新規作成|", gNewName, true},
      {sbNewDate, 28, "日付印新規作成|", gNewDate, true},
      {OpenBtn, 51, "開く|", gOpen, true},
      {SaveBtn, 75, "上書き保存|", gSave, false},
      {PasteBtn, 104, "認印・日付印の複製|", gReplica, false},
      {sbToKirune, 132, "霧音印鑑へ登録|", gToKirune, false},
      {ExitBtn, 168, "終了|", gExit, true},
      {CutBtn, 244, "切り取り|", -1, false},
      {CopyBtn, 292, "ｺﾋﾟｰ|", -1, false},
  };
  for (const ButtonSpec& b : buttons) {
    b.button.SetBounds(b.left, 2, 25, 25);
    b.button.SetFlat(true);
    b.button.SetHint(b.hint);
    if (b.glyph >= 0) b.button.SetGlyphs(glyphs_[0][b.glyph], glyphs_[1][b.glyph]);
    b.button.SetEnabled(b.enabled);
  }
  CutBtn.SetVisible(false);
  CopyBtn.SetVisible(false);

  StatusBar.SetHeight(19);

  OpenDialog.Filter =
      "認印書式ﾌｧｲﾙ (*.krn)|*.krn|日付印書式ﾌｧｲﾙ (*.krd)|*.krd|ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)|*.bmp|"
      "JPEGﾌｧｲﾙ (*.jpg;*.jpeg)|*.jpg;*.jpeg";
  OpenDialog.Options = cl::ofHideReadOnly | cl::ofNoChangeDir | cl::ofPathMustExist | cl::ofFileMustExist;
  SaveDialog.Options = cl::ofOverwritePrompt | cl::ofHideReadOnly | cl::ofNoChangeDir;
  KiruneFindDialog.FileName = "kirune.exe";
  KiruneFindDialog.Filter = "霧音印鑑 (kirune.exe)|kirune.exe";
  KiruneFindDialog.Options = cl::ofHideReadOnly | cl::ofNoChangeDir | cl::ofPathMustExist | cl::ofFileMustExist;
  OpenDatDialog.FileName = "kirune.dat";
  OpenDatDialog.Filter = "霧音印鑑旧データ|kirune.dat";
  OpenDatDialog.Options = cl::ofHideReadOnly | cl::ofNoChangeDir | cl::ofPathMustExist | cl::ofFileMustExist;

  // Wiring last, so that the values above fire nothing.
  FileNewItem.OnClick = [this](cl::Object& s) { FileNewItemClick(s); };
  mNewName.OnClick = [this](cl::Object& s) { mNewNameClick(s); };
  // Name and date commands share one handler, which tells them apart by the address of the sender.
  // A further date control would have to be added to the test there.
  mNewDate.OnClick = [this](cl::Object& s) { mNewNameClick(s); };
  FileOpenItem.OnClick = [this](cl::Object& s) { FileOpenItemClick(s); };
  FileCloseItem.OnClick = [this](cl::Object& s) { FileCloseItemClick(s); };
  FileSaveItem.OnClick = [this](cl::Object& s) { FileSaveItemClick(s); };
  FileSaveAsItem.OnClick = [this](cl::Object& s) { FileSaveAsItemClick(s); };
  FileExitItem.OnClick = [this](cl::Object& s) { FileExitItemClick(s); };
  CutItem.OnClick = [this](cl::Object& s) { CutItemClick(s); };
  CopyItem.OnClick = [this](cl::Object& s) { CopyItemClick(s); };
  PasteItem.OnClick = [this](cl::Object& s) { PasteItemClick(s); };
  mReplica.OnClick = [this](cl::Object& s) { mReplicaClick(s); };
  mRegist.OnClick = [this](cl::Object& s) { mRegistClick(s); };
  mCurName.OnClick = [this](cl::Object& s) { mCurNameClick(s); };
  mCurDate.OnClick = [this](cl::Object& s) { mCurDateClick(s); };
  mCurBitmap.OnClick = [this](cl::Object& s) { mCurBitmapClick(s); };
  m08Name.OnClick = [this](cl::Object& s) { m08NameClick(s); };
  m08Date.OnClick = [this](cl::Object& s) { m08DateClick(s); };
  WindowCascadeItem.OnClick = [this](cl::Object& s) { WindowCascadeItemClick(s); };
  WindowTileItem.OnClick = [this](cl::Object& s) { WindowTileItemClick(s); };
  WindowArrangeItem.OnClick = [this](cl::Object& s) { WindowArrangeItemClick(s); };
  WindowMinimizeItem.OnClick = [this](cl::Object& s) { WindowMinimizeItemClick(s); };
  mHelp.OnClick = [this](cl::Object& s) { mHelpClick(s); };
  HelpAboutItem.OnClick = [this](cl::Object& s) { HelpAboutItemClick(s); };
  sbNewName.OnClick = [this](cl::Object& s) { mNewNameClick(s); };
  sbNewDate.OnClick = [this](cl::Object& s) { mNewNameClick(s); };
  OpenBtn.OnClick = [this](cl::Object& s) { FileOpenItemClick(s); };
  SaveBtn.OnClick = [this](cl::Object& s) { FileSaveItemClick(s); };
  PasteBtn.OnClick = [this](cl::Object& s) { mReplicaClick(s); };
  sbToKirune.OnClick = [this](cl::Object& s) { mRegistClick(s); };
  ExitBtn.OnClick = [this](cl::Object& s) { FileExitItemClick(s); };
  OnCreate = [this](cl::Object& s) { FormCreate(s); };
  OnShow = [this](cl::Object& s) { FormShow(s); };
  OnDestroy = [this](cl::Object& s) { FormDestroy(s); };
  // Sets the global while the form is still being constructed, before CreateManagerForms gets the
  // form back and assigns it again.
  if (!MainForm) MainForm = this;
}

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
  // The tool buttons own their glyphs and delete them.
}

void TMainForm::CreateGlyphs() {
  for (int g = 0; g < gCount; ++g) {
    // The first index is 0 for the normal picture and 1 for the disabled one, the order in which
    // the constructor passes them to SetGlyphs.
    glyphs_[0][g] = DrawGlyph(g, false);
    glyphs_[1][g] = DrawGlyph(g, true);
  }
}

// ---- start-up and shutdown ----

void TMainForm::FormCreate(cl::Object&) {
  App().OnHint = [this](cl::Object& s) { ShowHintInStatusBar(s); };
  App().OnActiveFormChange = [this](cl::Object& s) { UpdateMenuItems(s); };
  // The report is only kept here; FormShow displays it once the main window is being shown.
  MissingKitParts = LoadImageKit();
}

void TMainForm::FormShow(cl::Object&) {
  if (!MissingKitParts.empty()) {
    cl::UI().MessageBox("画像処理ﾗｲﾌﾞﾗﾘが見つからないため、ﾋﾞｯﾄﾏｯﾌﾟ印の操作は行えません。\r\n\r\n" + MissingKitParts,
                        "霧音印影ＭＧＲ", MB_OK | MB_ICONWARNING);
    // Emptied so that showing the window again does not repeat the warning.
    MissingKitParts.clear();
  }
  LocateKirune();
  // The control panel is created after the main form, so it may not exist yet.
  if (!ControlForm) return;
  ControlForm->Collapse();
  ControlForm->SetTop(Top() + 75);
  // Places the panel 7 pixels inside the right edge: with the window at 100 and 606 wide, a panel
  // 200 wide goes to 499.
  ControlForm->SetLeft(Left() + Width() - ControlForm->Width() - 7);
  ControlForm->Show();
}

void TMainForm::FormDestroy(cl::Object&) {
  // Unhooked first, so that a change of active form during shutdown no longer calls
  // UpdateMenuItems on a form that is going away.
  App().OnActiveFormChange = nullptr;
  FreeImageKit();
}

void TMainForm::ShowHintInStatusBar(cl::Object&) { StatusBar.SetSimpleText(App().Hint()); }

// ---- seal windows ----

TMDIChild& TMainForm::CreateMDIChild(const std::string& caption) {
  TMDIChild& child = App().CreateForm<TMDIChild>();
  child.SetCaption(caption);
  return child;
}

TMDIChild* TMainForm::ActiveSealWindow() const {
  // Null both when no child is active and when the active child is of another class, so callers
  // need only one test.
  return dynamic_cast<TMDIChild*>(ActiveMDIChild());
}

void TMainForm::UpdateMenuItems(cl::Object&) {
  const int n = MDIChildCount();
  const bool any = n > 0;
  for (cl::MenuItem* item : {&FileCloseItem, &FileSaveItem, &FileSaveAsItem, &CutItem, &WindowCascadeItem,
                             &WindowTileItem, &WindowArrangeItem, &WindowMinimizeItem})
    item->SetEnabled(any);
  for (cl::SpeedButton* button : {&SaveBtn, &CutBtn, &CopyBtn}) button->SetEnabled(any);
  // Without the companion these two are not touched and keep their disabled state, even with seals
  // open.
  if (KiruneFound) {
    mRegist.SetEnabled(any);
    sbToKirune.SetEnabled(any);
  }
  TMDIChild* w = ActiveSealWindow();
  if (!any || !w) {
    if (ControlForm) {
      ControlForm->Collapse();
      // With no seal window active, the panel must not keep a pointer to one that may have closed.
      ControlForm->ChildForm = nullptr;
    }
    return;
  }
  // Set before UpdateControlPanel runs, so that the panel already refers to the newly active
  // window.
  if (ControlForm) ControlForm->ChildForm = w;
  // Creating a window activates it before its command has set Kind, so an update can meet a window
  // that is no seal yet; the panel is not refreshed for it.
  if (w->Kind != 0) w->UpdateControlPanel();
  // Copy and replicate exclude each other: a bitmap seal goes to the clipboard as an image, while
  // name and date seals are duplicated through their stamp fields.
  if (w->Kind == 3) {
    CopyItem.SetEnabled(true);
    PasteBtn.SetEnabled(false);
    mReplica.SetEnabled(false);
    StatusBar.SetSimpleText(ImageInfoText(w->ImageInfo));
  } else {
    CopyItem.SetEnabled(false);
    PasteBtn.SetEnabled(true);
    mReplica.SetEnabled(true);
  }
}

std::string ImageInfoText(const TImageInfo& info) {
  int colors;
  switch (info.ColorType) {
    case 0: colors = 2; break;
    case 1: case 2: colors = 16; break;
    case 3: case 4: colors = 256; break;
    case 5: case 6: case 7: colors = 1600000; break;
    // An unknown colour type is shown as 0 colours. As an example, a 320 by 200 image of type 4
    // gives 320, 200 and 256.
    default: colors = 0; break;
  }
  char text[128];
  std::snprintf(text, sizeof text, "画像情報 ： 横[%d], 縦[%d], 色数[%d]", int(info.Width), int(info.Height), colors);
  return text;
}

// ---- file commands ----

void TMainForm::FileNewItemClick(cl::Object&) {}

void TMainForm::mNewNameClick(cl::Object& sender) {
  // The dialog's last file name is only a passing caption; both branches below replace it.
  TMDIChild& child = CreateMDIChild(OpenDialog.FileName);
  if (&sender == &mNewDate || &sender == &sbNewDate) {
    child.SetCaption(kNewDateCaption);
    child.Kind = 2;
    SetNewDateStamp(child.DateStamp, child.DateStampEx);
  } else {
    child.SetCaption(kNewNameCaption);
    child.Kind = 1;
    SetNewNameStamp(child.NameStamp, child.NameStampEx);
  }
  // Comes last because Kind and the stamp fields have to be filled before the seal is drawn.
  child.Redraw();
}

void TMainForm::FileOpenItemClick(cl::Object&) {
  if (cl::UI().ExecuteOpen(OpenDialog)) {
    TMDIChild& child = CreateMDIChild(OpenDialog.FileName);
    // The window has to exist before it can load, so a failed load closes it again.
    if (!child.LoadFromFile(OpenDialog.FileName)) child.Close();
  }
  UpdateMenuItems(*this);
}

void TMainForm::FileCloseItemClick(cl::Object&) {
  if (TMDIChild* w = ActiveSealWindow()) w->Close();
}

void TMainForm::FileSaveItemClick(cl::Object& sender) {
  TMDIChild* w = ActiveSealWindow();
  if (!w) return;
  // For a seal that was opened or saved, the caption is its path and is written to directly. A new
  // seal's caption is no path, so the user is asked for one.
  if (IsNewSealCaption(w->Caption()))
    FileSaveAsItemClick(sender);
  else
    w->SaveToFile(w->Caption());
}

void TMainForm::FileSaveAsItemClick(cl::Object&) {
  TMDIChild* w = ActiveSealWindow();
  if (!w) return;
  switch (w->Kind) {
    case 1: SaveDialog.Filter = "認印書式ﾌｧｲﾙ (*.krn)|*.krn"; break;
    case 2: SaveDialog.Filter = "日付印書式ﾌｧｲﾙ (*.krd)|*.krd"; break;
    case 3: SaveDialog.Filter = "ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)|*.bmp|JPEGﾌｧｲﾙ (*.jpg)|*.jpg"; break;
    default: break;
  }
  // Cleared so that the dialog does not propose the name of the seal saved last.
  SaveDialog.FileName.clear();
  if (!cl::UI().ExecuteSave(SaveDialog)) return;
  std::string path = SaveDialog.FileName;
  // FilterIndex counts from 1, so for a bitmap seal the typed name "seal" becomes "seal.jpg" under
  // the second filter and "seal.bmp" otherwise. A name with an extension is left as typed,
  // whatever the filter.
  if (FileExtension(path).empty()) {
    switch (w->Kind) {
      case 1: path += ".krn"; break;
      case 2: path += ".krd"; break;
      case 3: path += SaveDialog.FilterIndex == 2 ? ".jpg" : ".bmp"; break;
      default: break;
    }
    // The dialog asked about the name as typed; ask again when the completed name exists.
    if (path != SaveDialog.FileName && ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      if (cl::UI().MessageBox(path + " は既に存在します。\r\n上書きしますか?", "名前を付けて保存",
                              MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    }
  }
  // The caption changes only after a successful save. After a failure it still names the old file,
  // or still marks the seal as new, so the next save goes where it would have gone before.
  if (w->SaveToFile(path)) w->SetCaption(path);
}

void TMainForm::FileExitItemClick(cl::Object&) { Close(); }

// ---- edit commands ----

void TMainForm::CutItemClick(cl::Object&) {}

void TMainForm::CopyItemClick(cl::Object&) {
  TMDIChild* w = ActiveSealWindow();
  if (w && w->Kind == 3) ImgKitSetToClipBrd(Handle(), w->ImageHandle);
}

void TMainForm::PasteItemClick(cl::Object&) {
  // Windows offers CF_BITMAP also when the clipboard holds only a DIB, so this one test covers
  // both forms.
  if (!::IsClipboardFormatAvailable(CF_BITMAP)) return;
  TMDIChild& child = CreateMDIChild("新規ビットマップ印");
  if (!child.PasteFromClipboard()) child.Close();
  UpdateMenuItems(*this);
}

void TMainForm::mReplicaClick(cl::Object&) {
  TMDIChild* w = ActiveSealWindow();
  if (!w || MDIChildCount() == 0) return;
  // The values are copied out before the new window is created, because creating it changes the
  // active window.
  const int kind = w->Kind;
  const TNameStamp name = w->NameStamp;
  const TNameStampEx nameEx = w->NameStampEx;
  const TDateStamp date = w->DateStamp;
  const TDateStampEx dateEx = w->DateStampEx;
  TMDIChild& child = CreateMDIChild(OpenDialog.FileName);
  child.Kind = kind;
  child.NameStamp = name;
  child.NameStampEx = nameEx;
  child.DateStamp = date;
  child.DateStampEx = dateEx;
  // The copy gets a new seal's caption, so saving it asks for a name and does not write over the
  // original's file.
  if (kind == 1) child.SetCaption(kNewNameCaption);
  if (kind == 2) child.SetCaption(kNewDateCaption);
  child.Redraw();
}

// ---- companion commands ----

void TMainForm::mRegistClick(cl::Object&) {
  TMDIChild* w = ActiveSealWindow();
  if (!w) return;
  switch (w->Kind) {
    case 1: w->RegisterNameStamp(); break;
    case 2: w->RegisterDateStamp(); break;
    case 3: w->RegisterBitmapStamp(); break;
    default: break;
  }
}

namespace {

const char kKiruneCaption[] = "霧音印影MGR";
const char kNoBitmapSeal[] = "ビットマップ印は登録されていません";
// Longest path of the current bitmap seal, its NUL aside.
const size_t kMaxBitmapPath = 1023;

}  // namespace

void TMainForm::mCurNameClick(cl::Object&) {
  TMDIChild& child = CreateMDIChild(kNewNameCaption);
  child.Kind = 1;
  try {
    {
      // The inner braces end the life of reg before the seal is drawn.
      cl::Registry reg(HKEY_CURRENT_USER);
      RequireKiruneKey(reg, true, "NameStamp");
      ReadNameStampValues(reg, child.NameStamp, child.NameStampEx);
    }
    child.Redraw();
  } catch (const cl::RegistryError&) {
    // Shown like every error of a command; the window keeps the fields read so far.
    cl::HandleException();
  }
}

void TMainForm::mCurDateClick(cl::Object&) {
  TMDIChild& child = CreateMDIChild(kNewDateCaption);
  child.Kind = 2;
  // Works as in mCurNameClick: the window is created first and stays open when a value cannot be
  // read.
  try {
    {
      cl::Registry reg(HKEY_CURRENT_USER);
      RequireKiruneKey(reg, true, "DateStamp");
      ReadDateStampValues(reg, child.DateStamp, child.DateStampEx);
    }
    child.Redraw();
  } catch (const cl::RegistryError&) {
    cl::HandleException();
  }
}

void TMainForm::mCurBitmapClick(cl::Object&) {
  // Unlike the name and date commands, this one reads and checks the value before it creates a
  // window, so a refusal leaves no empty window behind.
  std::string value;
  try {
    cl::Registry reg(HKEY_CURRENT_USER);
    if (!OpenKiruneKey(reg, false)) return;
    value = ReadKiruneText(reg, "Bitmap1");
  } catch (const cl::RegistryError&) {
    cl::HandleException();
    return;
  }
  // The text "0" in the registry stands for no registered bitmap seal.
  if (value == "0") {
    cl::UI().MessageBox(kNoBitmapSeal, kKiruneCaption, MB_OK);
    return;
  }
  // An empty value leaves just the folder with its backslash. That passes InFolder, and the
  // directory test below then turns it away.
  const std::string path = KiruneFolder + "\\" + value;
  // The registered name is read only from the companion's folder: nothing outside, no device.
  const bool inside = path.size() <= kMaxBitmapPath && InFolder(KiruneFolder, value, path);
  // A path that fails the folder test is never looked up on disk. It takes the same value as a
  // missing file, so both end in the same message.
  const DWORD attributes = inside ? ::GetFileAttributesA(path.c_str()) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    cl::UI().MessageBox(kNoBitmapSeal, kKiruneCaption, MB_OK);
    return;
  }
  TMDIChild& child = CreateMDIChild(kNewBitmapCaption);
  if (!child.LoadFromFile(path)) child.Close();
  // The new window was activated before it held its image: the commands follow its kind now.
  UpdateMenuItems(*this);
}

namespace {

// Opens the name or date seal of the companion's old data file in a new window.
void ImportKiruneData(TMainForm& form, int kind) {
  if (!cl::UI().ExecuteOpen(form.OpenDatDialog)) return;
  const std::string path = form.OpenDatDialog.FileName;
  // The dialog's filter does not stop the user from typing another name, so the name is checked
  // again, ignoring case.
  if (!SameText(FileNameOf(path), "kirune.dat")) {
    cl::UI().MessageBox("霧音印鑑データファイルではありません", kKiruneCaption, MB_OK);
    return;
  }
  TMDIChild& child = form.CreateMDIChild(path);
  // The read is not told which seal is wanted; the Kind set afterwards decides which one is drawn.
  if (!child.ReadKiruneData(path)) {
    child.Close();
    return;
  }
  // The path served as caption only during the read. With a new seal's caption, Save asks for a
  // file instead of writing to the companion's data file.
  child.SetCaption(kind == 1 ? kNewNameCaption : kNewDateCaption);
  child.Kind = kind;
  child.Redraw();
}

}  // namespace

void TMainForm::m08NameClick(cl::Object&) { ImportKiruneData(*this, 1); }
void TMainForm::m08DateClick(cl::Object&) { ImportKiruneData(*this, 2); }

// ---- window and help commands ----

void TMainForm::WindowCascadeItemClick(cl::Object&) { Cascade(); }
void TMainForm::WindowTileItemClick(cl::Object&) { Tile(); }
void TMainForm::WindowArrangeItemClick(cl::Object&) { ArrangeIcons(); }

void TMainForm::WindowMinimizeItemClick(cl::Object&) {
  // Minimising activates another child and reorders the list, so take the windows first;
  // the last created is minimised first.
  std::vector<cl::MDIChild*> children;
  for (int i = 0; i < App().FormCount(); ++i)
    if (auto* child = dynamic_cast<cl::MDIChild*>(&App().Forms(i))) children.push_back(child);
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->SetWindowState(cl::WindowState::Minimized);
}

void TMainForm::mHelpClick(cl::Object&) { App().HelpCommand(HELP_FINDER, 0); }

void TMainForm::HelpAboutItemClick(cl::Object&) {
  if (AboutBox) cl::UI().ShowModal(*AboutBox);
}

// ---- start-up policy and the companion program ----

namespace {

// Longest folder in bytes, without a NUL.
const size_t kMaxFolder = 1023;

// The folder part of a path: everything before its last "\" or ":"; the "\" stays only after
// a drive's colon.
std::string FolderOf(const std::string& path) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = path[i];
    if (::IsDBCSLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == ':') cut = i;
  }
  if (cut == std::string::npos) return std::string();
  // "C:\kirune.exe" gives "C:\" and "C:\K\kirune.exe" gives "C:\K". The root keeps its backslash
  // because "C:" alone means the current directory of that drive.
  if (path[cut] == '\\' && cut > 0 && path[cut - 1] == ':') return path.substr(0, cut + 1);
  if (path[cut] == ':') return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

// Keeps a folder within its 1023-byte field, never splitting a double-byte character.
std::string FitFolder(const std::string& folder) {
  if (folder.size() <= kMaxFolder) return folder;
  size_t end = 0;
  for (size_t i = 0; i < kMaxFolder;) {
    size_t step = (::IsDBCSLeadByte((unsigned char)folder[i]) && i + 1 < folder.size()) ? 2 : 1;
    // If a lead byte sits at offset 1022, its pair would end at 1024, so the cut falls before it
    // and 1022 bytes remain.
    if (i + step > kMaxFolder) break;
    i += step;
    end = i;
  }
  return folder.substr(0, end);
}

}  // namespace

// True tells WinMain to leave with exit code 1 before any window is created.
bool CheckStartupPolicy() {
  cl::Registry reg(HKEY_CURRENT_USER);
  if (!OpenKiruneKey(reg, true)) return false;  // no key, no policy
  try {
    if (reg.ReadString("adm") != "1") return false;
    std::string policy = reg.ReadString("Policy01");
    // Only the tenth character counts, and it must be a lower-case "t"; the length test makes
    // index 9 valid, and a shorter value forbids nothing.
    return policy.size() >= 10 && policy[9] == 't';
  } catch (const cl::RegistryError&) {
    // A policy value that is not a string forbids nothing.
    return false;
  }
}

void TMainForm::LocateKirune() {
  // Stays false on the early return below, which keeps the registration commands disabled.
  KiruneFound = false;
  cl::Registry reg(HKEY_CURRENT_USER);
  if (!OpenKiruneKey(reg, false)) {
    // MessageForm is created after the main form, so it can still be null here.
    if (MessageForm) {
      MessageForm->Panel1.SetVisible(true);
      cl::UI().ShowModal(*MessageForm);
    }
    return;
  }
  KiruneFound = true;
  // These two need only the registry key. The registration commands wait for UpdateMenuItems,
  // which looks at KiruneFound and at the open windows.
  mCurrent.SetEnabled(true);
  m083.SetEnabled(true);
  try {
    // Two levels keep two failures apart: an unreadable folder value goes on to the search below,
    // while an error in writing the result ends the routine.
    try {
      KiruneFolder = FitFolder(reg.ReadString("SetupRoot"));
    } catch (const cl::RegistryError&) {
      KiruneFolder.clear();  // a value of another type names no folder: search as for none
    }
    // A stored folder is taken as it stands, without a search.
    if (!KiruneFolder.empty()) return;
    // The bare name is looked up in the current directory only, and a directory of that name does
    // not count.
    const DWORD program = ::GetFileAttributesA("kirune.exe");
    if (program != INVALID_FILE_ATTRIBUTES && (program & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      // Zero-filled, so that a call that writes nothing gives an empty folder.
      char current[MAX_PATH * 4] = {};
      ::GetCurrentDirectoryA(sizeof current, current);
      KiruneFolder = FitFolder(current);
    } else {
      cl::UI().MessageBox("霧音印鑑のｾｯﾄｱｯﾌﾟﾌｫﾙﾀﾞｰを探します", "霧音印影MGR", MB_OK);
      if (cl::UI().ExecuteOpen(KiruneFindDialog)) {
        KiruneFolder = FitFolder(FolderOf(KiruneFindDialog.FileName));
      } else {
        cl::UI().MessageBox("今回は霧音印鑑機能は使用できません", "霧音印影MGR", MB_OK);
        KiruneFound = false;
        KiruneFolder.clear();
      }
    }
    // Remembers the folder for the next start. After a cancelled search the stored text is empty,
    // which makes the next start search again.
    reg.WriteString("SetupRoot", KiruneFolder);
  } catch (const cl::RegistryError&) {
    // The program goes on with what was found so far.
  }
}

void CreateManagerForms(cl::Application& app) {
  app.SetTitle("霧音印影ﾏﾈｰｼﾞｬｰ");
  app.SetHelpFile("kirunmgr.hlp");
  // The main form comes first, so its constructor runs while the other form pointers are still
  // null.
  MainForm = &app.CreateForm<TMainForm>();
  AboutBox = &app.CreateForm<TAboutBox>();
  ControlForm = &app.CreateForm<TControlForm>();
  MessageForm = &app.CreateForm<TMessageForm>();
  DitherForm = &app.CreateForm<TDitherForm>();
  ResizeForm = &app.CreateForm<TResizeForm>();
}

void ForgetManagerForms() {
  // Called after the forms are destroyed, when these pointers would otherwise dangle.
  MainForm = nullptr;
  AboutBox = nullptr;
  ControlForm = nullptr;
  MessageForm = nullptr;
  DitherForm = nullptr;
  ResizeForm = nullptr;
}

int RunManager() {
  cl::Application app;
  CreateManagerForms(app);
  app.Run();
  // The forms are destroyed while app still exists, and only then are the globals cleared, so code
  // running during their destruction can still use the pointers.
  app.DestroyForms();
  ForgetManagerForms();
  return 0;
}
