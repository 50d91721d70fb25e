// The exchange with the companion program: its registry values, the five imports and the
// three registrations, driven through the main window with the real forms.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BitmapSave.h"
#include "ChildWin.h"
#include "CompanionValues.h"
#include "FileNames.h"
#include "ImgKit.h"
#include "Main.h"
#include "bitmap_fixture.h"
#include "scripted_dialogs.h"
#include "test_files.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Has no leading backslash, as the Windows API wants it. The cl::Registry calls below put one in
// front, which makes the path start at the root key.
const char* const kKey = "Software\\Pyk\\Kirune";
// Caption of the messages that the commands show. Registry values of a wrong type are reported
// under kTitle instead.
const char* const kMgr = "霧音印影MGR";
const char* const kTitle = "霧音印影ﾏﾈｰｼﾞｬｰ";

// An empty sub stands for the companion key itself, where SetupRoot and the bitmap values are;
// "NameStamp" gives Software\Pyk\Kirune\NameStamp.
std::string KeyPath(const std::string& sub) { return sub.empty() ? kKey : std::string(kKey) + "\\" + sub; }

// A raw value of any type, straight through the API.
void SetRaw(const std::string& sub, const std::string& name, DWORD type, const void* data, DWORD size) {
  HKEY key;
  // RegCreateKeyExA opens the key or creates it with its missing parents, so a value can be set
  // under a subkey that was just removed.
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(sub).c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
  ::RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(key);
}
// The size counts the closing NUL, which belongs to the data of a REG_SZ value: "117" is stored as
// 4 bytes.
void Set(const std::string& sub, const std::string& name, const std::string& value) {
  SetRaw(sub, name, REG_SZ, value.c_str(), DWORD(value.size() + 1));
}
// Plants a value of a type that the string reads refuse, which is how the import errors are
// provoked.
void SetDword(const std::string& sub, const std::string& name, DWORD value) {
  SetRaw(sub, name, REG_DWORD, &value, sizeof value);
}
void Remove(const std::string& sub, const std::string& name) {
  HKEY key;
  // A missing key is as good as a missing value here, so it is passed over without a failure.
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(sub).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  ::RegDeleteValueA(key, name.c_str());
  ::RegCloseKey(key);
}
void RemoveSubkey(const std::string& sub) {
  cl::Registry reg(HKEY_CURRENT_USER);
  reg.DeleteKey("\\" + KeyPath(sub));
}
bool SubkeyExists(const std::string& sub) {
  cl::Registry reg(HKEY_CURRENT_USER);
  return reg.KeyExists("\\" + KeyPath(sub));
}
// Registry names ignore case, and so does this order. Expected and read lists both go through it
// before they are compared.
Values Sorted(Values v) {
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return lstrcmpiA(a.first.c_str(), b.first.c_str()) < 0; });
  return v;
}
// Every value of a key, by name (the order the registry lists them in is its own).
Values All(const std::string& sub) {
  Values out;
  cl::Registry reg(HKEY_CURRENT_USER);
  // The false keeps the look from creating the key. A missing key therefore gives an empty list,
  // the same as a key without values.
  if (!reg.OpenKey("\\" + KeyPath(sub), false)) return out;
  // ReadString throws for a value that is no string, so this is for keys that hold strings alone.
  for (const std::string& name : reg.GetValueNames()) out.emplace_back(name, reg.ReadString(name));
  return Sorted(out);
}
std::string Get(const std::string& sub, const std::string& name) {
  cl::Registry reg(HKEY_CURRENT_USER);
  // The marker keeps a missing value apart from one that holds the empty text.
  if (!reg.OpenKey("\\" + KeyPath(sub), false) || !reg.ValueExists(name)) return "<none>";
  return reg.ReadString(name);
}
void SetAll(const std::string& sub, const Values& values) {
  for (const auto& v : values) Set(sub, v.first, v.second);
}

std::string ReadAll(const std::string& path) {
  // Binary mode keeps line ends and 0x1A bytes as they are. A file that cannot be opened reads as
  // the empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
// True for folders too, so the checks that expect a file to be absent would also notice a folder.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The text shown for a value that is not a string, with the value's name in it.
std::string InvalidType(const char* name) { return std::string("Invalid data type for '") + name + "'"; }

// The main window shown with the companion folder in a fresh folder, the seal subkeys and the
// bitmap values gone.
class Companion : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[MAX_PATH];
    ::GetTempPathA(MAX_PATH, base);
    // GetTempPathA returns a path that ends in a backslash, so the name is simply appended.
    folder_ = std::string(base) + "companion_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Clean();
    ASSERT_TRUE(::CreateDirectoryA(folder_.c_str(), nullptr));
    // The registry outlives a test, so seals left from an earlier one would otherwise turn up in
    // the imports.
    RemoveSubkey("NameStamp");
    RemoveSubkey("DateStamp");
    Remove("", "Bitmap1");
    Remove("", "Bitmap1Resolution");
    // Set before the forms are created and shown, because the main window looks for the companion
    // folder on its own; the assert on KiruneFound below proves that it found it.
    Set("", "SetupRoot", folder_);
    app_ = std::make_unique<cl::Application>();
    CreateManagerForms(*app_);
    MainForm->Show();
    app_->ProcessMessages();
    ASSERT_TRUE(MainForm->KiruneFound);
    // The count of live images before the test does anything, so later checks can tell the images
    // of the test from earlier ones.
    live_ = ImageKitLiveImages();
  }
  void TearDown() override {
    // The forms go while the application still exists, then the global form pointers are cleared,
    // and the application comes last.
    app_->DestroyForms();
    ForgetManagerForms();
    app_.reset();
    // Checked after the forms are gone, so a scripted dialog that was not shown during the whole
    // test fails it.
    ui_.Verify();
    RemoveSubkey("NameStamp");
    RemoveSubkey("DateStamp");
    Remove("", "Bitmap1");
    Remove("", "Bitmap1Resolution");
    // Also brings the companion key back after a test that has deleted it. The folder of the test
    // is removed next, so the value must not go on pointing there.
    Set("", "SetupRoot", "C:\\kirune");
    Clean();
  }
  void Clean() { test_files::RemoveFolder(folder_); }
  std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
  void Click(cl::MenuItem& item) {
    item.Click();
    // Lets the posted messages run, so that windows opened or closed by the command have settled
    // before the checks.
    app_->ProcessMessages();
  }
  TMDIChild* Active() const { return MainForm->ActiveSealWindow(); }
  int Windows() const { return MainForm->MDIChildCount(); }
  TMDIChild& NewName() {
    Click(MainForm->mNewName);
    // A new seal window becomes the active one, so it can be fetched through Active.
    return *Active();
  }
  TMDIChild& NewDate() {
    Click(MainForm->mNewDate);
    return *Active();
  }
  // A 24-bit BMP of w × h pixels.
  std::string Bmp(const std::string& name, int w, int h) {
    // The colour of a pixel depends on its column and row, so the image is not one flat surface.
    bitmap_test::DibSpec layout;
    layout.width = w;
    layout.height = h;
    const std::string path = Path(name);
    EXPECT_TRUE(bitmap_test::WriteBmp(path, bitmap_test::MakeDib(layout, [](int x, int y) {
      return std::uint32_t(x * 7 + y * 0x10000);
    })));
    return path;
  }
  // A bitmap seal window opened from a w × h BMP.
  TMDIChild& OpenBitmap(int w, int h, const std::string& name = "scan.bmp") {
    const std::string path = Bmp(name, w, h);
    // Takes two steps like an open from the menu: the frame creates an empty window under the path
    // as its caption, then the window loads the file.
    TMDIChild& child = MainForm->CreateMDIChild(path);
    EXPECT_TRUE(child.LoadFromFile(path));
    app_->ProcessMessages();
    return child;
  }
  // The name prompt: checks its form, types the name and closes with result.
  void ExpectPrompt(const std::string& proposed, const std::string& typed, int result = cl::mrOk) {
    // The callback runs later, when the prompt opens, so it captures by value; the arguments of
    // ExpectPrompt are gone by then.
    ui_.ExpectModal([=](cl::Form& form) {
      auto* prompt = dynamic_cast<TBmpSaveForm*>(&form);
      EXPECT_NE(nullptr, prompt);
      // Closes a form of another kind with Cancel, so that the modal loop ends and the test can
      // report the failure.
      if (!prompt) return int(cl::mrCancel);
      EXPECT_EQ("霧音印鑑", form.Caption());
      EXPECT_EQ(proposed, prompt->Edit.Text());
      prompt->Edit.SetText(typed);
      return result;
    });
  }

  // Declared before the application and therefore destroyed after it, so dialogs can be answered
  // for as long as forms exist.
  cl::ScriptedDialogs ui_;
  std::unique_ptr<cl::Application> app_;
  std::string folder_;
  // Set in SetUp and compared at the end of the registration test to find images that were not
  // freed.
  int live_ = 0;
};

