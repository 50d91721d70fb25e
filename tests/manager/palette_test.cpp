// The editing palette driven in-process with real seal windows, acting as the user with real
// messages: typing into edits, scrolling track bars, clicking buttons, radio items and spinners.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ChildWin.h"
#include "Control.h"
#include "palette_user.h"
#include "scripted_dialogs.h"

namespace {

using namespace palette_user;

// Redrawn compares one pixel with this colour, so it has to differ from what a redraw leaves at
// pixel (1, 1). It equals 0x00FF00 as a COLORREF, a colour that no radio item stores.
const COLORREF kMarker = RGB(0, 255, 0);

// A frame, the palette and seal windows, with the palette handed the window as the main window
// does on every change of the active form.
class EditingPaletteTest : public ::testing::Test {
 protected:
  // The order matters: the application exists before its forms, and the frame before the seal
  // windows that the tests create later. The closing message pump handles what showing the two
  // forms has queued, so that a test starts from a settled palette.
  void SetUp() override {
    app_ = std::make_unique<cl::Application>();
    frame_ = &app_->CreateForm<cl::MDIFrame>();
    frame_->SetBounds(0, 0, 900, 700);
    frame_->Show();
    palette_ = &app_->CreateForm<TControlForm>();
    palette_->Show();
    app_->ProcessMessages();
  }
  // The forms are destroyed while the application that created them still exists. Verify comes
  // last, so that the check on the scripted dialogs also covers the teardown itself.
  void TearDown() override {
    app_->DestroyForms();
    app_.reset();
    ui_.Verify();
  }

  // Sets the kind and the records before Activate, because the fill picks the panel and reads the
  // values from them. The redraw then gives the window a picture to mark. The window belongs to
  // the application and is destroyed in TearDown, so a test keeps only the reference.
  TMDIChild& NewWindow(int kind) {
    TMDIChild& w = app_->CreateForm<TMDIChild>();
    w.Kind = kind;
    if (kind == KindName) SetNewNameStamp(w.NameStamp, w.NameStampEx);
    if (kind == KindDate) SetNewDateStamp(w.DateStamp, w.DateStampEx);
    Activate(w);
    w.Redraw();
    app_->ProcessMessages();
    return w;
  }
  TMDIChild& NewName() { return NewWindow(KindName); }
  TMDIChild& NewDate() { return NewWindow(KindDate); }
  // Points the palette at the window and refills it. Tests use the two steps apart: after changing
  // a record directly they call this to show the new value, while assigning ChildForm alone
  // redirects the user's actions and leaves the controls as they were.
  void Activate(TMDIChild& w) {
    palette_->ChildForm = &w;
    w.UpdateControlPanel();
  }

  // A green dot in the seal's picture; every redraw clears the picture to white first.
  static void Mark(TMDIChild& w) {
    // The solid brush is set first because FillRect paints with the canvas's current brush, and
    // earlier drawing may have left another one. The square covers pixels 0 to 2 in both
    // directions, so the tested pixel (1, 1) lies inside it.
    cl::Canvas& c = w.Image1.Canvas();
    c.SetBrushStyle(cl::BrushStyle::Solid);
    c.SetBrushColor(kMarker);
    c.FillRect(0, 0, 3, 3);
    // A failed ASSERT leaves only this function, not the calling test. It shows that the dot
    // really was painted; without it a failed mark would look like a redraw.
    ASSERT_EQ(kMarker, w.Image1.Canvas().Pixel(1, 1));
  }
  // The answer stays true until the next Mark, so a test marks again before each action whose
  // redraw it wants to see.
  static bool Redrawn(TMDIChild& w) { return w.Image1.Canvas().Pixel(1, 1) != kMarker; }