// ---- value kinds ----

TEST(CompanionValues, NumbersReadLikeTheCompanionWritesAndTolerateNoise) {
  // White space may lead, then a sign, then digits up to the first other character: "117abc" is
  // 117 and "1.5" is 1. "- 3" is 0, as the digits must follow the sign directly. Values beyond 32
  // bits stop at the nearer limit.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"117", 117},         {" 117", 117},          {"\t\r\n 5", 5},        {"-3", -3},
      {"+8", 8},            {"117abc", 117},        {"abc", 0},             {"", 0},
      {"- 3", 0},           {"16711680", 16711680}, {"0", 0},               {"007", 7},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN}, {"1.5", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, KiruneNumber(c.first)) << "'" << c.first << "'";
}

TEST(CompanionValues, BitmapNamesKeepOnlyTheLastComponentWithBmp) {
  // The folder part is dropped, then the last extension, then ".bmp" is added. "a.b.c" gives
  // "a.b.bmp", and ".." loses its last dot and becomes "." + ".bmp" = "..bmp". The empty text
  // leaves the bare ".bmp".
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "abc.bmp"},           {"abc.jpg", "abc.bmp"},       {"D:\\x\\y.jpg", "y.bmp"},
      {"", ".bmp"},                 {"a.b.c", "a.b.bmp"},          {"abc.", "abc.bmp"},
      {"..\\..\\evil", "evil.bmp"}, {"a/../../evil.png", "evil.bmp"}, {"C:evil", "evil.bmp"},
      {"ソフト", "ソフト.bmp"},     {"表\\示", "示.bmp"},           {"..", "..bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, BitmapSealFileName(c.first)) << c.first;
  // "ソ" and "表" end in the byte of "\": no separator inside a double-byte character.
  EXPECT_EQ("ソ表", BareFileName("C:\\k\\ソ表.bmp"));
  // Without a dot or separator the name comes back unchanged. FileNameOf differs in that it keeps
  // the extension.
  EXPECT_EQ("新規ビットマップ印", BareFileName("新規ビットマップ印"));
  EXPECT_EQ("KIRUNE.DAT", FileNameOf("C:\\a.b\\KIRUNE.DAT"));
}

// ---- registering name and date seals ----

TEST_F(Companion, NameSealWritesItsTwentyEightValuesInOrder) {
  TMDIChild& w = NewName();
  std::strcpy(w.NameStamp.Text1, "山");
  std::strcpy(w.NameStamp.Text2, "田");
  // An empty font name is written as "", while the empty texts beside it are written as "_".
  w.NameStamp.FontName[0] = '\0';
  w.NameStamp.FontStyle = cl::FontBold;
  w.NameStamp.TextSpace = -12;
  // Numbers are written in decimal, so 0xFF0000 becomes 16711680.
  w.NameStamp.StampColor = 0xFF0000;
  w.NameStamp.OffsetX = -120;
  w.NameStamp.OffsetY = 7;
  w.NameStamp.Resolution = 1;
  w.NameStampEx.UseNameEX = 1;
  std::strcpy(w.NameStampEx.ExText2, "様");
  // The extension has its own style. Italic alone gives ExFontStyleBold "0" and ExFontStyleItalic
  // "1".
  w.NameStampEx.ExFontStyle = cl::FontItalic;
  w.NameStampEx.ExTextSpace = 3;
  w.NameStampEx.ExOffsetX = -1;
  w.NameStampEx.ExOffsetY = 2;
  // Has to be scripted before the click, as the message box opens inside the command.
  ui_.ExpectMessage("認印を登録しました", kMgr, MB_OK, IDOK);
  Click(MainForm->mRegist);
  const Values expected = {
      {"Text1", "山"},         {"Text2", "田"},           {"Text3", "_"},          {"Text4", "_"},
      {"FontName", ""},        {"FontSize", "76"},        {"StampSize", "117"},    {"TextSpace", "-12"},
      {"StampColor", "16711680"}, {"LineWidth", "4"},     {"CircleParameter", "100"}, {"OffsetX", "-120"},
      {"OffsetY", "7"},        {"Resolution", "1"},       {"FontStyleBold", "1"},  {"FontStyleItalic", "0"},
      {"UseNameEX", "1"},      {"ExText1", "_"},          {"ExText2", "様"},       {"ExText3", "_"},
      {"ExText4", "_"},        {"ExFontName", "ＭＳ 明朝"}, {"ExFontSize", "76"},  {"ExTextSpace", "3"},
      {"ExOffsetX", "-1"},     {"ExOffsetY", "2"},        {"ExFontStyleBold", "0"}, {"ExFontStyleItalic", "1"},
  };
  // The order is checked on the list built in memory, since the registry lists names in an order
  // of its own.
  EXPECT_EQ(expected, NameStampValues(w.NameStamp, w.NameStampEx));
  // Compares the whole key, so a value written beyond the 28 would fail as well.
  EXPECT_EQ(Sorted(expected), All("NameStamp"));
}

TEST_F(Companion, DateSealWritesItsThirtyOneValuesInOrderWithTwinRingBeforeHeader) {
  TMDIChild& w = NewDate();
  w.DateStamp.FontStyleM = 0;
  // Two members in one set, so both flags of the lower text must come out as "1".
  w.DateStamp.FontStyleL = cl::FontBold | cl::FontItalic;
  w.DateStamp.SpaceM = -5;
  w.DateStamp.Years = 2;
  w.DateStamp.TwinRing = 3;
  std::strcpy(w.DateStampEx.Text4, "課");
  w.DateStampEx.U_T2Space = -20;
  w.DateStampEx.L_T2FontSize = 50;
  w.DateStampEx.L_T2Space = -10;
  w.DateStampEx.L_T3Space = 20;
  // Written as a flag: any value but zero goes out as "1", so the 7 is not kept.
  w.DateStampEx.DateNZ = 7;
  ui_.ExpectMessage("日付印を登録しました", kMgr, MB_OK, IDOK);
  Click(MainForm->mRegist);
  const Values expected = {
      {"Text1", "組織"},        {"Text2", "名字"},          {"FontNameU", "ＭＳ 明朝"}, {"FontNameM", "ＭＳ ゴシック"},
      {"FontNameL", "ＭＳ 明朝"}, {"FontSizeU", "46"},       {"FontSizeM", "36"},        {"FontSizeL", "48"},
      {"StampSize", "115"},     {"StampColor", "255"},      {"LineWidth", "4"},         {"SpaceM", "-5"},
      {"PositionU", "2"},       {"PositionL", "-2"},        {"Years", "2"},             {"TwinRing", "3"},
      {"Header", ""},           {"FontStyleUBold", "1"},    {"FontStyleUItalic", "0"},  {"FontStyleMBold", "0"},
      {"FontStyleMItalic", "0"}, {"FontStyleLBold", "1"},   {"FontStyleLItalic", "1"},  {"Text3", "_"},
      {"Text4", "課"},          {"U_T2Space", "-20"},       {"L_T2FontSize", "50"},     {"L_T2Space", "-10"},
      {"Text5", "_"},           {"L_T3Space", "20"},        {"DateNZ", "1"},
  };
  // TwinRing stands before Header in this list, whereas the import reads Header first, as the
  // table in DateFields shows.
  EXPECT_EQ(expected, DateStampValues(w.DateStamp, w.DateStampEx));
  EXPECT_EQ(Sorted(expected), All("DateStamp"));
}

TEST_F(Companion, AStyleSetWithAnotherMemberWritesNeitherFlag) {
  struct Case {
    // The set as a bit mask, in which bold is 1 and italic is 2.
    std::uint8_t set;
    // "keep" stands for a flag that must not be written at all.
    const char* bold;
    const char* italic;
  };
  // If the set holds anything besides bold and italic, neither flag is written, even though bold
  // is in it. The 8 is such a member without bold or italic.
  const Case cases[] = {{0, "0", "0"},
                        {cl::FontBold, "1", "0"},
                        {cl::FontItalic, "0", "1"},
                        {cl::FontBold | cl::FontItalic, "1", "1"},
                        {cl::FontBold | cl::FontUnderline, "keep", "keep"},
                        {8, "keep", "keep"}};
  TMDIChild& w = NewName();
  for (const Case& c : cases) {
    // Planted again for each case, so that an untouched value can be told from one that was
    // written.
    Set("NameStamp", "FontStyleBold", "keep");
    Set("NameStamp", "FontStyleItalic", "keep");
    w.NameStamp.FontStyle = c.set;
    ui_.ExpectMessageText("認印を登録しました", IDOK);
    Click(MainForm->mRegist);
    EXPECT_EQ(c.bold, Get("NameStamp", "FontStyleBold")) << int(c.set);
    EXPECT_EQ(c.italic, Get("NameStamp", "FontStyleItalic")) << int(c.set);
    // The two flags of FontStyle drop out of the list together: 28 - 2 = 26.
    EXPECT_EQ(std::string(c.bold) == "keep" ? 26u : 28u, NameStampValues(w.NameStamp, w.NameStampEx).size());
  }
  TMDIChild& d = NewDate();
  Set("DateStamp", "FontStyleMBold", "keep");
  // Just the middle style holds a foreign member. The upper style is still written, so the rule
  // works on one set at a time.
  d.DateStamp.FontStyleM = cl::FontItalic | cl::FontUnderline;
  ui_.ExpectMessageText("日付印を登録しました", IDOK);
  Click(MainForm->mRegist);
  EXPECT_EQ("keep", Get("DateStamp", "FontStyleMBold"));
  EXPECT_EQ("1", Get("DateStamp", "FontStyleUBold"));
}

TEST_F(Companion, RegisteredSealsComeBackAsTheSameRecords) {
  // Registering writes a string, which also replaces the type, so the import below does not
  // stumble over the number value.
  SetDword("NameStamp", "StampSize", 5);  // registering replaces a value of another type
  TMDIChild& name = NewName();
  std::strcpy(name.NameStamp.Text3, "之");
  name.NameStamp.FontStyle = cl::FontBold;
  name.NameStampEx.ExFontStyle = 0;
  std::strcpy(name.NameStampEx.ExText1, "ＡＢ");
  name.NameStamp.OffsetY = -33;
  ui_.ExpectMessageText("認印を登録しました", IDOK);
  Click(MainForm->mRegist);
  EXPECT_EQ("117", Get("NameStamp", "StampSize"));
  Click(MainForm->mCurName);
  TMDIChild* back = Active();
  // The import opens a window of its own, so the records are compared between two windows and not
  // with themselves.
  ASSERT_NE(&name, back);
  EXPECT_EQ("新規認印", back->Caption());
  EXPECT_EQ(1, back->Kind);
  EXPECT_TRUE(back->FileName.empty());
  // Compares whole records and so also the bytes behind the closing NUL of the texts, which the
  // import must leave at zero.
  EXPECT_EQ(0, std::memcmp(&name.NameStamp, &back->NameStamp, sizeof(TNameStamp)));
  EXPECT_EQ(0, std::memcmp(&name.NameStampEx, &back->NameStampEx, sizeof(TNameStampEx)));
  EXPECT_EQ(cl::FontBold, back->NameStamp.FontStyle);
  EXPECT_EQ(0, back->NameStampEx.ExFontStyle);
  EXPECT_EQ(297, back->ClientWidth());  // drawn as a name seal

  TMDIChild& date = NewDate();
  date.DateStamp.FontStyleU = cl::FontBold;
  date.DateStamp.FontStyleM = 0;
  date.DateStamp.FontStyleL = cl::FontItalic;
  std::strcpy(date.DateStamp.Header, "受付");
  std::strcpy(date.DateStampEx.Text5, "係");
  // 1 survives the way there and back, since the value is written as "1" for anything but zero.
  date.DateStampEx.DateNZ = 1;
  ui_.ExpectMessageText("日付印を登録しました", IDOK);
  Click(MainForm->mRegist);
  Click(MainForm->mCurDate);
  TMDIChild* dateBack = Active();
  ASSERT_NE(&date, dateBack);
  EXPECT_EQ("新規日付印", dateBack->Caption());
  EXPECT_EQ(2, dateBack->Kind);
  EXPECT_EQ(0, std::memcmp(&date.DateStamp, &dateBack->DateStamp, sizeof(TDateStamp)));
  EXPECT_EQ(0, std::memcmp(&date.DateStampEx, &dateBack->DateStampEx, sizeof(TDateStampEx)));
  EXPECT_EQ(350, dateBack->ClientWidth());
  // The other kind's records of an imported window stay zero.
  TNameStamp zero{};
  // An import fills the records of its own kind and leaves the others as they were at creation.
  EXPECT_EQ(0, std::memcmp(&zero, &dateBack->NameStamp, sizeof zero));
}

TEST_F(Companion, ATextOfOneUnderscoreComesBackEmpty) {
  TMDIChild& w = NewName();
  // "_" is the mark for an empty text, so a text that consists of just this character cannot be
  // told from an empty one.
  std::strcpy(w.NameStamp.Text1, "_");
  ui_.ExpectMessageText("認印を登録しました", IDOK);
  Click(MainForm->mRegist);
  EXPECT_EQ("_", Get("NameStamp", "Text1"));
  Click(MainForm->mCurName);
  EXPECT_EQ("", FieldText(Active()->NameStamp.Text1));
}

// ---- importing the current name and date seals ----

TEST_F(Companion, NameImportDecodesEveryKind) {
  // "_" alone is the empty text, but "__" and " _" are texts of their own. The numbers cover
  // leading blanks, letters behind the digits, no digits at all and the empty string. Text4 is
  // left out and must read as empty.
  SetAll("NameStamp", {{"Text1", "_"},              {"Text2", "__"},           {"Text3", " _"},
                       {"FontName", "_"},           {"StampSize", " 117"},     {"OffsetX", "-3"},
                       {"OffsetY", "abc"},          {"TextSpace", ""},         {"LineWidth", "117abc"},
                       {"StampColor", "16711680"},  {"FontStyleBold", "1"},    {"FontStyleItalic", "0"},
                       {"ExFontStyleBold", "0"},    {"ExFontStyleItalic", "1"}, {"UseNameEX", "1"},
                       {"ExText4", "末"}});
  Click(MainForm->mCurName);
  ASSERT_EQ(1, Windows());
  const TMDIChild& w = *Active();
  EXPECT_EQ("", FieldText(w.NameStamp.Text1));
  EXPECT_EQ("__", FieldText(w.NameStamp.Text2));
  EXPECT_EQ(" _", FieldText(w.NameStamp.Text3));
  EXPECT_EQ("", FieldText(w.NameStamp.Text4));
  EXPECT_EQ("_", FieldText(w.NameStamp.FontName));  // a font name is no "_"-text
  EXPECT_EQ(117, w.NameStamp.StampSize);
  EXPECT_EQ(-3, w.NameStamp.OffsetX);
  EXPECT_EQ(0, w.NameStamp.OffsetY);
  EXPECT_EQ(0, w.NameStamp.TextSpace);
  EXPECT_EQ(117, w.NameStamp.LineWidth);
  EXPECT_EQ(0xFF0000, w.NameStamp.StampColor);
  // FontStyleItalic "0" adds nothing, so the set holds bold alone.
  EXPECT_EQ(cl::FontBold, w.NameStamp.FontStyle);
  EXPECT_EQ(cl::FontItalic, w.NameStampEx.ExFontStyle);
  EXPECT_EQ(1, w.NameStampEx.UseNameEX);
  EXPECT_EQ("末", FieldText(w.NameStampEx.ExText4));
}