  // Declared before the application, so it is destroyed after it and is still there for any dialog
  // call made while forms go away.
  cl::ScriptedDialogs ui_;
  std::unique_ptr<cl::Application> app_;
  // Both pointers are borrowed from the application, which owns the forms; they are valid from
  // SetUp until DestroyForms.
  cl::MDIFrame* frame_ = nullptr;
  TControlForm* palette_ = nullptr;
};

// ---- frame ----

TEST_F(EditingPaletteTest, IsAnAlwaysOnTopToolWindowWithoutCloseBox) {
  EXPECT_EQ("印影編集", palette_->Caption());
  // The styles are read back from the real window, so the test sees what Windows applied and not
  // just what the form was asked for.
  LONG style = ::GetWindowLongA(palette_->Handle(), GWL_STYLE);
  LONG ex = ::GetWindowLongA(palette_->Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_FALSE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_EQ("ＭＳ Ｐゴシック", palette_->Font().Name);
  EXPECT_EQ(12, palette_->Font().Height);
  EXPECT_EQ(SHIFTJIS_CHARSET, palette_->Font().Charset);
  // The first three panels are each 4 pixels smaller than the client size the palette takes for
  // them: 169 + 4 = 173 wide and 533 + 4 = 537 high for Panel1. That is the 2-pixel margin on each
  // side which the next test checks through Left and Top.
  struct {
    cl::Panel& panel;
    int width, height;
  } const panels[] = {{palette_->Panel1, 169, 533},
                      {palette_->Panel2, 169, 577},
                      {palette_->Panel3, 169, 225},
                      {palette_->Panel4, 161, 161}};
  for (const auto& p : panels) {
    EXPECT_EQ(p.width, p.panel.Width());
    EXPECT_EQ(p.height, p.panel.Height());
    EXPECT_EQ(cl::Bevel::Lowered, p.panel.BevelOuter());
  }
  EXPECT_EQ(cl::Bevel::Lowered, palette_->Panel4.BevelInner());
  EXPECT_EQ(&palette_->Panel1, palette_->Panel4.Parent());
}

TEST_F(EditingPaletteTest, ShowsThePanelOfTheWindowsKindAndTakesItsSize) {
  // One window runs through all the rows, only its kind changes. The name kind comes again at the
  // end to show that a panel returns after being hidden, and it leaves the palette at 537 for the
  // check with the empty kind.
  struct {
    int kind;
    cl::Panel* shown;
    int width, height;
  } const cases[] = {{KindName, &palette_->Panel1, 173, 537},
                     {KindDate, &palette_->Panel2, 173, 581},
                     {KindBitmap, &palette_->Panel3, 173, 229},
                     {KindName, &palette_->Panel1, 173, 537}};
  // A position set by hand, so that a resize which also moved the palette would show up as a
  // changed Left or Top.
  palette_->SetLeft(300);
  palette_->SetTop(40);
  TMDIChild& w = app_->CreateForm<TMDIChild>();
  for (const auto& c : cases) {
    w.Kind = c.kind;
    Activate(w);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.width, palette_->ClientWidth());
    EXPECT_EQ(c.height, palette_->ClientHeight());
    // Each panel is compared with the expected one, which checks both halves at once: the right
    // panel is visible and the other two are hidden.
    for (cl::Panel* p : {&palette_->Panel1, &palette_->Panel2, &palette_->Panel3}) EXPECT_EQ(p == c.shown, p->Visible());
    EXPECT_EQ(2, c.shown->Left());
    EXPECT_EQ(2, c.shown->Top());
    // Only the client size changes; the palette stays where it is on the screen.
    EXPECT_EQ(300, palette_->Left());
    EXPECT_EQ(40, palette_->Top());
  }
  // An empty window changes nothing.
  w.Kind = KindEmpty;
  Activate(w);
  EXPECT_EQ(537, palette_->ClientHeight());
  EXPECT_TRUE(palette_->Panel1.Visible());

  // Collapsing keeps the width of 173 and cuts the client height to 2, here from the 537 of the
  // name panel, again without moving the window.
  palette_->Collapse();
  EXPECT_EQ(173, palette_->ClientWidth());
  EXPECT_EQ(2, palette_->ClientHeight());
  EXPECT_EQ(300, palette_->Left());
}

// ---- editing protocol ----

TEST_F(EditingPaletteTest, TypingIntoEdit1StoresText1AndRedraws) {
  TMDIChild& w = NewName();
  Mark(w);
  // Emptying the edit counts as an edit like any other: the change is stored and drawn at once,
  // with no separate confirmation by the user.
  SetEditText(palette_->Edit1, "");
  EXPECT_EQ("", FieldText(w.NameStamp.Text1));
  EXPECT_TRUE(Redrawn(w));
  Mark(w);
  TypeInto(palette_->Edit1, "山");
  EXPECT_EQ("山", FieldText(w.NameStamp.Text1));
  EXPECT_TRUE(Redrawn(w));
  TypeInto(palette_->Edit1, "田");
  EXPECT_EQ("山田", FieldText(w.NameStamp.Text1));
  // Emptying the edit stores an empty text; the rest of the field keeps its bytes.
  SetEditText(palette_->Edit1, "");
  EXPECT_EQ('\0', w.NameStamp.Text1[0]);
  // The text 山田 filled bytes 0 to 3, so 田 sits in bytes 2 and 3. Storing the empty text writes the
  // NUL at byte 0 and does not clear those two, which matters to tests that compare whole records
  // byte by byte.
  EXPECT_EQ(std::string("田"), std::string(w.NameStamp.Text1 + 2, 2));
  EXPECT_EQ("字", FieldText(w.NameStamp.Text2));
}

// ---- fields by offset, so that one table serves the window and a snapshot of its records ----

enum Record { rName, rNameEx, rDate, rDateEx };

// Says where a value lies: which of the four records, how many bytes into it and how long it is.
// It holds no pointer, so a table of these can be built before any window exists.
struct Field {
  Record record;
  size_t offset, size;
};
// The size is taken from the member's type without an object. For a text field it is the length of
// the whole array, which the helpers need because a plain pointer to the bytes no longer carries
// it.
#define FIELD(rec, Type, member) Field{rec, offsetof(Type, member), sizeof(Type::member)}

// The four records of a window, copied.
struct Records {
  TNameStamp NameStamp;
  TNameStampEx NameStampEx;
  TDateStamp DateStamp;
  TDateStampEx DateStampEx;
};

// Works for a window and for a Records copy alike because both name their four records the same
// way. The object must not be const, as the result can be written through. The default branch
// serves rDateEx, the one record without a case of its own.
template <class T>
char* Bytes(T& o, const Field& f) {
  switch (f.record) {
    case rName: return reinterpret_cast<char*>(&o.NameStamp) + f.offset;
    case rNameEx: return reinterpret_cast<char*>(&o.NameStampEx) + f.offset;
    case rDate: return reinterpret_cast<char*>(&o.DateStamp) + f.offset;
    default: return reinterpret_cast<char*>(&o.DateStampEx) + f.offset;
  }
}
// Copies exactly four bytes and pays no heed to the field's size, so it suits the 32-bit fields
// only; the one-byte font styles are reached through Bytes. Going through memcpy avoids any demand
// on the field's alignment.
template <class T>
std::int32_t Int(T& o, const Field& f) {
  std::int32_t v;
  std::memcpy(&v, Bytes(o, f), sizeof v);
  return v;
}
template <class T>
void SetInt(T& o, const Field& f, std::int32_t v) {
  std::memcpy(Bytes(o, f), &v, sizeof v);
}
// Hands the field's size on, so that a text which fills its field without a NUL is read no further
// than the field's end.
template <class T>
std::string Text(T& o, const Field& f) {
  return FieldText(Bytes(o, f), f.size);
}

// The result is independent of the window. Tests use it in two ways: as a picture of the state
// that must not change, or as the expected state after the one intended change has been applied to
// it.
Records Snapshot(TMDIChild& w) {
  Records r;
  r.NameStamp = w.NameStamp;
  r.NameStampEx = w.NameStampEx;
  r.DateStamp = w.DateStamp;
  r.DateStampEx = w.DateStampEx;
  return r;
}

::testing::AssertionResult SameRecords(const Records& expected, TMDIChild& w) {
  // The comparison covers whole records, including the bytes behind a text's NUL, so a handler
  // that writes to a neighbouring field or disturbs leftover bytes is caught even if every text
  // still reads the same.
  Records now = Snapshot(w);
  // The names, the block pointers and the sizes are parallel arrays in the same record order; a
  // new record has to be added to all three and to the loop's bound.
  const char* names[] = {"TNameStamp", "TNameStampEx", "TDateStamp", "TDateStampEx"};
  const std::pair<const void*, const void*> blocks[] = {{&expected.NameStamp, &now.NameStamp},
                                                        {&expected.NameStampEx, &now.NameStampEx},
                                                        {&expected.DateStamp, &now.DateStamp},
                                                        {&expected.DateStampEx, &now.DateStampEx}};
  const size_t sizes[] = {sizeof(TNameStamp), sizeof(TNameStampEx), sizeof(TDateStamp), sizeof(TDateStampEx)};
  for (int i = 0; i < 4; ++i) {
    const auto* a = static_cast<const unsigned char*>(blocks[i].first);
    const auto* b = static_cast<const unsigned char*>(blocks[i].second);
    // Stops at the first difference and reports its offset within the record, which can be matched
    // with a field's offset to find out what was written.
    for (size_t k = 0; k < sizes[i]; ++k)
      if (a[k] != b[k])
        return ::testing::AssertionFailure() << names[i] << " differs at byte " << k << ": " << int(a[k]) << " became "
                                             << int(b[k]);
  }
  return ::testing::AssertionSuccess();
}

// ---- edit boxes ----

struct TextCase {
  const char* name;
  // A pointer to member, because the table is built before any palette exists; a test binds it to
  // the current one with palette_->*.
  cl::Edit TControlForm::*edit;
  int kind;
  Field field;
  // The limit in bytes, not characters. It lies below the field's size: 18 for the 20-byte Text1
  // of the date record, and 6 for its 8-byte Header.
  int maxLength;
};

// The numbers of the edits do not follow those of the fields: Edit8 goes to Text3 of the second
// date record, Edit6 to Text2 of the first, and Edit7 to Header. Look the pair up here and do not
// derive it from the names.
const TextCase kTextCases[] = {
    {"Edit1", &TControlForm::Edit1, KindName, FIELD(rName, TNameStamp, Text1), 8},
    {"Edit2", &TControlForm::Edit2, KindName, FIELD(rName, TNameStamp, Text2), 8},
    {"Edit3", &TControlForm::Edit3, KindName, FIELD(rName, TNameStamp, Text3), 8},
    {"Edit4", &TControlForm::Edit4, KindName, FIELD(rName, TNameStamp, Text4), 8},
    {"Edit11", &TControlForm::Edit11, KindName, FIELD(rNameEx, TNameStampEx, ExText1), 8},
    {"Edit12", &TControlForm::Edit12, KindName, FIELD(rNameEx, TNameStampEx, ExText2), 8},
    {"Edit13", &TControlForm::Edit13, KindName, FIELD(rNameEx, TNameStampEx, ExText3), 8},
    {"Edit14", &TControlForm::Edit14, KindName, FIELD(rNameEx, TNameStampEx, ExText4), 8},
    {"Edit5", &TControlForm::Edit5, KindDate, FIELD(rDate, TDateStamp, Text1), 18},
    {"Edit8", &TControlForm::Edit8, KindDate, FIELD(rDateEx, TDateStampEx, Text3), 18},
    {"Edit6", &TControlForm::Edit6, KindDate, FIELD(rDate, TDateStamp, Text2), 18},
    {"Edit7", &TControlForm::Edit7, KindDate, FIELD(rDate, TDateStamp, Header), 6},
    {"Edit9", &TControlForm::Edit9, KindDate, FIELD(rDateEx, TDateStampEx, Text4), 18},
    {"Edit10", &TControlForm::Edit10, KindDate, FIELD(rDateEx, TDateStampEx, Text5), 18},
};

// Each edit stores the whole edit text in its own field and nothing else; the shared handlers
// of Edit5/Edit8 and Edit7/Edit9 tell the senders apart.
TEST_F(EditingPaletteTest, EveryEditStoresItsOwnFieldAndRedraws) {
  // All edits of one kind work on the same window, so the results of earlier rows stay in its
  // records. The snapshot is therefore taken anew for each edit.
  for (int kind : {KindName, KindDate}) {
    TMDIChild& w = NewWindow(kind);
    for (const TextCase& c : kTextCases) {
      if (c.kind != kind) continue;
      SCOPED_TRACE(c.name);
      cl::Edit& edit = palette_->*c.edit;
      EXPECT_EQ(c.maxLength, edit.MaxLength());
      Records expected = Snapshot(w);
      SetEditText(edit, "");
      TypeInto(edit, "ab");
      // The mark is set just before the last character, so the redraw seen afterwards belongs to
      // that single keystroke and not to the clearing or to the first two letters.
      Mark(w);
      TypeInto(edit, "印");
      EXPECT_TRUE(Redrawn(w));
      // The expected record gets the full text, not just the last keystroke: ab and 印 make 4 bytes
      // plus the NUL. Everything else must still equal the snapshot, which proves that the handler
      // wrote to this field alone.
      SetFieldText(Bytes(expected, c.field), c.field.size, "ab印");
      EXPECT_TRUE(SameRecords(expected, w));
    }
  }
}

// Typing stops at the edit's limit in code-page-932 bytes, so a typed text always fits its
// field with its NUL.
TEST_F(EditingPaletteTest, TypedTextStaysWithinTheByteLimit) {
  for (int kind : {KindName, KindDate}) {
    TMDIChild& w = NewWindow(kind);
    for (const TextCase& c : kTextCases) {
      if (c.kind != kind) continue;
      SCOPED_TRACE(c.name);
      cl::Edit& edit = palette_->*c.edit;
      SetEditText(edit, "");
      // Builds the longest run of double-byte characters that the limit allows: four for a limit
      // of 8, nine for 18 and three for 6.
      std::string full;
      while (int(full.size()) + 2 <= c.maxLength) full += "漢";
      // Two bytes are one whole character here. Typing them in single steps runs the edit's
      // handler for each character, so the field is also stored at every length on the way.
      for (size_t i = 0; i < full.size(); i += 2) TypeInto(edit, full.substr(i, 2));
      EXPECT_EQ(full, Text(w, c.field));
      TypeInto(edit, "字");  // one double-byte character too many
      EXPECT_EQ(full, edit.Text());
      EXPECT_EQ(full, Text(w, c.field));
      // With an even limit the text now fills the edit exactly, so not even a single byte fits.
      // With an odd limit one byte would still be free and the x would be accepted.
      if (c.maxLength % 2 == 0) {
        TypeInto(edit, "x");  // one byte too many
        EXPECT_EQ(full, edit.Text());
      }
      // A length below the field's size means that the NUL lies inside the field.
      EXPECT_LT(std::strlen(Bytes(w, c.field)), c.field.size);
    }
  }
}

// A field read from a file may lack its NUL: the fill reads it to the field's end, and a text
// longer than the field is cut to fit, NUL included, without splitting a character.
TEST_F(EditingPaletteTest, FieldsWithoutNulAreReadToTheirEndAndStoredWithinThem) {
  TMDIChild& w = NewDate();
  std::memcpy(w.DateStamp.Text1, "あいうえおかきくけこ", 20);  // 20 bytes, no NUL
  std::memcpy(w.DateStamp.Header, "ABCDEFGH", 8);             // 8 bytes, no NUL
  // The records were changed behind the palette's back, so the edits show the new texts only after
  // this fill.
  Activate(w);
  // The edit shows all 20 bytes although its limit is 18: the limit holds back typing, not a text
  // that the program sets.
  EXPECT_EQ("あいうえおかきくけこ", palette_->Edit5.Text());
  EXPECT_EQ("ABCDEFGH", palette_->Edit7.Text());
  EXPECT_EQ("名字", palette_->Edit6.Text());  // the next field is not read into the first
  // The user replaces the last character: the 20-byte text is cut to 18 bytes and a NUL.
  ReplaceSelection(palette_->Edit5, 9, 10, "さ");
  EXPECT_EQ("あいうえおかきくけさ", palette_->Edit5.Text());
  // The 20-byte field has room for 19 bytes and the NUL. Byte 19 would be the first half of さ, so
  // the text ends after nine characters, at byte 18, while the edit itself keeps all ten.
  EXPECT_EQ("あいうえおかきくけ", FieldText(w.DateStamp.Text1));
  EXPECT_EQ('\0', w.DateStamp.Text1[18]);
  EXPECT_EQ("名字", FieldText(w.DateStamp.Text2));
  ReplaceSelection(palette_->Edit7, 7, 8, "Z");
  // With single-byte characters no half character is at stake, so 7 of the 8 bytes are used and
  // the NUL takes the last one. The edit's Z is dropped from the record.
  EXPECT_EQ("ABCDEFG", FieldText(w.DateStamp.Header));
  EXPECT_EQ('\0', w.DateStamp.Header[7]);
  // Clearing the prefix stores an empty Header.
  SetEditText(palette_->Edit7, "");
  EXPECT_EQ("", FieldText(w.DateStamp.Header));
}

// ---- track bars ----

struct BarCase {
  const char* name;
  cl::TrackBar TControlForm::*bar;
  int kind;
  int min, max;
  Field field;
};

// Holds only the bars that store a single field. TrackBar2 and TrackBar4 to TrackBar7 store
// several fields at a time and would fail the whole-record comparison here;
// SharedDateBarsStoreTheirWholeGroup covers them.
const BarCase kBarCases[] = {
    {"TrackBar1", &TControlForm::TrackBar1, KindName, -50, 50, FIELD(rName, TNameStamp, TextSpace)},
    {"tbX", &TControlForm::tbX, KindName, -120, 120, FIELD(rName, TNameStamp, OffsetX)},
    {"tbY", &TControlForm::tbY, KindName, -120, 120, FIELD(rName, TNameStamp, OffsetY)},
    {"TrackBar9", &TControlForm::TrackBar9, KindName, -50, 50, FIELD(rNameEx, TNameStampEx, ExTextSpace)},
    {"TrackBar10", &TControlForm::TrackBar10, KindName, -120, 120, FIELD(rNameEx, TNameStampEx, ExOffsetX)},
    {"TrackBar11", &TControlForm::TrackBar11, KindName, -120, 120, FIELD(rNameEx, TNameStampEx, ExOffsetY)},
    {"TrackBar3", &TControlForm::TrackBar3, KindDate, -5, 5, FIELD(rDate, TDateStamp, SpaceM)},
    {"TrackBar8", &TControlForm::TrackBar8, KindDate, -20, 20, FIELD(rDateEx, TDateStampEx, L_T3Space)},
};

TEST_F(EditingPaletteTest, EveryTrackBarStoresItsPositionWithinItsRange) {
  for (int kind : {KindName, KindDate}) {
    TMDIChild& w = NewWindow(kind);
    for (const BarCase& c : kBarCases) {
      if (c.kind != kind) continue;
      SCOPED_TRACE(c.name);
      cl::TrackBar& bar = palette_->*c.bar;
      EXPECT_EQ(c.min, bar.Min());
      EXPECT_EQ(c.max, bar.Max());
      Records expected = Snapshot(w);
      Mark(w);
      // The target lies outside the range on purpose: for TrackBar1 it is 57, and the record must
      // receive 50, the position the bar really took.
      DragTo(bar, c.max + 7);  // the bar stops at its end
      EXPECT_TRUE(Redrawn(w));
      SetInt(expected, c.field, c.max);
      EXPECT_TRUE(SameRecords(expected, w));
      DragTo(bar, c.min);
      EXPECT_EQ(c.min, Int(w, c.field));
      // The keyboard moves the bar by another route than dragging. It has to store as well: one
      // step from the minimum, for example -50 to -49, and Home back to -50.
      PressKey(bar, VK_RIGHT);
      EXPECT_EQ(c.min + 1, Int(w, c.field));
      PressKey(bar, VK_HOME);
      EXPECT_EQ(c.min, Int(w, c.field));
      // The bar is left at 0 whatever the record held before, so the expected copy gets 0 too and
      // not the value from the snapshot.
      DragTo(bar, 0);
      SetInt(expected, c.field, 0);
      EXPECT_TRUE(SameRecords(expected, w));
    }
  }
}

// Moving any bar of a group stores every bar of that group.
TEST_F(EditingPaletteTest, SharedDateBarsStoreTheirWholeGroup) {
  TMDIChild& w = NewDate();
  w.DateStamp.PositionU = 25;      // beyond TrackBar2's range
  w.DateStampEx.U_T2Space = 30;    // beyond TrackBar5's range
  w.DateStamp.PositionL = -3;
  w.DateStampEx.L_T2FontSize = -70;
  w.DateStampEx.L_T2Space = 4;
  // Taken with values outside the bars' ranges in place. The fill moves the bars to their nearest
  // ends, and the comparison after it shows that these clipped positions are not written back.
  Records before = Snapshot(w);
  Activate(w);
  EXPECT_TRUE(SameRecords(before, w));
  EXPECT_EQ(20, palette_->TrackBar2.Position());
  EXPECT_EQ(20, palette_->TrackBar5.Position());
  EXPECT_EQ(-50, palette_->TrackBar6.Position());

  Mark(w);
  // One handler serves both upper bars and reads both positions. Moving TrackBar5 to 7 thus also
  // replaces PositionU, 25 until now, by the 20 at which TrackBar2 stands.
  DragTo(palette_->TrackBar5, 7);
  EXPECT_EQ(7, w.DateStampEx.U_T2Space);
  EXPECT_EQ(20, w.DateStamp.PositionU);  // TrackBar2's position, not the record's 25
  EXPECT_TRUE(Redrawn(w));

  // Puts the field outside its range again and refills, to show the same effect in the other
  // direction: moving TrackBar2 to -4 turns the 30 into 20.
  w.DateStampEx.U_T2Space = 30;
  Activate(w);
  DragTo(palette_->TrackBar2, -4);
  EXPECT_EQ(-4, w.DateStamp.PositionU);
  EXPECT_EQ(20, w.DateStampEx.U_T2Space);  // the nearest end of TrackBar5

  // The rows build on each other and must keep their order. The bars start at -3, -50 (clipped
  // from -70) and 4; the first row changes the spacing to 9, the second the font size to 12, the
  // third the position to 15, and each row expects the earlier results to persist.
  struct {
    cl::TrackBar& bar;
    int to;
    int positionL, fontSize, space;
  } const lower[] = {{palette_->TrackBar7, 9, -3, -50, 9},
                     {palette_->TrackBar6, 12, -3, 12, 9},
                     {palette_->TrackBar4, 15, 15, 12, 9}};
  w.DateStampEx.L_T2FontSize = -70;
  Activate(w);
  for (const auto& c : lower) {
    Mark(w);
    DragTo(c.bar, c.to);
    EXPECT_EQ(c.positionL, w.DateStamp.PositionL);
    EXPECT_EQ(c.fontSize, w.DateStampEx.L_T2FontSize);
    EXPECT_EQ(c.space, w.DateStampEx.L_T2Space);
    EXPECT_TRUE(Redrawn(w));
  }
  EXPECT_EQ(-4, w.DateStamp.PositionU);  // the other group is left alone
}

// ---- radio groups and check boxes ----

const std::int32_t kUnchanged = 0x5A5A5A5;

struct RadioCase {
  const char* name;
  cl::RadioGroup TControlForm::*group;
  int kind;
  Field field;
  // The position in the list is the item's index, so the list has to be as long as the group.
  std::vector<std::int32_t> values;  // by item; kUnchanged: the item leaves the field
  bool redraws;
};

// An item's index is seldom the stored value: the line widths run from 6 down to 3, and the
// colours are COLORREF values with red in the low byte, so 0x0000FF is red and 0xFF0000 blue. The
// last colour item leaves the field alone because its colour comes from the dialog.
const RadioCase kRadioCases[] = {
    {"RadioGroup1", &TControlForm::RadioGroup1, KindName, FIELD(rName, TNameStamp, LineWidth), {6, 5, 4, 3}, true},
    {"RadioGroup3", &TControlForm::RadioGroup3, KindName, FIELD(rName, TNameStamp, StampColor),
     {0x0000FF, 0x000000, 0xFF0000, kUnchanged}, true},
    {"RadioGroup4", &TControlForm::RadioGroup4, KindName, FIELD(rName, TNameStamp, CircleParameter),
     {100, 80, 60, 0}, true},
    {"RadioGroup11", &TControlForm::RadioGroup11, KindName, FIELD(rName, TNameStamp, Resolution), {0, 1}, false},
    {"RadioGroup5", &TControlForm::RadioGroup5, KindDate, FIELD(rDate, TDateStamp, Years), {0, 1, 2}, true},
    {"RadioGroup8", &TControlForm::RadioGroup8, KindDate, FIELD(rDate, TDateStamp, StampColor),
     {0x0000FF, 0x000000, 0xFF0000, kUnchanged}, true},
    {"RadioGroup6", &TControlForm::RadioGroup6, KindDate, FIELD(rDate, TDateStamp, LineWidth), {6, 5, 4, 3}, true},
    {"RadioGroup10", &TControlForm::RadioGroup10, KindDate, FIELD(rDate, TDateStamp, TwinRing), {0, 1, 2, 3}, true},
};

TEST_F(EditingPaletteTest, EveryRadioItemStoresItsValue) {
  for (int kind : {KindName, KindDate}) {
    TMDIChild& w = NewWindow(kind);
    for (const RadioCase& c : kRadioCases) {
      if (c.kind != kind) continue;
      cl::RadioGroup& group = palette_->*c.group;
      // Fatal on purpose: the loop below uses the item's index on the value list and would run
      // past its end if the group had more items.
      ASSERT_EQ(int(c.values.size()), group.ItemCount()) << c.name;
      for (int item = 0; item < group.ItemCount(); ++item) {
        SCOPED_TRACE(std::string(c.name) + " item " + std::to_string(item));
        // Makes the later click a real change of selection. The remainder wraps the last item
        // round to the first: with four items, item 3 is approached from item 0.
        ClickItem(group, (item + 1) % group.ItemCount());  // away from the item first
        // Must follow the click away, as that click has just stored a value of its own. Whatever
        // differs from the preset afterwards comes from the click under test.
        SetInt(w, c.field, kUnchanged);
        Records expected = Snapshot(w);
        Mark(w);
        ClickItem(group, item);
        EXPECT_EQ(item, group.ItemIndex());
        EXPECT_EQ(c.redraws, Redrawn(w));
        // For an item that stores nothing the table holds the preset itself, so this line changes
        // nothing and the comparison demands an untouched record.
        SetInt(expected, c.field, c.values[size_t(item)]);
        EXPECT_TRUE(SameRecords(expected, w));
      }
    }
  }
}

TEST_F(EditingPaletteTest, CheckBoxesStoreOneOrZero) {
  struct {
    cl::CheckBox TControlForm::*box;
    int kind;
    Field field;
  } const cases[] = {{&TControlForm::CheckBox1, KindName, FIELD(rNameEx, TNameStampEx, UseNameEX)},
                     {&TControlForm::CheckBoxNZ, KindDate, FIELD(rDateEx, TDateStampEx, DateNZ)}};
  for (const auto& c : cases) {
    TMDIChild& w = NewWindow(c.kind);
    cl::CheckBox& box = palette_->*c.box;
    EXPECT_FALSE(box.Checked());
    // The box starts unchecked and each click turns it over. The third click shows that a 1 is
    // stored again after a 0.
    for (int expected : {1, 0, 1}) {
      Mark(w);
      Click(box);
      EXPECT_EQ(expected, Int(w, c.field));
      EXPECT_EQ(expected == 1, box.Checked());
      EXPECT_TRUE(Redrawn(w));
    }
  }
}

// ---- size ----

TEST_F(EditingPaletteTest, NameSizeButtonsSetTheSpinnerAndShowTheScale) {
  struct {
    cl::SpeedButton TControlForm::*button;
    int size;
    // With the first scale item the read-out equals the size divided by 13: 143 gives 11.0 and 104
    // gives 8.0.
    const char* small;  // 260 pixels per centimetre
    const char* large;  // the date-seal scale
  } const cases[] = {{&TControlForm::SpeedButton5, 143, "11.0 mm", "18.8 mm"},
                     {&TControlForm::SpeedButton6, 130, "10.0 mm", "17.1 mm"},
                     {&TControlForm::SpeedButton7, 117, "9.0 mm", "15.3 mm"},
                     {&TControlForm::SpeedButton8, 104, "8.0 mm", "13.6 mm"}};
  TMDIChild& w = NewName();
  for (int scale : {0, 1}) {
    // The scale is chosen before any size button because the item alone does not refresh the
    // read-out; the button's click then shows it in the new scale.
    ClickItem(palette_->RadioGroup11, scale);
    for (const auto& c : cases) {
      // A value no button sets, so the size found afterwards must have been stored by the click
      // and cannot be left over from before.
      w.NameStamp.StampSize = 0;
      Mark(w);
      MouseClick(palette_->*c.button);
      EXPECT_EQ(c.size, palette_->UpDown2.Position());
      EXPECT_EQ(c.size, w.NameStamp.StampSize);
      EXPECT_TRUE(Redrawn(w));
      EXPECT_EQ(scale == 0 ? c.small : c.large, palette_->StaticText3.Caption());
    }
  }
}

TEST_F(EditingPaletteTest, DateSizeButtonsSetTheSpinner) {
  struct {
    cl::SpeedButton TControlForm::*button;
    int size;
    // The date panel has no choice of scale. Its read-out matches the larger scale of the name
    // panel: a size of 130 reads 17.1 mm in both.
    const char* text;
  } const cases[] = {{&TControlForm::SpeedButton1, 145, "19.0 mm"},
                     {&TControlForm::SpeedButton2, 130, "17.1 mm"},
                     {&TControlForm::SpeedButton3, 115, "15.1 mm"},
                     {&TControlForm::SpeedButton4, 99, "13.0 mm"}};
  TMDIChild& w = NewDate();
  for (const auto& c : cases) {
    w.DateStamp.StampSize = 0;
    Mark(w);
    MouseClick(palette_->*c.button);
    EXPECT_EQ(c.size, palette_->UpDown1.Position());
    EXPECT_EQ(c.size, w.DateStamp.StampSize);
    EXPECT_TRUE(Redrawn(w));
    EXPECT_EQ(c.text, palette_->StaticText2.Caption());
  }
}

TEST_F(EditingPaletteTest, SpinnersStoreTheirPositionWithinTheirRange) {
  struct {
    int kind;
    cl::UpDown TControlForm::*spinner;
    cl::StaticText TControlForm::*readout;
    Field field;
    // The ends of the spinner, which also bound what it can store. The texts beside them are the
    // read-outs there: 65 / 13 = 5.0 and 155 / 13, about 11.92, shown as 11.9.
    int min, max;
    const char* minText;
    const char* maxText;
  } const cases[] = {
      {KindName, &TControlForm::UpDown2, &TControlForm::StaticText3, FIELD(rName, TNameStamp, StampSize), 65, 155,
       "5.0 mm", "11.9 mm"},
      {KindDate, &TControlForm::UpDown1, &TControlForm::StaticText2, FIELD(rDate, TDateStamp, StampSize), 85, 155,
       "11.1 mm", "20.3 mm"},
  };
  for (const auto& c : cases) {
    TMDIChild& w = NewWindow(c.kind);
    cl::UpDown& spinner = palette_->*c.spinner;
    cl::StaticText& readout = palette_->*c.readout;
    EXPECT_EQ(c.min, spinner.Min());
    EXPECT_EQ(c.max, spinner.Max());
    // Starts one step short of the end, so that a single step reaches it and the second one meets
    // the limit. The fill is what carries the record's size into the spinner.
    SetInt(w, c.field, c.max - 1);
    Activate(w);
    Mark(w);
    Spin(spinner, true);
    EXPECT_EQ(c.max, Int(w, c.field));
    EXPECT_EQ(c.maxText, readout.Caption());
    EXPECT_TRUE(Redrawn(w));
    Spin(spinner, true);  // no wrap
    EXPECT_EQ(c.max, spinner.Position());
    EXPECT_EQ(c.max, Int(w, c.field));
    // The same from the other side: for the name seal 66 goes to 65 and stays there.
    SetInt(w, c.field, c.min + 1);
    Activate(w);
    Spin(spinner, false);
    EXPECT_EQ(c.min, Int(w, c.field));
    EXPECT_EQ(c.minText, readout.Caption());
    Spin(spinner, false);
    EXPECT_EQ(c.min, Int(w, c.field));
  }
}

// The read-out shows the spinner's position as it holds it, in millimetres by the scale item.
TEST_F(EditingPaletteTest, FillShowsTheSizeReadOut) {
  struct {
    int kind;
    int size, resolution;
    // The position the spinner can hold for the record's size. A size of 200 gives 155 and one of
    // 10 gives 65, and the read-out follows this position, not the record.
    int spinner;
    const char* text;
  } const cases[] = {
      {KindName, 65, 0, 65, "5.0 mm"},    {KindName, 117, 0, 117, "9.0 mm"},
      {KindName, 155, 0, 155, "11.9 mm"}, {KindName, 200, 0, 155, "11.9 mm"},
      {KindName, 10, 0, 65, "5.0 mm"},    {KindName, 117, 1, 117, "15.3 mm"},
      {KindName, 65, 1, 65, "8.5 mm"},    {KindName, 155, 1, 155, "20.3 mm"},
      {KindName, 117, 7, 117, "15.3 mm"},  // beyond the last item: the last item
      {KindName, 117, -1, 117, "15.3 mm"},  // no item: the date-seal scale
      {KindDate, 85, 0, 85, "11.1 mm"},   {KindDate, 155, 0, 155, "20.3 mm"},
      {KindDate, 60, 0, 85, "11.1 mm"},   {KindDate, 400, 0, 155, "20.3 mm"},
      {KindDate, 130, 0, 130, "17.1 mm"},
  };
  // Both windows are made once and shown in turn, so for each row only the fields under test are
  // set; the fill in Activate brings the palette to the right one.
  TMDIChild& name = NewName();
  TMDIChild& date = NewDate();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + "/" + std::to_string(c.resolution));
    TMDIChild& w = c.kind == KindName ? name : date;
    if (c.kind == KindName) {
      w.NameStamp.StampSize = c.size;
      w.NameStamp.Resolution = c.resolution;
    } else {
      w.DateStamp.StampSize = c.size;
    }
    Activate(w);
    if (c.kind == KindName) {
      EXPECT_EQ(c.spinner, palette_->UpDown2.Position());
      EXPECT_EQ(c.text, palette_->StaticText3.Caption());
      // The record keeps a size or scale that the controls cannot show. Merely looking at a seal
      // must not alter it.
      EXPECT_EQ(c.size, w.NameStamp.StampSize);
      EXPECT_EQ(c.resolution, w.NameStamp.Resolution);
    } else {
      EXPECT_EQ(c.spinner, palette_->UpDown1.Position());
      EXPECT_EQ(c.text, palette_->StaticText2.Caption());
      EXPECT_EQ(c.size, w.DateStamp.StampSize);
    }
  }
}