TEST_F(Companion, OnlyAnExactOneIsASetFlag) {
  // A flag is compared as text with "1" and not read as a number: " 1" would be the number 1 and
  // is still no set flag.
  const std::pair<const char*, bool> cases[] = {{"1", true},   {"0", false},  {"", false},   {"1 ", false},
                                                {" 1", false}, {"yes", false}, {"11", false}, {"true", false}};
  for (const auto& c : cases) {
    Set("NameStamp", "FontStyleBold", c.first);
    Set("NameStamp", "FontStyleItalic", c.first);
    Click(MainForm->mCurName);
    // Both flags get the same text, so the set is either bold and italic together or empty.
    const std::uint8_t expected = c.second ? cl::FontBold | cl::FontItalic : 0;
    EXPECT_EQ(expected, Active()->NameStamp.FontStyle) << "'" << c.first << "'";
  }
}

TEST_F(Companion, LongValuesAreCutInsideTheirFields) {
  const std::string ascii25(25, 'a');
  // Text fields hold 20 bytes with the closing NUL. 18 letters and あ, which takes two bytes, need
  // 20 without it, so the character is dropped whole. The font name has 45 bytes for a field of
  // 40.
  SetAll("NameStamp", {{"Text1", ascii25},
                       {"Text2", std::string(18, 'b') + "あ"},  // the double-byte character is not split
                       {"Text3", "c"},
                       {"FontName", std::string(45, 'f')}});
  // Header keeps 7 of its 10 letters. In Text2 the 17 letters and 日 fill the 19 bytes exactly, so
  // 本 is cut off.
  SetAll("DateStamp", {{"Header", "ABCDEFGHIJ"}, {"Text2", std::string(17, 'x') + "日本"}, {"FontNameU", "u"}});
  Click(MainForm->mCurName);
  const TMDIChild& n = *Active();
  EXPECT_EQ(std::string(19, 'a'), FieldText(n.NameStamp.Text1));
  // The closing NUL sits in the last byte of the field.
  EXPECT_EQ('\0', n.NameStamp.Text1[19]);
  EXPECT_EQ(std::string(18, 'b'), FieldText(n.NameStamp.Text2));
  EXPECT_EQ("c", FieldText(n.NameStamp.Text3));  // the neighbours are untouched
  EXPECT_EQ(std::string(39, 'f'), FieldText(n.NameStamp.FontName));
  EXPECT_EQ(0, n.NameStamp.FontStyle);
  Click(MainForm->mCurDate);
  const TMDIChild& d = *Active();
  EXPECT_EQ("ABCDEFG", FieldText(d.DateStamp.Header));
  // A Header that ran over its field could spill into a number, so TwinRing is checked to be still
  // zero.
  EXPECT_EQ(0, d.DateStamp.TwinRing);
  EXPECT_EQ(std::string(17, 'x') + "日", FieldText(d.DateStamp.Text2));
  EXPECT_EQ("u", FieldText(d.DateStamp.FontNameU));
}

TEST_F(Companion, AMissingNameSubkeyIsCreatedAndGivesAnEmptySeal) {
  // SetUp removed the subkey; this makes sure that the one found after the import was created by
  // it.
  ASSERT_FALSE(SubkeyExists("NameStamp"));
  Click(MainForm->mCurName);  // no message expected
  EXPECT_TRUE(SubkeyExists("NameStamp"));
  // The name import writes no defaults, unlike the date import with its extension values.
  EXPECT_TRUE(All("NameStamp").empty());
  ASSERT_EQ(1, Windows());
  const TMDIChild& w = *Active();
  EXPECT_EQ("新規認印", w.Caption());
  EXPECT_EQ(1, w.Kind);
  TNameStamp zero{};
  TNameStampEx zeroEx{};
  EXPECT_EQ(0, std::memcmp(&zero, &w.NameStamp, sizeof zero));
  EXPECT_EQ(0, std::memcmp(&zeroEx, &w.NameStampEx, sizeof zeroEx));
}

TEST_F(Companion, DateImportWritesTheMissingExtensionDefaultsOnce) {
  // U_T2Space is there but empty, which counts as missing and is replaced by "0". DateNZ "2" and
  // Text4 "_" hold something and stay as they are.
  SetAll("DateStamp", {{"Text1", "部"}, {"DateNZ", "2"}, {"U_T2Space", ""}, {"Text4", "_"}});
  Click(MainForm->mCurDate);
  // Eight extension values plus Text1. The main values that are missing, such as Header, get no
  // default. Texts get "_" and numbers "0".
  const Values expected = {{"Text1", "部"}, {"DateNZ", "2"},      {"U_T2Space", "0"},    {"Text4", "_"},
                           {"Text3", "_"},  {"L_T2FontSize", "0"}, {"L_T2Space", "0"},  {"Text5", "_"},
                           {"L_T3Space", "0"}};
  EXPECT_EQ(Sorted(expected), All("DateStamp"));
  const TMDIChild& w = *Active();
  EXPECT_EQ("部", FieldText(w.DateStamp.Text1));
  EXPECT_EQ(2, w.DateStampEx.DateNZ);  // read as a number
  EXPECT_EQ("", FieldText(w.DateStampEx.Text3));
  EXPECT_EQ(0, w.DateStampEx.U_T2Space);
  // A second import finds every value and writes nothing.
  Set("DateStamp", "L_T3Space", "-4");
  Click(MainForm->mCurDate);
  Values again = expected;
  // L_T3Space is the last entry of the list before it is sorted, so back() reaches it.
  again.back().second = "-4";
  EXPECT_EQ(Sorted(again), All("DateStamp"));
  EXPECT_EQ(-4, Active()->DateStampEx.L_T3Space);
  // Two imports, two windows: an import does not reuse the window of the one before.
  EXPECT_EQ(2, Windows());
}

TEST_F(Companion, ANonStringValueStopsTheImportWithTheFieldsReadSoFar) {
  SetAll("NameStamp", {{"Text1", "山"}, {"FontSize", "50"}, {"TextSpace", "9"}});
  // StampSize is read after Text1 and FontSize and before TextSpace, so the first two must arrive
  // and the last must not.
  SetDword("NameStamp", "StampSize", 117);
  ui_.ExpectMessage(InvalidType("StampSize"), kTitle, MB_OK | MB_ICONSTOP, IDOK);
  Click(MainForm->mCurName);
  // The window stays open in spite of the error, with its caption and kind already set.
  ASSERT_EQ(1, Windows());
  const TMDIChild& n = *Active();
  EXPECT_EQ("新規認印", n.Caption());
  EXPECT_EQ(1, n.Kind);
  EXPECT_EQ("山", FieldText(n.NameStamp.Text1));
  EXPECT_EQ(50, n.NameStamp.FontSize);
  EXPECT_EQ(0, n.NameStamp.StampSize);
  EXPECT_EQ(0, n.NameStamp.TextSpace);  // after the failure nothing more is read
  EXPECT_NE(297, n.ClientWidth());      // and the seal is not drawn

  // A flag of the wrong type leaves its style set as it was.
  SetAll("DateStamp", {{"FontStyleUBold", "1"}, {"FontSizeU", "40"}});
  // The bold flag has been read as "1" when this one fails, but the set is stored after both
  // flags, so FontStyleU stays 0.
  SetDword("DateStamp", "FontStyleUItalic", 1);
  ui_.ExpectMessage(InvalidType("FontStyleUItalic"), kTitle, MB_OK | MB_ICONSTOP, IDOK);
  Click(MainForm->mCurDate);
  ASSERT_EQ(2, Windows());
  const TMDIChild& d = *Active();
  EXPECT_EQ(2, d.Kind);
  EXPECT_EQ(40, d.DateStamp.FontSizeU);
  EXPECT_EQ(0, d.DateStamp.FontStyleU);
  EXPECT_EQ("<none>", Get("DateStamp", "Text3"));  // no default written after the failure

  // An extension value of the wrong type is not empty text: no default overwrites it.
  RemoveSubkey("DateStamp");
  // Text3 is an extension value, for which a missing or empty string would be replaced by "_".
  SetDword("DateStamp", "Text3", 5);
  ui_.ExpectMessage(InvalidType("Text3"), kTitle, MB_OK | MB_ICONSTOP, IDOK);
  Click(MainForm->mCurDate);
  EXPECT_EQ(3, Windows());
  cl::Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("\\" + KeyPath("DateStamp"), false));
  // Reading it as a string still throws, so the number value is still in place.
  EXPECT_THROW(reg.ReadString("Text3"), cl::RegistryError);
  // Expandable strings count as strings, taken as stored.
  RemoveSubkey("DateStamp");
  const char expand[] = "%TEMP%";
  // sizeof counts the closing NUL. %TEMP% must arrive as these characters and not as a folder.
  SetRaw("DateStamp", "Header", REG_EXPAND_SZ, expand, sizeof expand);
  Click(MainForm->mCurDate);
  EXPECT_EQ("%TEMP%", FieldText(Active()->DateStamp.Header));
}