TEST_F(EditingPaletteTest, ScaleItemStoresResolutionWithoutRedrawOrReadOut) {
  TMDIChild& w = NewName();
  w.NameStamp.StampSize = 117;
  w.NameStamp.Resolution = 0;
  Activate(w);
  EXPECT_EQ("9.0 mm", palette_->StaticText3.Caption());
  Mark(w);
  ClickItem(palette_->RadioGroup11, 1);
  EXPECT_EQ(1, w.NameStamp.Resolution);
  // The scale only affects how the size is read, so the item stores its value without drawing the
  // seal again. The read-out stays at 9.0 although item 1 would give 15.3.
  EXPECT_FALSE(Redrawn(w));
  EXPECT_EQ("9.0 mm", palette_->StaticText3.Caption());
  // The next size change shows the new scale.
  MouseClick(palette_->SpeedButton7);
  EXPECT_EQ("15.3 mm", palette_->StaticText3.Caption());
  ClickItem(palette_->RadioGroup11, 0);
  EXPECT_EQ(0, w.NameStamp.Resolution);
  // Record and read-out disagree on purpose here: Resolution is 0 again while the text is still
  // that of item 1, until the fill below brings back 9.0.
  EXPECT_EQ("15.3 mm", palette_->StaticText3.Caption());
  // And so does the next fill.
  Activate(w);
  EXPECT_EQ("9.0 mm", palette_->StaticText3.Caption());
}

// ---- captions ----

// Every radio item of the three panels shows its caption whole, inside its group's frame and
// clear of its neighbours, with the fonts the palette maps to.
TEST_F(EditingPaletteTest, EveryRadioItemShowsItsCaptionWhole) {
  struct {
    const char* name;
    cl::RadioGroup TControlForm::*group;
  } const groups[] = {
      {"RadioGroup1", &TControlForm::RadioGroup1},   {"RadioGroup3", &TControlForm::RadioGroup3},
      {"RadioGroup4", &TControlForm::RadioGroup4},   {"RadioGroup11", &TControlForm::RadioGroup11},
      {"RadioGroup5", &TControlForm::RadioGroup5},   {"RadioGroup8", &TControlForm::RadioGroup8},
      {"RadioGroup6", &TControlForm::RadioGroup6},   {"RadioGroup10", &TControlForm::RadioGroup10},
      {"RadioGroup9", &TControlForm::RadioGroup9},
  };
  for (const auto& g : groups) {
    cl::RadioGroup& group = palette_->*g.group;
    // The items are child controls of the group, so their positions are relative to it and can be
    // compared directly with its width and with each other.
    const auto& items = group.Controls();
    ASSERT_FALSE(items.empty()) << g.name;
    for (size_t i = 0; i < items.size(); ++i) {
      cl::Control& item = *items[i];
      SCOPED_TRACE(std::string(g.name) + " " + item.Caption());
      // The text is measured in the item's own font, so that font has to be selected into the
      // device context first; a fresh context would measure with the system font. The old font
      // goes back in before the context is released.
      HDC dc = ::GetDC(item.Handle());
      HGDIOBJ old = ::SelectObject(dc, item.FontHandle());
      SIZE ext{};
      std::string text = item.Caption();
      ::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &ext);
      ::SelectObject(dc, old);
      ::ReleaseDC(item.Handle(), dc);
      EXPECT_GE(item.Width(), 13 + 3 + ext.cx);  // check mark, gap, text
      // Two pixels on each side are kept for the group's frame; an item reaching into them would
      // be drawn over it.
      EXPECT_GE(item.Left(), 2);
      EXPECT_LE(item.Left() + item.Width(), group.Width() - 2);
      for (size_t j = 0; j < items.size(); ++j) {
        if (j == i) continue;
        // The right and bottom edges do not belong to a rectangle, so items that merely touch
        // pass: one from 10 to 60 and another starting at 60 have no common area.
        RECT a{item.Left(), item.Top(), item.Left() + item.Width(), item.Top() + item.Height()};
        RECT b{items[j]->Left(), items[j]->Top(), items[j]->Left() + items[j]->Width(),
               items[j]->Top() + items[j]->Height()};
        RECT both;
        EXPECT_FALSE(::IntersectRect(&both, &a, &b)) << items[j]->Caption();
      }
    }
  }
}