// One value of a subkey and the field that it fills, shown as text.
struct FieldOf {
  const char* name;
  char kind;  // 't' text, 'm' "_"-text, 'n' number, 'b'/'i' the Bold/Italic flag of a set
  // Turns the field into text, so that texts, numbers and flags go through one comparison.
  std::function<std::string(const TMDIChild&)> get;
};
// The macros build lambdas without captures, with rec as the record and f as its field. They are
// undefined again after the two tables.
#define TXT(rec, f) [](const TMDIChild& w) { return FieldText(w.rec.f); }
#define NUM(rec, f) [](const TMDIChild& w) { return std::to_string(w.rec.f); }
// Takes one bit of a style set, 1 for bold and 2 for italic, and shows it like the flag in the
// registry.
#define BIT(rec, f, bit) [](const TMDIChild& w) { return std::string((w.rec.f & (bit)) ? "1" : "0"); }

const std::vector<FieldOf>& NameFields() {
  // The order of the rows is the expected reading order. A Bold row must be followed directly by
  // its Italic row, since CheckReadingOrder counts on the next index.
  static const std::vector<FieldOf> fields = {
      {"Text1", 'm', TXT(NameStamp, Text1)},        {"Text2", 'm', TXT(NameStamp, Text2)},
      {"Text3", 'm', TXT(NameStamp, Text3)},        {"Text4", 'm', TXT(NameStamp, Text4)},
      {"FontName", 't', TXT(NameStamp, FontName)},  {"FontSize", 'n', NUM(NameStamp, FontSize)},
      {"StampSize", 'n', NUM(NameStamp, StampSize)}, {"TextSpace", 'n', NUM(NameStamp, TextSpace)},
      {"StampColor", 'n', NUM(NameStamp, StampColor)}, {"LineWidth", 'n', NUM(NameStamp, LineWidth)},
      {"CircleParameter", 'n', NUM(NameStamp, CircleParameter)}, {"OffsetX", 'n', NUM(NameStamp, OffsetX)},
      {"OffsetY", 'n', NUM(NameStamp, OffsetY)},    {"Resolution", 'n', NUM(NameStamp, Resolution)},
      {"FontStyleBold", 'b', BIT(NameStamp, FontStyle, 1)}, {"FontStyleItalic", 'i', BIT(NameStamp, FontStyle, 2)},
      {"UseNameEX", 'n', NUM(NameStampEx, UseNameEX)}, {"ExText1", 'm', TXT(NameStampEx, ExText1)},
      {"ExText2", 'm', TXT(NameStampEx, ExText2)},  {"ExText3", 'm', TXT(NameStampEx, ExText3)},
      {"ExText4", 'm', TXT(NameStampEx, ExText4)},  {"ExFontName", 't', TXT(NameStampEx, ExFontName)},
      {"ExFontSize", 'n', NUM(NameStampEx, ExFontSize)}, {"ExTextSpace", 'n', NUM(NameStampEx, ExTextSpace)},
      {"ExOffsetX", 'n', NUM(NameStampEx, ExOffsetX)}, {"ExOffsetY", 'n', NUM(NameStampEx, ExOffsetY)},
      {"ExFontStyleBold", 'b', BIT(NameStampEx, ExFontStyle, 1)},
      {"ExFontStyleItalic", 'i', BIT(NameStampEx, ExFontStyle, 2)},
  };
  return fields;
}

const std::vector<FieldOf>& DateFields() {
  // Header comes before TwinRing here, the reverse of the order in which the values are written.
  static const std::vector<FieldOf> fields = {
      {"Text1", 'm', TXT(DateStamp, Text1)},          {"Text2", 'm', TXT(DateStamp, Text2)},
      {"FontNameU", 't', TXT(DateStamp, FontNameU)},  {"FontNameM", 't', TXT(DateStamp, FontNameM)},
      {"FontNameL", 't', TXT(DateStamp, FontNameL)},  {"FontSizeU", 'n', NUM(DateStamp, FontSizeU)},
      {"FontSizeM", 'n', NUM(DateStamp, FontSizeM)},  {"FontSizeL", 'n', NUM(DateStamp, FontSizeL)},
      {"StampSize", 'n', NUM(DateStamp, StampSize)},  {"StampColor", 'n', NUM(DateStamp, StampColor)},
      {"LineWidth", 'n', NUM(DateStamp, LineWidth)},  {"SpaceM", 'n', NUM(DateStamp, SpaceM)},
      {"PositionU", 'n', NUM(DateStamp, PositionU)},  {"PositionL", 'n', NUM(DateStamp, PositionL)},
      {"Years", 'n', NUM(DateStamp, Years)},          {"Header", 't', TXT(DateStamp, Header)},
      {"TwinRing", 'n', NUM(DateStamp, TwinRing)},
      {"FontStyleUBold", 'b', BIT(DateStamp, FontStyleU, 1)}, {"FontStyleUItalic", 'i', BIT(DateStamp, FontStyleU, 2)},
      {"FontStyleMBold", 'b', BIT(DateStamp, FontStyleM, 1)}, {"FontStyleMItalic", 'i', BIT(DateStamp, FontStyleM, 2)},
      {"FontStyleLBold", 'b', BIT(DateStamp, FontStyleL, 1)}, {"FontStyleLItalic", 'i', BIT(DateStamp, FontStyleL, 2)},
      {"Text3", 'm', TXT(DateStampEx, Text3)},        {"Text4", 'm', TXT(DateStampEx, Text4)},
      {"U_T2Space", 'n', NUM(DateStampEx, U_T2Space)}, {"L_T2FontSize", 'n', NUM(DateStampEx, L_T2FontSize)},
      {"L_T2Space", 'n', NUM(DateStampEx, L_T2Space)}, {"Text5", 'm', TXT(DateStampEx, Text5)},
      {"L_T3Space", 'n', NUM(DateStampEx, L_T3Space)}, {"DateNZ", 'n', NUM(DateStampEx, DateNZ)},
  };
  return fields;
}
#undef TXT
#undef NUM
#undef BIT

// Reads the subkey once for every value made a number value, and once with none: every value
// before the broken one is in its field, none after it, so the reading order is the table's.
void CheckReadingOrder(const char* sub, const std::vector<FieldOf>& fields, cl::ScriptedDialogs& ui,
                       const std::function<void()>& click, const std::function<TMDIChild*()>& active) {
  const size_t n = fields.size();
  // Runs up to and including n, where no value is broken. That makes 29 imports for the 28 name
  // values and 32 for the 31 date values.
  for (size_t broken = 0; broken <= n; ++broken) {
    RemoveSubkey(sub);
    for (size_t i = 0; i < n; ++i) {
      const FieldOf& f = fields[i];
      // Texts and numbers carry their position, so a value that lands in another field is noticed:
      // FontSize, at index 5 of the name table, gets "6". Flags have just "1", because other texts
      // read as not set.
      const std::string text = f.kind == 'b' || f.kind == 'i' ? "1" : f.kind == 'n' ? std::to_string(i + 1)
                                                                                 : "v" + std::to_string(i + 1);
      if (i == broken)
        SetDword(sub, f.name, DWORD(i + 1));
      else
        Set(sub, f.name, text);
    }
    // The error box names the value on which the import stopped, so a wrong order shows here
    // first. The last pass expects no message.
    if (broken < n)
      ui.ExpectMessage(InvalidType(fields[broken].name), kTitle, MB_OK | MB_ICONSTOP, IDOK);
    click();
    TMDIChild* w = active();
    ASSERT_NE(nullptr, w);
    for (size_t i = 0; i < n; ++i) {
      const FieldOf& f = fields[i];
      // A set is stored once both its flags are read.
      const size_t last = f.kind == 'b' ? i + 1 : i;
      const bool read = last < broken;
      std::string expected;
      if (f.kind == 'b' || f.kind == 'i')
        expected = read ? "1" : "0";
      else if (f.kind == 'n')
        expected = read ? std::to_string(i + 1) : "0";
      else
        expected = read ? "v" + std::to_string(i + 1) : "";
      EXPECT_EQ(expected, f.get(*w)) << sub << " broken at " << broken << ": " << f.name;
    }
    // Closed after each pass; the message loop of the next click, or the one after the last pass,
    // finishes the closing.
    w->Close();
  }
}