// ---- fonts and colours ----

struct FontCase {
  // Ties together everything that edits one font: the button for the dialog, the two step buttons,
  // the palette's working font and the three record fields that receive it.
  const char* name;
  cl::Button TControlForm::*button;
  cl::Button TControlForm::*bigger;
  cl::Button TControlForm::*smaller;
  // The palette's working copy of the font. A fill loads it from the record, the dialog and the
  // step buttons change it, and it is what gets stored.
  cl::FontDialog TControlForm::*font;
  int kind;
  // The size is a 32-bit number and is read with Int, whereas the style is a single byte and is
  // accessed through Bytes; using SetInt on it would overwrite the three bytes behind it.
  Field face, size, style;
};

// The button numbers follow no pattern: Button7 goes with Button18 and Button19, and Button14 with
// Button17 and Button20. The suffixes U, M and L of the date fields belong to FontDialog2,
// FontDialog3 and FontDialog4.
const FontCase kFontCases[] = {
    {"Button1", &TControlForm::Button1, &TControlForm::Button2, &TControlForm::Button3, &TControlForm::FontDialog1,
     KindName, FIELD(rName, TNameStamp, FontName), FIELD(rName, TNameStamp, FontSize),
     FIELD(rName, TNameStamp, FontStyle)},
    {"Button14", &TControlForm::Button14, &TControlForm::Button17, &TControlForm::Button20,
     &TControlForm::FontDialog5, KindName, FIELD(rNameEx, TNameStampEx, ExFontName),
     FIELD(rNameEx, TNameStampEx, ExFontSize), FIELD(rNameEx, TNameStampEx, ExFontStyle)},
    {"Button4", &TControlForm::Button4, &TControlForm::Button5, &TControlForm::Button6, &TControlForm::FontDialog2,
     KindDate, FIELD(rDate, TDateStamp, FontNameU), FIELD(rDate, TDateStamp, FontSizeU),
     FIELD(rDate, TDateStamp, FontStyleU)},
    {"Button7", &TControlForm::Button7, &TControlForm::Button18, &TControlForm::Button19, &TControlForm::FontDialog3,
     KindDate, FIELD(rDate, TDateStamp, FontNameM), FIELD(rDate, TDateStamp, FontSizeM),
     FIELD(rDate, TDateStamp, FontStyleM)},
    {"Button8", &TControlForm::Button8, &TControlForm::Button9, &TControlForm::Button10, &TControlForm::FontDialog4,
     KindDate, FIELD(rDate, TDateStamp, FontNameL), FIELD(rDate, TDateStamp, FontSizeL),
     FIELD(rDate, TDateStamp, FontStyleL)},
};


TEST_F(EditingPaletteTest, FontButtonsOpenTheDialogAtTheRecordsFontAndStoreOnOk) {
  for (const FontCase& c : kFontCases) {
    SCOPED_TRACE(c.name);
    TMDIChild& w = NewWindow(c.kind);
    SetFieldText(Bytes(w, c.face), c.face.size, "ＭＳ 明朝");
    SetInt(w, c.size, 17);
    *Bytes(w, c.style) = char(cl::FontItalic);
    // Copies the record's font into the working font. The dialog opens on the working font, so
    // without this fill the expectations on face, size and style would not hold.
    Activate(w);
    cl::Button& button = palette_->*c.button;

    // OK with a new font: face, size and style are stored and the seal is drawn.
    ui_.ExpectFont([](cl::FontDialog& d) {
      EXPECT_EQ("ＭＳ 明朝", d.FaceName);
      EXPECT_EQ(17, d.Size);
      EXPECT_EQ(unsigned(cl::FontItalic), d.Style);
      d.FaceName = "ＭＳ ゴシック";
      d.Size = 24;
      d.Style = cl::FontBold | cl::FontItalic;
      return true;
    });
    // Taken before the click, so that the three font fields are the only changes applied to it and
    // any other difference is an unwanted write.
    Records expected = Snapshot(w);
    Mark(w);
    Click(button);
    EXPECT_TRUE(Redrawn(w));
    SetFieldText(Bytes(expected, c.face), c.face.size, "ＭＳ ゴシック");
    SetInt(expected, c.size, 24);
    *Bytes(expected, c.style) = char(cl::FontBold | cl::FontItalic);
    EXPECT_TRUE(SameRecords(expected, w));

    // Cancel changes nothing, not even the working font.
    ui_.ExpectFont([](cl::FontDialog& d) {
      EXPECT_EQ("ＭＳ ゴシック", d.FaceName);
      d.Size = 99;
      return false;
    });
    Mark(w);
    Click(button);
    EXPECT_FALSE(Redrawn(w));
    EXPECT_TRUE(SameRecords(expected, w));
    // The dialog had already set 99 on the working font when it was cancelled. The size must be
    // back at 24, or the next step button would start from the rejected value.
    EXPECT_EQ(24, (palette_->*c.font).Size);

    // OK with the settings unchanged still stores them and draws.
    SetInt(w, c.size, 5);
    // The record now says 5 while the working font still says 24, since no fill came between. The
    // dialog opens at 24, and OK writes that value over the 5 even though the user changed
    // nothing.
    ui_.ExpectFont([](cl::FontDialog& d) {
      EXPECT_EQ(24, d.Size);
      return true;
    });
    Mark(w);
    Click(button);
    EXPECT_EQ(24, Int(w, c.size));
    EXPECT_TRUE(Redrawn(w));

    // The font buttons do not wait for a fill to end: they store after their dialog.
    w.Updating = true;
    // This differs from the step buttons, which do nothing while Updating is set. The size of 30
    // reaches the record although the flag is on throughout the call.
    ui_.ExpectFont([](cl::FontDialog& d) {
      d.Size = 30;
      return true;
    });
    Click(button);
    w.Updating = false;
    EXPECT_EQ(30, Int(w, c.size));
    // Verified in each row, so that a dialog that failed to open is reported under the row's name
    // and does not carry over to the next one.
    ui_.Verify();
  }
}

// A font or colour dialog writes only into the window it was opened for: when the palette
// edits another window by the time the dialog closes, nothing is written anywhere.
TEST_F(EditingPaletteTest, FontAndColourDialogsWriteOnlyForTheWindowTheyWereOpenedFor) {
  // The name window is created second and is therefore the one being edited when its font button
  // is clicked.
  TMDIChild& date = NewDate();
  TMDIChild& name = NewName();
  Records dateBefore = Snapshot(date), nameBefore = Snapshot(name);
  // Kept because the switch inside the dialog refills the palette for the date window. The name
  // font chosen afterwards must not end up in the date panel's working font either.
  int workingDateSize = palette_->FontDialog2.Size;
  ui_.ExpectFont([&](cl::FontDialog& d) {
    Activate(date);  // the active window changes while the dialog is open
    d.FaceName = "ＭＳ ゴシック";
    d.Size = 24;
    return true;
  });
  // The window that becomes active during the dialog gets the mark, since it is the one a careless
  // handler would draw after the dialog returns.
  Mark(date);
  Click(palette_->Button1);
  EXPECT_TRUE(SameRecords(dateBefore, date));
  EXPECT_FALSE(Redrawn(date));
  EXPECT_TRUE(SameRecords(nameBefore, name));
  EXPECT_EQ(workingDateSize, palette_->FontDialog2.Size);
  // Back to the name window, because the first dialog left the palette on the date window and the
  // colour button needs the same starting point.
  Activate(name);
  ui_.ExpectColor([&](cl::ColorDialog& d) {
    Activate(date);
    d.Color = 0x123456;
    return true;
  });
  MouseClick(palette_->sbColorN);
  EXPECT_TRUE(SameRecords(dateBefore, date));
  EXPECT_TRUE(SameRecords(nameBefore, name));
  ui_.Verify();
}