TEST_F(Companion, ValuesAreReadInTheCompanionsOrder) {
  // Runs both kinds through one check, with the click and the active window passed in because the
  // helper is outside the fixture.
  CheckReadingOrder("NameStamp", NameFields(), ui_, [&] { Click(MainForm->mCurName); }, [&] { return Active(); });
  CheckReadingOrder("DateStamp", DateFields(), ui_, [&] { Click(MainForm->mCurDate); }, [&] { return Active(); });
  app_->ProcessMessages();
  EXPECT_EQ(0, Windows());
}

TEST(CompanionKey, EachValueKindWritesAndReadsBack) {
  cl::Registry reg(HKEY_CURRENT_USER);
  // A subkey of its own, so the real seal values are not touched; it is removed at the end.
  ASSERT_TRUE(OpenKiruneKey(reg, true, "Probe"));
  WriteKiruneText(reg, "t", "");
  WriteKiruneMarkedText(reg, "m", "");
  WriteKiruneMarkedText(reg, "m2", "字");
  // The smallest int is written as a difference, because 2147483648 does not fit an int before the
  // minus is applied.
  WriteKiruneNumber(reg, "n", -2147483647 - 1);
  WriteKiruneFlag(reg, "f", true);
  WriteKiruneStyle(reg, "b", "i", cl::FontItalic);
  // Underline is neither bold nor italic, so b2 and i2 must not be created.
  WriteKiruneStyle(reg, "b2", "i2", cl::FontBold | cl::FontUnderline);
  EXPECT_EQ("", reg.ReadString("t"));
  EXPECT_TRUE(reg.ValueExists("t"));
  EXPECT_EQ("_", reg.ReadString("m"));
  // The mark is taken off again on reading, so the caller sees the empty text that was written.
  EXPECT_EQ("", ReadKiruneMarkedText(reg, "m"));
  EXPECT_EQ("字", ReadKiruneMarkedText(reg, "m2"));
  EXPECT_EQ("-2147483648", reg.ReadString("n"));
  EXPECT_EQ(INT32_MIN, ReadKiruneNumber(reg, "n"));
  EXPECT_EQ("1", reg.ReadString("f"));
  EXPECT_TRUE(ReadKiruneFlag(reg, "f"));
  // Missing values read as not set and as 0 and do not throw, unlike values of a wrong type.
  EXPECT_FALSE(ReadKiruneFlag(reg, "missing"));
  EXPECT_EQ(0, ReadKiruneNumber(reg, "missing"));
  EXPECT_EQ(cl::FontItalic, ReadKiruneStyle(reg, "b", "i"));
  EXPECT_FALSE(reg.ValueExists("b2"));
  EXPECT_FALSE(reg.ValueExists("i2"));
  // The subkey is closed before it is deleted; the leading backslash makes the path start at the
  // root again.
  reg.CloseKey();
  reg.DeleteKey("\\" + KeyPath("Probe"));
}

TEST(CompanionKey, OpensOneComponentAtATimeAndNeverFallsBack) {
  cl::Registry reg(HKEY_CURRENT_USER);
  reg.DeleteKey("\\" + KeyPath("Probe"));
  // The companion key may exist while the subkey does not. The open must fail then and not stop at
  // the parent, or values would be read from the wrong key.
  EXPECT_FALSE(OpenKiruneKey(reg, false, "Probe"));
  EXPECT_EQ(nullptr, reg.CurrentKey());  // not left on the companion key
  // The same failure as an exception, for callers that cannot go on without the key.
  EXPECT_THROW(RequireKiruneKey(reg, false, "Probe"), cl::RegistryError);
  EXPECT_TRUE(OpenKiruneKey(reg, true, "Probe"));
  EXPECT_EQ(KeyPath("Probe"), reg.CurrentPath());
  reg.CloseKey();
  EXPECT_TRUE(OpenKiruneKey(reg, false));
  EXPECT_EQ(kKey, reg.CurrentPath());
  // Without a leading backslash the name is relative to the key that is open, which is the
  // companion key at this point.
  reg.DeleteKey("Probe");
}

// ---- importing the current bitmap seal ----

TEST_F(Companion, BitmapImportOpensTheCompanionsFile) {
  Bmp("seal.bmp", 120, 120);
  // Just the file name is registered; the folder comes from SetupRoot.
  Set("", "Bitmap1", "seal.bmp");
  Click(MainForm->mCurBitmap);
  ASSERT_EQ(1, Windows());
  TMDIChild& w = *Active();
  EXPECT_EQ("新規ビットマップ印", w.Caption());
  EXPECT_EQ(3, w.Kind);
  // The window keeps the full path as its file name, and the proposal in the prompt below is its
  // bare name without ".bmp".
  EXPECT_EQ(Path("seal.bmp"), w.FileName);
  EXPECT_EQ(120, w.ImageInfo.Width);
  EXPECT_TRUE(MainForm->CopyItem.Enabled());
  EXPECT_FALSE(MainForm->mReplica.Enabled());
  // Registering it again proposes the companion's name.
  ExpectPrompt("seal", "seal");
  // "seal" leads back to the file that was just opened, so the overwrite question appears. Cancel
  // ends the command without writing.
  ui_.ExpectMessage("同一名のﾌｧｲﾙが存在します。上書しますか？", "霧音印鑑", MB_OKCANCEL, IDCANCEL);
  Click(MainForm->mRegist);
}

TEST_F(Companion, BitmapImportWithoutARegisteredFileSaysSo) {
  ::CreateDirectoryA(Path("dir.bmp").c_str(), nullptr);
  // "0" and "missing.bmp" are names without a file, the empty text leads to the folder itself, and
  // dir.bmp exists but is a folder.
  const char* const values[] = {"0", "missing.bmp", "", "dir.bmp"};
  for (const char* value : values) {
    Set("", "Bitmap1", value);
    ui_.ExpectMessage("ビットマップ印は登録されていません", kMgr, MB_OK, IDOK);
    Click(MainForm->mCurBitmap);
    EXPECT_EQ(0, Windows()) << value;
  }
  Remove("", "Bitmap1");  // missing: the empty text, so the folder itself
  ui_.ExpectMessage("ビットマップ印は登録されていません", kMgr, MB_OK, IDOK);
  Click(MainForm->mCurBitmap);
  // A path beyond its 1023 bytes is refused the same way.
  Set("", "Bitmap1", std::string(1100, 'x') + ".bmp");
  ui_.ExpectMessage("ビットマップ印は登録されていません", kMgr, MB_OK, IDOK);
  Click(MainForm->mCurBitmap);
  EXPECT_EQ(0, Windows());
}

TEST_F(Companion, BitmapImportReadsNothingOutsideTheCompanionFolder) {
  // A real image beside the folder and one in a sub-folder: neither is the companion's seal.
  const std::string beside = folder_ + "_beside.bmp";
  Bmp("inside.bmp", 120, 120);
  ASSERT_TRUE(::CopyFileA(Path("inside.bmp").c_str(), beside.c_str(), FALSE));
  // Leads from the companion folder one level up to the image just copied, which exists and could
  // be loaded.
  const std::string besideName = "..\\" + FileNameOf(beside);
  // Ways out through "..", also behind a folder or a file name, then an absolute path, then two
  // names that Windows reserves for devices.
  const std::string values[] = {besideName, "sub\\..\\" + besideName, beside, "CON", "NUL.bmp",
                                "inside.bmp\\..\\" + besideName};
  for (const std::string& value : values) {
    Set("", "Bitmap1", value);
    ui_.ExpectMessage("ビットマップ印は登録されていません", kMgr, MB_OK, IDOK);
    Click(MainForm->mCurBitmap);
    // Stays at zero through the loop, so no window is opened, not even one that is closed again
    // later.
    EXPECT_EQ(0, Windows()) << value;
  }
  ::DeleteFileA(beside.c_str());
  // The confinement keeps what is there: the registered name itself opens.
  Set("", "Bitmap1", "inside.bmp");
  Click(MainForm->mCurBitmap);
  EXPECT_EQ(1, Windows());
}