// A size chosen in half points stays the dialog's height while the record keeps whole points.
TEST_F(EditingPaletteTest, AFontChosenAtTenAndAHalfPointsIsStoredRounded) {
  TMDIChild& w = NewName();
  HDC screen = ::GetDC(nullptr);
  // The calculation runs in the screen's own resolution, so the test does not depend on a certain
  // display setting.
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  LOGFONTA lf{};
  // MulDiv(21, dpi, 144) is 10.5 * dpi / 72, written without a fraction: 14 at 96 dpi. A negative
  // lfHeight asks for a character height and not for a cell height.
  lf.lfHeight = -::MulDiv(21, dpi, 144);  // 10.5 points
  std::strcpy(lf.lfFaceName, "ＭＳ 明朝");
  ui_.ExpectFont([&](cl::FontDialog& d) {
    cl::TakeLogFont(d, lf, dpi);
    return true;
  });
  Click(palette_->Button1);
  // At 96 dpi this is 14 * 72 / 96 = 10.5, which MulDiv rounds to 11. The next line rules out 10,
  // the result of simply cutting off the half point.
  EXPECT_EQ(::MulDiv(-lf.lfHeight, 72, dpi), Int(w, FIELD(rName, TNameStamp, FontSize)));
  EXPECT_NE(10, Int(w, FIELD(rName, TNameStamp, FontSize)));
  // Reopening starts from the same height after the palette's fill.
  Activate(w);
  ui_.ExpectFont([&](cl::FontDialog& d) {
    // The height survives the fill. Worked out anew from the stored 11 points it would be 15 at 96
    // dpi, and the font would grow a little each time the dialog was opened.
    EXPECT_EQ(-lf.lfHeight, d.Height);
    return false;
  });
  Click(palette_->Button1);
  ui_.Verify();
}

TEST_F(EditingPaletteTest, FontSizeButtonsStepByOnePointWithoutBound) {
  for (const FontCase& c : kFontCases) {
    SCOPED_TRACE(c.name);
    TMDIChild& w = NewWindow(c.kind);
    // Starting at 1 takes the two downward steps through 0 to -1, where a lower bound would stop
    // them.
    SetInt(w, c.size, 1);
    Activate(w);
    Records expected = Snapshot(w);
    for (int size : {0, -1}) {
      Mark(w);
      Click(palette_->*c.smaller);
      EXPECT_EQ(size, Int(w, c.size));
      // The working font moves along with the record, so the dialog and the next step start from
      // the size last stored.
      EXPECT_EQ(size, (palette_->*c.font).Size);
      EXPECT_TRUE(Redrawn(w));
    }
    for (int size : {0, 1, 2}) {
      Click(palette_->*c.bigger);
      EXPECT_EQ(size, Int(w, c.size));
    }
    // Two steps down and three up from 1 end at 2. Nothing but the size may differ from the
    // snapshot, so the steps leave face and style alone.
    SetInt(expected, c.size, 2);
    EXPECT_TRUE(SameRecords(expected, w));
    // The working font follows the dialog's choice.
    ui_.ExpectFont([](cl::FontDialog& d) {
      d.Size = 40;
      return true;
    });
    Click(palette_->*c.button);
    // The step starts from the 40 chosen in the dialog, not from the 2 left by the earlier clicks.
    Click(palette_->*c.bigger);
    EXPECT_EQ(41, Int(w, c.size));
  }
}

TEST_F(EditingPaletteTest, ColourButtonsStoreTheChosenColourAndSelectOther) {
  struct {
    int kind;
    cl::SpeedButton TControlForm::*button;
    cl::RadioGroup TControlForm::*group;
    Field field;
  } const cases[] = {
      {KindName, &TControlForm::sbColorN, &TControlForm::RadioGroup3, FIELD(rName, TNameStamp, StampColor)},
      {KindDate, &TControlForm::sbColorD, &TControlForm::RadioGroup8, FIELD(rDate, TDateStamp, StampColor)},
  };
  for (const auto& c : cases) {
    TMDIChild& w = NewWindow(c.kind);
    cl::RadioGroup& group = palette_->*c.group;
    // Blue belongs to item 2, which gives the fill a fixed item to show and the dialog a known
    // colour to open with.
    SetInt(w, c.field, 0xFF0000);
    Activate(w);
    EXPECT_EQ(2, group.ItemIndex());
    // Choosing red in the dialog selects 他 all the same, until the next fill.
    ui_.ExpectColor([](cl::ColorDialog& d) {
      EXPECT_EQ(COLORREF(0xFF0000), d.Color);
      d.Color = 0x0000FF;
      return true;
    });
    Mark(w);
    MouseClick(palette_->*c.button);
    EXPECT_EQ(0x0000FF, Int(w, c.field));
    // The button selects the last item without asking whether the colour has an item of its own.
    // That item stores nothing, so the selection cannot overwrite the colour just chosen. The next
    // fill goes by the record's value and shows item 0.
    EXPECT_EQ(3, group.ItemIndex());
    EXPECT_TRUE(Redrawn(w));
    Activate(w);
    EXPECT_EQ(0, group.ItemIndex());
    // Cancel changes nothing.
    ui_.ExpectColor([](cl::ColorDialog& d) {
      EXPECT_EQ(COLORREF(0x0000FF), d.Color);
      d.Color = 0x123456;
      return false;
    });
    // Taken after the refill, so the cancelled dialog is measured against the red that was stored
    // before.
    Records expected = Snapshot(w);
    Mark(w);
    MouseClick(palette_->*c.button);
    EXPECT_TRUE(SameRecords(expected, w));
    EXPECT_EQ(0, group.ItemIndex());
    EXPECT_FALSE(Redrawn(w));
    // Any other colour shows 他.
    SetInt(w, c.field, 0x123456);
    Activate(w);
    EXPECT_EQ(3, group.ItemIndex());
    ui_.Verify();
  }
}

// ---- fills ----

TEST_F(EditingPaletteTest, NameFillShowsTheRecordsAndChangesNothing) {
  TMDIChild& first = NewName();
  ClickItem(palette_->RadioGroup1, 2);   // 中
  ClickItem(palette_->RadioGroup4, 1);   // 楕円80%
  TMDIChild& w = NewName();
  std::memcpy(w.NameStamp.Text1, "ABCDEFGHIJKLMNOPQRST", 20);  // no NUL
  SetFieldText(w.NameStamp.Text3, "三");
  SetFieldText(w.NameStampEx.ExText2, "副");
  // No item stands for 7, nor for the 50 below, since the groups know only 6 to 3 and 100, 80, 60
  // and 0. The fill has nothing to select for such values and leaves the selection alone.
  w.NameStamp.LineWidth = 7;
  w.NameStamp.CircleParameter = 50;
  w.NameStamp.StampColor = 0x00FF00;
  w.NameStamp.StampSize = 200;
  w.NameStamp.TextSpace = 99;
  w.NameStamp.OffsetX = -500;
  w.NameStamp.OffsetY = 33;
  w.NameStamp.Resolution = 0;
  w.NameStampEx.UseNameEX = 5;
  w.NameStampEx.ExTextSpace = -7;
  w.NameStampEx.ExOffsetX = 121;
  w.NameStampEx.ExOffsetY = -1;
  w.NameStampEx.ExFontSize = 9;
  w.NameStampEx.ExFontStyle = cl::FontBold;
  // The previous window's lines: the odd values keep what the panel showed.
  palette_->ChildForm = &first;
  // These clicks go to the first window, so they move the panel's selection without touching the
  // odd values under test. Items 1 and 2 must then still be selected after the fill.
  ClickItem(palette_->RadioGroup1, 1);   // 太
  ClickItem(palette_->RadioGroup4, 2);   // 楕円60%
  Records before = Snapshot(w);
  Mark(w);
  Activate(w);
  // The fill sets many controls whose change handlers would normally store and draw. Unchanged
  // records and an intact mark show that none of them did so, and the cleared flag shows that
  // later edits will be accepted again.
  EXPECT_TRUE(SameRecords(before, w));
  EXPECT_FALSE(Redrawn(w));
  EXPECT_FALSE(w.Updating);
  cl::Edit* edits[] = {&palette_->Edit1, &palette_->Edit2, &palette_->Edit3, &palette_->Edit4};
  const char* texts[] = {"ABCDEFGHIJKLMNOPQRST", "字", "三", ""};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i], edits[i]->Text());
  EXPECT_EQ("副", palette_->Edit12.Text());
  EXPECT_EQ(1, palette_->RadioGroup1.ItemIndex());
  EXPECT_EQ(2, palette_->RadioGroup4.ItemIndex());
  EXPECT_EQ(3, palette_->RadioGroup3.ItemIndex());
  EXPECT_EQ(0, palette_->RadioGroup11.ItemIndex());
  EXPECT_EQ(155, palette_->UpDown2.Position());
  EXPECT_EQ("11.9 mm", palette_->StaticText3.Caption());
  EXPECT_EQ(50, palette_->TrackBar1.Position());
  EXPECT_EQ(-120, palette_->tbX.Position());
  EXPECT_EQ(33, palette_->tbY.Position());
  // Any value other than 0 counts as checked, here 5. The record keeps the 5 until the box is
  // clicked.
  EXPECT_TRUE(palette_->CheckBox1.Checked());
  EXPECT_EQ(-7, palette_->TrackBar9.Position());
  EXPECT_EQ(120, palette_->TrackBar10.Position());
  EXPECT_EQ(-1, palette_->TrackBar11.Position());
  EXPECT_EQ(COLORREF(0x00FF00), palette_->ColorDialog1.Color);
  EXPECT_EQ("ＭＳ 明朝", palette_->FontDialog1.FaceName);
  EXPECT_EQ(w.NameStamp.FontSize, palette_->FontDialog1.Size);
  EXPECT_EQ(9, palette_->FontDialog5.Size);
  EXPECT_EQ(unsigned(cl::FontBold), palette_->FontDialog5.Style);

  // The record keeps its odd values until the user changes that control.
  DragTo(palette_->TrackBar1, 12);
  // Only the moved bar's field is replaced. The line width of 7 and the size of 200 stay although
  // the panel shows something else for them.
  EXPECT_EQ(12, w.NameStamp.TextSpace);
  EXPECT_EQ(7, w.NameStamp.LineWidth);
  EXPECT_EQ(200, w.NameStamp.StampSize);
  Spin(palette_->UpDown2, false);
  // The step starts from the spinner's position, which the fill had clipped to 155, and not from
  // the 200 in the record, so the result is 154 and not 199.
  EXPECT_EQ(154, w.NameStamp.StampSize);
  ClickItem(palette_->RadioGroup1, 3);
  EXPECT_EQ(3, w.NameStamp.LineWidth);
}