TEST_F(Companion, BitmapImportOfAnUnreadableFileClosesTheWindow) {
  WriteAll(Path("bad.bmp"), "not an image");
  Set("", "Bitmap1", "bad.bmp");
  // This message comes from the seal window's own load, hence its other caption. The window has
  // been opened by then and must be closed again.
  ui_.ExpectMessage("ﾌｧｲﾙ読込時にｴﾗｰが発生しました", "霧音印影ＭＧＲ", MB_OK, IDOK);
  Click(MainForm->mCurBitmap);
  EXPECT_EQ(0, Windows());
}

TEST_F(Companion, BitmapImportFailsSilentlyWithoutTheKeyAndShowsAWrongType) {
  // A wrong type is shown as an error, in contrast to the missing key further down.
  SetDword("", "Bitmap1", 0);
  ui_.ExpectMessage(InvalidType("Bitmap1"), kTitle, MB_OK | MB_ICONSTOP, IDOK);
  Click(MainForm->mCurBitmap);
  EXPECT_EQ(0, Windows());
  Remove("", "Bitmap1");
  cl::Registry reg(HKEY_CURRENT_USER);
  // Takes away the parent with everything below it, SetupRoot included. TearDown writes SetupRoot
  // again and so restores the key.
  ASSERT_TRUE(reg.DeleteKey("\\Software\\Pyk"));
  Click(MainForm->mCurBitmap);  // nothing shown
  EXPECT_EQ(0, Windows());
  EXPECT_FALSE(reg.KeyExists("\\Software\\Pyk"));  // and nothing created
}

// ---- registering a bitmap seal ----

TEST_F(Companion, BitmapSealsMustBeSquaresOfOneHundredToFourHundredFifty) {
  struct Case {
    int w, h;
    bool accepted;
  };
  // Both limits belong to the accepted range: 100 and 450 pass, 99 and 451 do not. 300 x 299 is
  // within the limits but not square.
  const Case cases[] = {{100, 100, true}, {450, 450, true}, {99, 99, false}, {451, 451, false}, {300, 299, false}};
  for (const Case& c : cases) {
    const std::string name = "s" + std::to_string(c.w) + "x" + std::to_string(c.h);
    TMDIChild& w = OpenBitmap(c.w, c.h, name + ".bmp");
    if (c.accepted) {
      // The proposal is the bare name of the opened file. The typed name differs from it, so the
      // file checked below can only come from registering.
      ExpectPrompt(name, "reg" + name);
      ui_.ExpectMessage("ビットマップ印を登録完了しました", kMgr, MB_OK, IDOK);
    } else {
      // The refusal comes before the prompt, so no prompt is scripted for this case.
      ui_.ExpectMessage("事前に印鑑用の切取りが必要です", kMgr, MB_OK, IDOK);
    }
    Click(MainForm->mRegist);
    EXPECT_EQ(c.accepted, Exists(Path("reg" + name + ".bmp"))) << name;
    // A refused seal must leave the registry value missing, not empty.
    EXPECT_EQ(c.accepted ? "reg" + name + ".bmp" : "<none>", Get("", "Bitmap1")) << name;
    w.Close();
    app_->ProcessMessages();
    // The next case starts without a name, or a refusal would find the one from this pass.
    Remove("", "Bitmap1");
  }
}

TEST_F(Companion, BitmapRegistrationWritesTheScaleTheNameAndTheImage) {
  TMDIChild& w = OpenBitmap(200, 200);
  struct Case {
    int resolution;
    const char* written;
  };
  // A BmpResolution of 0 writes 26000 and 1 writes 15294. For any other value, here 2, nothing is
  // written and the earlier text stays.
  const Case cases[] = {{0, "26000"}, {1, "15294"}, {2, "earlier"}};
  for (const Case& c : cases) {
    // Planted for each case, so that the untouched value can be recognised.
    Set("", "Bitmap1Resolution", "earlier");
    Remove("", "Bitmap1");
    w.BmpResolution = c.resolution;
    const std::string name = "seal" + std::to_string(c.resolution);
    ExpectPrompt("scan", name);
    ui_.ExpectMessage("ビットマップ印を登録完了しました", kMgr, MB_OK, IDOK);
    Click(MainForm->mRegist);
    EXPECT_EQ(c.written, Get("", "Bitmap1Resolution"));
    EXPECT_EQ(name + ".bmp", Get("", "Bitmap1"));
    // Loads the saved file again with the image kit, so the check covers the content and not just
    // the existence of a file.
    HGLOBAL saved = ImgKitFileLoad(Path(name + ".bmp").c_str(), "", "");
    ASSERT_NE(nullptr, saved);
    TImageInfo info{};
    ImgKitImageInfo(saved, &info);
    EXPECT_EQ(200, info.Width);
    EXPECT_EQ(200, info.Height);
    // The loaded copy belongs to the test. Without this call the count of live images below would
    // be too high.
    ImgKitMemFree(saved);
  }
  EXPECT_EQ(live_ + 1, ImageKitLiveImages());  // the window's own image only
}

TEST_F(Companion, TypedNamesStayInsideTheCompanionFolder) {
  TMDIChild& w = OpenBitmap(150, 150);
  (void)w;
  // The folder part of the typed text is dropped, wherever it leads: "D:\\elsewhere\\y.jpg" ends
  // up as y.bmp in the companion folder. An empty name is accepted and gives ".bmp".
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "abc.bmp"}, {"D:\\elsewhere\\y.jpg", "y.bmp"}, {"", ".bmp"}, {"..\\..\\up", "up.bmp"},
      {"a/../../evil", "evil.bmp"}};
  for (const auto& c : cases) {
    ExpectPrompt("scan", c.first);
    ui_.ExpectMessage("ビットマップ印を登録完了しました", kMgr, MB_OK, IDOK);
    Click(MainForm->mRegist);
    EXPECT_EQ(c.second, Get("", "Bitmap1")) << c.first;
    EXPECT_TRUE(Exists(Path(c.second))) << c.first;
  }
  // A device name is no file in the folder: refused before anything is written.
  Remove("", "Bitmap1");
  ExpectPrompt("scan", "CON");
  ui_.ExpectMessage("ファイル保存に失敗しました", kMgr, MB_OK, IDOK);
  Click(MainForm->mRegist);
  EXPECT_EQ("<none>", Get("", "Bitmap1"));
}

TEST_F(Companion, CancelOrAnExistingFileLeaveEverythingAsItWas) {
  OpenBitmap(128, 128);
  Set("", "Bitmap1", "old.bmp");
  Set("", "Bitmap1Resolution", "15294");
  // Cancel in the prompt: nothing written, but the key path exists.
  ExpectPrompt("scan", "new", cl::mrCancel);
  Click(MainForm->mRegist);
  EXPECT_FALSE(Exists(Path("new.bmp")));
  EXPECT_EQ("old.bmp", Get("", "Bitmap1"));
  // An existing file: Cancel keeps it and the values.
  WriteAll(Path("taken.bmp"), "keep me");
  ExpectPrompt("scan", "taken");
  ui_.ExpectMessage("同一名のﾌｧｲﾙが存在します。上書しますか？", "霧音印鑑", MB_OKCANCEL, IDCANCEL);
  Click(MainForm->mRegist);
  EXPECT_EQ("keep me", ReadAll(Path("taken.bmp")));
  EXPECT_EQ("old.bmp", Get("", "Bitmap1"));
  EXPECT_EQ("15294", Get("", "Bitmap1Resolution"));
  // OK replaces it.
  ExpectPrompt("scan", "taken.jpg");
  ui_.ExpectMessage("同一名のﾌｧｲﾙが存在します。上書しますか？", "霧音印鑑", MB_OKCANCEL, IDOK)
      .ExpectMessage("ビットマップ印を登録完了しました", kMgr, MB_OK, IDOK);
  Click(MainForm->mRegist);
  // "BM" is the signature at the start of a BMP file, so the old text is gone and an image is in
  // its place.
  EXPECT_EQ("BM", ReadAll(Path("taken.bmp")).substr(0, 2));
  EXPECT_EQ("taken.bmp", Get("", "Bitmap1"));
  // The window has a BmpResolution of 0 from its creation, which gives 26000 in place of the old
  // 15294.
  EXPECT_EQ("26000", Get("", "Bitmap1Resolution"));
}