TEST_F(EditingPaletteTest, DateFillShowsTheRecordsAndChangesNothing) {
  TMDIChild& first = NewDate();
  palette_->ChildForm = &first;
  // These two clicks and the pair below all go to the first window. Creating the second one
  // refills the panel in between, so the final items, 1 and 3, have to be selected again
  // afterwards.
  ClickItem(palette_->RadioGroup5, 2);  // 西暦４
  ClickItem(palette_->RadioGroup6, 0);  // 極太
  TMDIChild& w = NewDate();
  palette_->ChildForm = &first;
  ClickItem(palette_->RadioGroup5, 1);  // 平成
  ClickItem(palette_->RadioGroup6, 3);  // 細
  SetFieldText(w.DateStamp.Header, "No.");
  SetFieldText(w.DateStampEx.Text3, "課");
  SetFieldText(w.DateStampEx.Text4, "様");
  SetFieldText(w.DateStampEx.Text5, "係");
  // Odd values are treated in two ways: 3 is no item of the year group and 2 no known line width,
  // so both selections stay as they were, while a ring type of 5 shows the group's last item.
  w.DateStamp.Years = 3;
  w.DateStamp.TwinRing = 5;
  w.DateStamp.LineWidth = 2;
  w.DateStamp.StampSize = 60;
  w.DateStamp.StampColor = 0;
  w.DateStamp.SpaceM = 9;
  w.DateStampEx.U_T2Space = 30;
  w.DateStampEx.L_T3Space = -2;
  w.DateStampEx.DateNZ = 1;
  Records before = Snapshot(w);
  Mark(w);
  Activate(w);
  EXPECT_TRUE(SameRecords(before, w));
  EXPECT_FALSE(Redrawn(w));
  EXPECT_EQ("組織", palette_->Edit5.Text());
  EXPECT_EQ("名字", palette_->Edit6.Text());
  EXPECT_EQ("No.", palette_->Edit7.Text());
  EXPECT_EQ("課", palette_->Edit8.Text());
  EXPECT_EQ("様", palette_->Edit9.Text());
  EXPECT_EQ("係", palette_->Edit10.Text());
  EXPECT_EQ(1, palette_->RadioGroup5.ItemIndex());
  EXPECT_EQ(3, palette_->RadioGroup6.ItemIndex());
  EXPECT_EQ(3, palette_->RadioGroup10.ItemIndex());  // 太線
  EXPECT_EQ(1, palette_->RadioGroup8.ItemIndex());
  // The record's 60 lies below the spinner's minimum of 85, so the spinner and the read-out show
  // 85. The bars behave alike: 9 becomes 5 and 30 becomes 20.
  EXPECT_EQ(85, palette_->UpDown1.Position());
  EXPECT_EQ("11.1 mm", palette_->StaticText2.Caption());
  EXPECT_EQ(5, palette_->TrackBar3.Position());
  EXPECT_EQ(20, palette_->TrackBar5.Position());
  EXPECT_EQ(-2, palette_->TrackBar8.Position());
  EXPECT_TRUE(palette_->CheckBoxNZ.Checked());
  EXPECT_EQ(w.DateStamp.FontSizeM, palette_->FontDialog3.Size);
  EXPECT_EQ(FieldText(w.DateStamp.FontNameL), palette_->FontDialog4.FaceName);
  // Until the user picks a ring type the record keeps 5.
  EXPECT_EQ(5, w.DateStamp.TwinRing);
  ClickItem(palette_->RadioGroup10, 1);
  EXPECT_EQ(1, w.DateStamp.TwinRing);
  EXPECT_EQ(60, w.DateStamp.StampSize);
  Spin(palette_->UpDown1, true);
  // Counted from the shown 85, not from the 60 that the record held until this step.
  EXPECT_EQ(86, w.DateStamp.StampSize);
}

// ---- protocol guards ----

TEST_F(EditingPaletteTest, HandlersDoNothingWithoutASealWindow) {
  TMDIChild& w = NewName();
  Records before = Snapshot(w);
  // Only the link to the window is cut. The panel stays visible with its contents, so the user can
  // still work every control, and each handler has to check for the missing window itself.
  palette_->ChildForm = nullptr;
  TypeInto(palette_->Edit1, "x");
  DragTo(palette_->TrackBar1, 10);
  ClickItem(palette_->RadioGroup1, 0);
  MouseClick(palette_->SpeedButton5);
  Click(palette_->Button2);
  // No dialog opens: the seam fails the test on any call.
  Click(palette_->Button1);
  MouseClick(palette_->sbColorN);
  Click(palette_->Button14);
  // The window still exists, so its records can show whether a handler kept writing to the one it
  // last knew.
  EXPECT_TRUE(SameRecords(before, w));
  EXPECT_TRUE(ui_.Calls.empty());
}

TEST_F(EditingPaletteTest, HandlersDoNothingWhileTheWindowIsBeingFilled) {
  TMDIChild& w = NewName();
  Records before = Snapshot(w);
  Mark(w);
  // The flag is set by hand to hold the state in which a fill runs. The controls still react to
  // the user and change what they show, but their handlers must not pass that on to the record.
  w.Updating = true;
  TypeInto(palette_->Edit1, "x");
  DragTo(palette_->TrackBar1, 10);
  ClickItem(palette_->RadioGroup1, 0);
  ClickItem(palette_->RadioGroup11, 1);
  MouseClick(palette_->SpeedButton5);
  Spin(palette_->UpDown2, true);
  // Button2 is a step button and obeys the flag. The button that opens the font dialog is left out
  // here because it stores even while the flag is set.
  Click(palette_->Button2);
  Click(palette_->CheckBox1);
  MouseClick(palette_->sbColorN);  // no dialog either
  // Cleared before the checks, so that the window is back in its normal state whatever they find.
  w.Updating = false;
  EXPECT_TRUE(SameRecords(before, w));
  EXPECT_FALSE(Redrawn(w));
  EXPECT_TRUE(ui_.Calls.empty());
}

TEST_F(EditingPaletteTest, DateHandlersDoNothingWhileTheWindowIsBeingFilled) {
  TMDIChild& w = NewDate();
  Records before = Snapshot(w);
  Mark(w);
  w.Updating = true;
  TypeInto(palette_->Edit5, "x");
  TypeInto(palette_->Edit8, "x");
  TypeInto(palette_->Edit10, "x");
  DragTo(palette_->TrackBar2, 10);
  // This handler would write PositionU along with its own field, so a missing check would spoil
  // two values at once.
  DragTo(palette_->TrackBar5, 10);  // shared with other fields of its group
  DragTo(palette_->TrackBar8, 3);
  ClickItem(palette_->RadioGroup5, 0);
  ClickItem(palette_->RadioGroup6, 0);
  ClickItem(palette_->RadioGroup8, 0);
  ClickItem(palette_->RadioGroup10, 0);
  MouseClick(palette_->SpeedButton1);
  Spin(palette_->UpDown1, true);
  // The step buttons of two different date fonts, each with its own working font and record
  // fields.
  Click(palette_->Button5);
  Click(palette_->Button18);
  Click(palette_->CheckBoxNZ);
  MouseClick(palette_->sbColorD);  // no dialog either
  w.Updating = false;
  EXPECT_TRUE(SameRecords(before, w));
  EXPECT_FALSE(Redrawn(w));
  EXPECT_TRUE(ui_.Calls.empty());
}

}  // namespace