TEST_F(Companion, AFailedImageWriteChangesNoValue) {
  OpenBitmap(100, 100);
  Set("", "Bitmap1", "old.bmp");
  Set("", "Bitmap1Resolution", "15294");
  ::CreateDirectoryA(Path("folder.bmp").c_str(), nullptr);  // a name the kit cannot write
  ExpectPrompt("scan", "folder");
  ui_.ExpectMessageText("同一名のﾌｧｲﾙが存在します。上書しますか？", IDOK)
      .ExpectMessage("ファイル保存に失敗しました", kMgr, MB_OK, IDOK);
  Click(MainForm->mRegist);
  // The old name and scale are still there, so the values are not touched until the image has been
  // written.
  EXPECT_EQ("old.bmp", Get("", "Bitmap1"));
  EXPECT_EQ("15294", Get("", "Bitmap1Resolution"));
}

TEST_F(Companion, BitmapRegistrationNeedsTheCompanionAndABitmapSeal) {
  TMDIChild& b = OpenBitmap(100, 100);
  // Called directly on the window, because this checks the window's own condition and not the one
  // of the menu.
  MainForm->KiruneFound = false;
  b.RegisterBitmapStamp();  // nothing shown
  MainForm->KiruneFound = true;
  TMDIChild& n = NewName();
  // The companion is found again, so here the kind of the seal alone stops the command, also
  // without a message.
  n.RegisterBitmapStamp();
  EXPECT_EQ("<none>", Get("", "Bitmap1"));
  // The register command with no window does nothing.
  n.Close();
  b.Close();
  // The windows are really gone after this, which the click without an active window needs.
  app_->ProcessMessages();
  ASSERT_EQ(0, Windows());
  Click(MainForm->mRegist);
}

TEST_F(Companion, NamePromptIsASmallToolWindowWithoutDefaultButtons) {
  TBmpSaveForm prompt(*app_);
  EXPECT_EQ("霧音印鑑", prompt.Caption());
  EXPECT_EQ(cl::BorderStyle::ToolWindow, prompt.BorderStyle());
  EXPECT_EQ(cl::Position::ScreenCenter, prompt.Position());
  EXPECT_EQ(276, prompt.ClientWidth());
  EXPECT_EQ(119, prompt.ClientHeight());
  EXPECT_EQ("ＯＫ", prompt.Button1.Caption());
  EXPECT_EQ("キャンセル", prompt.Button2.Caption());
  EXPECT_EQ(cl::mrOk, prompt.Button1.ModalResult());
  EXPECT_EQ(cl::mrCancel, prompt.Button2.ModalResult());
  for (cl::Button* b : {&prompt.Button1, &prompt.Button2}) {
    // Neither button is bound to Enter or Esc through these two properties.
    EXPECT_FALSE(b->Default());
    EXPECT_FALSE(b->Cancel());
  }
  // The Cancel button stands to the left of OK.
  EXPECT_LT(prompt.Button2.Left(), prompt.Button1.Left());
  EXPECT_EQ(0, prompt.Edit.MaxLength());
  // Top to bottom: the two hints, the name, the note, the buttons.
  EXPECT_LT(prompt.Label1.Top(), prompt.Label3.Top());
  EXPECT_LT(prompt.Label3.Top(), prompt.Edit.Top());
  EXPECT_LT(prompt.Edit.Top(), prompt.Label2.Top());
  EXPECT_LT(prompt.Label2.Top(), prompt.Button1.Top());
  // Together with the next line this keeps the OK button inside the client area of 276 x 119.
  EXPECT_LE(prompt.Button1.Top() + prompt.Button1.Height(), 119);
  EXPECT_LE(prompt.Button1.Left() + prompt.Button1.Width(), 276);
}

// ---- the old data file ----

TEST_F(Companion, OldDataFileFillsBothRecordsForEitherKind) {
  // The old file is the name record followed by the date record: 168 + 224 = 392 bytes.
  std::string bytes(392, '\0');
  // Neighbouring bytes differ and the pattern repeats after 256 bytes, so a record read from a
  // wrong offset does not match.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 1);
  // Makes the file begin with the one-letter text "A" and its closing NUL.
  bytes[0] = 'A';
  bytes[1] = '\0';
  // The NULs inside are kept, because bytes is a std::string with its own length.
  WriteAll(Path("KIRUNE.DAT"), bytes + "trailing bytes are ignored");
  struct Case {
    cl::MenuItem* item;
    const char* caption;
    int kind;
  };
  const Case cases[] = {{&MainForm->m08Name, "新規認印", 1}, {&MainForm->m08Date, "新規日付印", 2}};
  for (const Case& c : cases) {
    ui_.ExpectOpen([&](cl::OpenDialog& d) {
      // The filter lists this one file name, so the dialog offers no other data files.
      EXPECT_EQ("霧音印鑑旧データ|kirune.dat", d.Filter);
      EXPECT_EQ(cl::ofHideReadOnly | cl::ofNoChangeDir | cl::ofPathMustExist | cl::ofFileMustExist, d.Options);
      // The callback plays the user: it sets the chosen file, and true stands for OK.
      d.FileName = Path("KIRUNE.DAT");
      return true;
    });
    Click(*c.item);
    TMDIChild* w = Active();
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(c.caption, w->Caption());
    EXPECT_EQ(c.kind, w->Kind);
    EXPECT_TRUE(w->FileName.empty());
    // Both records are filled whichever command was used; the command decides the caption and the
    // kind alone.
    EXPECT_EQ(0, std::memcmp(bytes.data(), &w->NameStamp, 168));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 168, &w->DateStamp, 224));
    // The old file has no extension records, so these stay zero.
    TNameStampEx zeroName{};
    TDateStampEx zeroDate{};
    EXPECT_EQ(0, std::memcmp(&zeroName, &w->NameStampEx, sizeof zeroName));
    EXPECT_EQ(0, std::memcmp(&zeroDate, &w->DateStampEx, sizeof zeroDate));
  }
  EXPECT_EQ(2, Windows());
}

TEST_F(Companion, OldDataFileMustBeNamedKiruneDatAndWhole) {
  // The size is right here, so the name is the reason for the refusal.
  WriteAll(Path("other.dat"), std::string(392, 'x'));
  // The name is right here but one byte is missing, which has to end in a read error and not in
  // half a record.
  WriteAll(Path("kirune.dat"), std::string(391, 'x'));
  ui_.ExpectOpen([&](cl::OpenDialog& d) {
        // The dialog opens with this name proposed.
        EXPECT_EQ("kirune.dat", d.FileName);
        d.FileName = Path("other.dat");
        return true;
      })
      .ExpectMessage("霧音印鑑データファイルではありません", kMgr, MB_OK, IDOK);
  Click(MainForm->m08Name);
  EXPECT_EQ(0, Windows());
  ui_.ExpectOpen([&](cl::OpenDialog& d) {
        d.FileName = Path("kirune.dat");
        return true;
      })
      .ExpectMessage("ﾌｧｲﾙ読込時にｴﾗｰが発生しました", "霧音印影ＭＧＲ", MB_OK, IDOK);
  Click(MainForm->m08Date);
  // A failed read leaves no window behind.
  EXPECT_EQ(0, Windows());
  // False stands for a cancelled dialog, after which neither a message nor a window may follow.
  ui_.ExpectOpen([](cl::OpenDialog&) { return false; });
  Click(MainForm->m08Name);
  EXPECT_EQ(0, Windows());
}

}  // namespace
