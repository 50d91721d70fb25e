// Installation lists of the setup description: keys, fields, defaults and macros.
#include <windows.h>

#include <gtest/gtest.h>

#include "Environment.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "cl/registry.h"
#include "installer_state.h"
#include "temp_folder.h"

namespace {

// Folder values of a typical machine, the program's folder and a description in a temp folder.
class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    ExeDir = "D:\\SRC\\";
    // The order is that of the PathMacroValues indexes. A new macro needs a value here, or its
    // entry is a null pointer and the assignment below is undefined.
    const char* values[PathMacroCount] = {
        "C:\\App\\", "C:\\Program Files\\", "C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM\\", "C:\\TEMP\\", "C:\\",
        "C:\\", "D:\\", "C:\\Menu\\", "C:\\Menu\\Prog\\", "C:\\Desk\\", "C:\\Menu\\Prog\\Start\\",
        "C:\\SendTo\\", "C:\\All\\Menu\\", "C:\\All\\Prog\\", "C:\\All\\Desk\\", "C:\\All\\Start\\"};
    for (int m = 0; m < PathMacroCount; ++m) PathMacroValues[m] = values[m];
  }
  // Each call replaces the same file, so a test that loops over descriptions must finish with one
  // before it asks for the next.
  std::string Ini(const std::string& content) {
    folder_.Write("SETUP.INI", content);
    return folder_.File("SETUP.INI");
  }
  // Being a member, it saves the globals before SetUp overwrites them.
  InstallerStateGuard state_;
  TempFolder folder_;
};

}  // namespace

// The source is ExeDir plus the bare file name; the folder part belongs to the destination. So
// "(App)\SUB\X.DLL|Y.DLL,/S" reads D:\SRC\X.DLL and writes C:\App\SUB\Y.DLL. Options keep their
// leading comma and end at the next one. A source name ending in "_" is compressed, and without a
// new name its destination gets the placeholder AUTO.EXT, which ExpandLzFile later replaces with
// the name stored in the file.
TEST_F(Lists, CopyFileEntriesAfterExpansion) {
  struct {
    const char* value;
    bool diskChange;
    const char* source;
    const char* destination;
    const char* options;
    bool compressed;
  } cases[] = {
      {"(App)\\PROG.EXE", false, "D:\\SRC\\PROG.EXE", "C:\\App\\PROG.EXE", "", false},
      {"(App)PROG.EXE,/S/R", false, "D:\\SRC\\PROG.EXE", "C:\\App\\PROG.EXE", ",/S/R", false},
      {"(App)\\A.TXT,/W,ignored", false, "D:\\SRC\\A.TXT", "C:\\App\\A.TXT", ",/W", false},
      {"(App)DATA.BI_|DATA.BIN", false, "D:\\SRC\\DATA.BI_", "C:\\App\\DATA.BIN", "", true},
      {"(App)DATA.BI_|\\DATA.BIN", false, "D:\\SRC\\DATA.BI_", "C:\\App\\DATA.BIN", "", true},
      {"(App)\\SUB\\X.DLL|Y.DLL,/S", false, "D:\\SRC\\X.DLL", "C:\\App\\SUB\\Y.DLL", ",/S", false},
      {"(App)X.DL_|AUTO.EXT", false, "D:\\SRC\\X.DL_", "C:\\App\\AUTO.EXT", "", true},
      {"(Sys)COMMDLG.DL_", false, "D:\\SRC\\COMMDLG.DL_", "C:\\WINDOWS\\SYSTEM\\AUTO.EXT", "", true},
      {"(Dch)(App)\\A.TXT", true, "D:\\SRC\\A.TXT", "C:\\App\\A.TXT", "", false},
      // Only the exact token is a disk change; the lower-case one stays in the path.
      {"(dch)(App)\\A.TXT", false, "D:\\SRC\\A.TXT", "(dch)C:\\App\\A.TXT", "", false},
      {"C:X.TXT", false, "D:\\SRC\\X.TXT", "C:X.TXT", "", false},
      // Trail bytes "_" (ダ) and "|" (ポ) are no compression mark and no new name.
      {"(App)\\データダ", false, "D:\\SRC\\データダ", "C:\\App\\データダ", "", false},
      {"(App)\\ポ.TXT", false, "D:\\SRC\\ポ.TXT", "C:\\App\\ポ.TXT", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The parser sees only expanded text, so the disk change token has to come through
    // ExpandMacros.
    const CopyFileItem item = ParseCopyFileEntry(ExpandMacros(c.value));
    EXPECT_EQ(c.diskChange, item.diskChange);
    EXPECT_EQ(c.source, item.source);
    EXPECT_EQ(c.destination, item.destination);
    EXPECT_EQ(c.options, item.options);
    EXPECT_EQ(c.compressed, item.compressed);
  }
}

// The count works on the raw value, without expanding macros. Options and the new name are cut
// off, and a drive colon ends the folder part as a backslash does. The second byte of 表 is 0x5C,
// the code of a backslash, and must not split the name.
TEST_F(Lists, SizeCountFindsNamesOnlyBehindABackslash) {
  struct { const char* value; const char* name; } cases[] = {
      {"(App)\\PROG.EXE,/S", "PROG.EXE"},
      {"(App)PROG.EXE", "(App)PROG.EXE"},  // unexpanded: the source is not found by the count
      {"(Dch)(App)\\X.BI_|X.BIN,/R", "X.BI_"},
      {"C:X.TXT", "X.TXT"},
      {"(App)\\表.TXT", "表.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name, CountSourceName(c.value)) << c.value;
}

// Type 2 looks for FileN_2 first and falls back on FileN; type 1 reads FileN alone. So number 1
// gives B for type 2 and A for type 1, number 3 gives nothing for type 1, and File4_1 is not used.
// Key names match in any case.
TEST_F(Lists, CopyFileKeysBySetupType) {
  const std::string ini = Ini(
      "[CopyFile]\r\nFile1=A\r\nFile1_2=B\r\nFile2=C\r\nfile3_2=D\r\nFile4_1=E\r\nFile4=F\r\n");
  struct { const char* type; int n; const char* value; } cases[] = {
      {"1", 1, "A"}, {"2", 1, "B"}, {"1", 2, "C"}, {"2", 2, "C"},
      {"1", 3, ""},  {"2", 3, "D"}, {"1", 4, "F"}, {"2", 4, "F"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value, ReadCopyFileValue(c.type, c.n, ini)) << c.type << " " << c.n;
}

// Numbering starts at 1 and stops at the first missing or empty value: Folder2 without Folder1
// gives an empty list, and Key4 behind the empty Key3 is not reached.
TEST_F(Lists, NumberedListsEndAtTheFirstEmptyValue) {
  const std::string ini = Ini(
      "[MakeFolder]\r\nFolder2=(App)B\r\n"
      "[DeleteRegistry]\r\nKEY1=(Local)SOFTWARE\\(App)\r\nKey2=X\r\nKey3=\r\nKey4=Y\r\n"
      "[AddDeleteFile]\r\nFile1=(App)*.LOG\r\nFile2=(Win)A.INI\r\n");
  EXPECT_TRUE(ReadNumberedList("MakeFolder", "Folder", ini).empty());
  EXPECT_TRUE(ReadNumberedList("Missing", "Folder", ini).empty());
  // The registry list comes back with its macros unexpanded, while the file list below is already
  // expanded.
  EXPECT_EQ((std::vector<std::string>{"(Local)SOFTWARE\\(App)", "X"}), ReadDeleteRegistryList(ini));
  EXPECT_EQ((std::vector<std::string>{"C:\\App\\*.LOG", "C:\\WINDOWS\\A.INI"}), ReadAddDeleteFileList(ini));
}

// The result ends in exactly one backslash, whether the entry has one or not. The last case guards
// against taking the second byte of 表 for that backslash.
TEST_F(Lists, MakeFolderPaths) {
  EXPECT_EQ("C:\\App\\DATA\\", MakeFolderPath("(App)DATA"));
  EXPECT_EQ("C:\\App\\DATA\\", MakeFolderPath("(App)\\DATA\\"));
  EXPECT_EQ("C:\\App\\", MakeFolderPath("(App)"));
  EXPECT_EQ("C:\\App\\表\\", MakeFolderPath("(App)表"));
}

// The macro may be in lower case, as "(dsk)x" shows, but "Default" must match exactly: "default"
// is an ordinary name and gives scAlways. Macros are looked for anywhere in the text, and the
// desktop is tested before the start menu.
TEST_F(Lists, ShortCutBoxes) {
  struct { const char* name; ShortCutChoice choice; } cases[] = {
      {"(Dsk)Prog", scDesktop},      {"(C_Dsk)Tool", scDesktop},   {"(dsk)x", scDesktop},
      {"(Sta)G\\P", scStartMenu},    {"(C_Sta)G\\P", scStartMenu}, {"Default", scStartMenu},
      {"default", scAlways},         {"(Sup)P", scStartUp},        {"(C_Sup)P", scStartUp},
      {"(Sen)P", scSendTo},          {"(Smn)Tool", scAlways},      {"Plain", scAlways},
      {"(Sta)x,(Dsk)", scDesktop},  // the first match in the box order wins
  };
  for (const auto& c : cases) EXPECT_EQ(c.choice, ShortCutChoiceOf(c.name)) << c.name;
}

// Make holds the target and its arguments, name holds the link and its work folder, each pair
// split at a comma. A link without a folder macro goes under the program menu folder, and
// "Default" takes the file name of the target: PROG.EXE becomes C:\Menu\Prog\PROG.EXE.
TEST_F(Lists, ShortCutTargetsAndLinks) {
  struct { const char* make; const char* name; const char* target; const char* arguments; const char* link;
           const char* work; } cases[] = {
      {"(App)\\PROG.EXE", "Default", "C:\\App\\PROG.EXE", "", "C:\\Menu\\Prog\\PROG.EXE", ""},
      {"(App)\\PROG.EXE,/x", "(Dsk)Program,(App)", "C:\\App\\PROG.EXE", "/x", "C:\\Desk\\Program", "C:\\App\\"},
      {"(App)\\PROG.EXE", "Group\\Program", "C:\\App\\PROG.EXE", "", "C:\\Menu\\Prog\\Group\\Program", ""},
      {"(App)\\PROG.EXE", "\\Program", "C:\\App\\PROG.EXE", "", "C:\\Menu\\Prog\\Program", ""},
      {"(App)\\PROG.EXE", "(Smn)Tool", "C:\\App\\PROG.EXE", "", "C:\\Menu\\Tool", ""},
      {"C:\\A B\\P.EXE,-a -b", "(C_Dsk)P", "C:\\A B\\P.EXE", "-a -b", "C:\\All\\Desk\\P", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ShortCutItem item = ParseShortCut(c.make, c.name);
    EXPECT_EQ(c.target, item.target);
    EXPECT_EQ(c.arguments, item.arguments);
    EXPECT_EQ(c.link, item.link);
    EXPECT_EQ(c.work, item.workFolder);
  }
}

TEST_F(Lists, ShortCutWithoutNameIsTheDefaultLink) {
  const std::string ini = Ini("[ShortCut]\r\nMake1=(App)\\PROG.EXE\r\nMake2=(App)\\B.EXE\r\nName2=(Dsk)B\r\n");
  // Reused for both reads, so the second one must replace what the first left behind.
  ShortCutItem item;
  ASSERT_TRUE(ReadShortCut(1, ini, item));
  EXPECT_EQ(scStartMenu, item.choice);
  EXPECT_EQ("C:\\Menu\\Prog\\PROG.EXE", item.link);
  ASSERT_TRUE(ReadShortCut(2, ini, item));
  EXPECT_EQ(scDesktop, item.choice);
  EXPECT_EQ("C:\\Desk\\B", item.link);
  // A missing Make ends the list, whereas a missing Name is treated like "Default".
  EXPECT_FALSE(ReadShortCut(3, ini, item));
}

// The token is returned as written, and the root is chosen by its exact spelling. An absent token
// becomes "(Cuser)"; an unknown one, such as "(local)", is cut off all the same and falls back on
// HKEY_CURRENT_USER. "abcdef)" has no opening parenthesis but is as long as the real tokens and
// closes like them, so it is cut off too.
TEST_F(Lists, RegistryKeysAndRoots) {
  struct { const char* key; const char* token; HKEY root; const char* path; } cases[] = {
      {"SOFTWARE\\Example", "(Cuser)", HKEY_CURRENT_USER, "SOFTWARE\\Example"},
      {"(local)SOFTWARE\\Example", "(local)", HKEY_CURRENT_USER, "SOFTWARE\\Example"},
      {"(Local)\\SOFTWARE\\Example\\", "(Local)", HKEY_LOCAL_MACHINE, "SOFTWARE\\Example"},
      {"(Class).abc", "(Class)", HKEY_CLASSES_ROOT, ".abc"},
      {"(Users)x", "(Users)", HKEY_USERS, "x"},
      {"abcdef)x", "abcdef)", HKEY_CURRENT_USER, "x"},
      {"\\\\A\\\\", "(Cuser)", HKEY_CURRENT_USER, "\\A\\"},  // one backslash each side only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const RegistryItem item = ParseRegistryEntry(c.key, "N", "");
    EXPECT_EQ(c.token, item.token);
    EXPECT_EQ(c.root, item.root);
    EXPECT_EQ(c.path, item.path);
    EXPECT_EQ("N", item.name);
    // An empty value gives REG_NONE, the mark for an entry that only creates its key.
    EXPECT_EQ(DWORD(REG_NONE), item.type);
  }
}

// The type token must match exactly, so "(str)abc" is plain text. "(Pdd)" takes the final
// backslash off the folder, on either side of "(Str)" and in either case. "(Int)" and "(Dwd)"
// convert like TextToInt and give 0 on failure: 2147483648 is one too many for a signed int.
// "(Bin)" reads hex digits without a prefix, and bad or missing digits give REG_NONE instead of a
// zero.
TEST_F(Lists, RegistryValueTypes) {
  struct { const char* value; DWORD type; const char* text; DWORD number; } cases[] = {
      {"", REG_NONE, "", 0},
      {"(Pdd)", REG_NONE, "", 0},
      {"(Str)", REG_SZ, "", 0},
      {"(Str)abc", REG_SZ, "abc", 0},
      {"(Str)(App)", REG_SZ, "C:\\App\\", 0},
      {"(Pdd)(Str)(App)", REG_SZ, "C:\\App", 0},
      {"(Str)(pdd)(App)", REG_SZ, "C:\\App", 0},
      {"Text", REG_SZ, "Text", 0},
      {"(str)abc", REG_SZ, "(str)abc", 0},
      {"(Exp)%SystemRoot%\\x", REG_EXPAND_SZ, "%SystemRoot%\\x", 0},
      {"(Int)12", REG_DWORD, "", 12},
      {"(Int)-5", REG_DWORD, "", 0xFFFFFFFBu},
      {"(Dwd)$1F", REG_DWORD, "", 31},
      {"(Int)abc", REG_DWORD, "", 0},
      {"(Int)", REG_DWORD, "", 0},
      {"(Int)2147483648", REG_DWORD, "", 0},
      {"(Bin)0A0B", REG_BINARY, "", 0x0A0B},
      {"(Bin)FFFFFFFF", REG_BINARY, "", 0xFFFFFFFFu},
      {"(Bin)zz", REG_NONE, "", 0},
      {"(Bin)", REG_NONE, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const RegistryItem item = ParseRegistryEntry("K", "", c.value);
    EXPECT_EQ(c.type, item.type);
    EXPECT_EQ(c.text, item.text);
    EXPECT_EQ(c.number, item.number);
  }
}

// Decimal must fit a signed 32-bit int, but hex behind "$" may use all 32 bits, so $FFFFFFFF is -1
// and $100000000 fails. A blank is accepted in front and refused behind.
TEST(TextToIntTest, DecimalAndDollarHex) {
  struct { const char* text; bool ok; int value; } cases[] = {
      {"0", true, 0},           {"42", true, 42},      {"-42", true, -42},     {"+7", true, 7},
      {" 9", true, 9},          {"$ff", true, 255},    {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
      {"-2147483648", true, int(0x80000000u)},         {"2147483648", false, 0}, {"$100000000", false, 0},
      {"", false, 0},           {"$", false, 0},       {"-", false, 0},        {"12x", false, 0},
      {"9 ", false, 0},         {"$-1", false, 0},     {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    int value = 0;
    EXPECT_EQ(c.ok, TextToInt(c.text, value)) << c.text;
    // The value is compared only after success; what a failed call leaves in it is not fixed here.
    if (c.ok) EXPECT_EQ(c.value, value) << c.text;
  }
}

TEST_F(Lists, RegistryEntriesAreWrittenWithTheirTypes) {
  // The process id keeps test processes that run in parallel from sharing a key.
  const std::string base = "Software\\SetupListsTest" + std::to_string(::GetCurrentProcessId());
  // The first three entries spell the same key in different ways and must land together. Entry 3
  // has no name and sets the default value of the key; entry 4 has no value and creates just the
  // key.
  const std::string ini = Ini("[Registry]\r\nKey1=" + base + "\\A\r\nName1=D\r\nValue1=(Dwd)$10\r\n"
                              "Key2=(Cuser)\\" + base + "\\A\\\r\nName2=B\r\nValue2=(Bin)0A0B0C0D\r\n"
                              "Key3=" + base + "\\A\r\nValue3=(Exp)%TEMP%\\x\r\n"
                              "Key4=" + base + "\\OnlyKey\r\nName4=X\r\n");
  for (int n = 1; n <= 4; ++n) {
    RegistryItem item;
    ASSERT_TRUE(ReadRegistryEntry(n, ini, item));
    WriteRegistryItem(item);
  }
  RegistryItem none;
  EXPECT_FALSE(ReadRegistryEntry(5, ini, none));

  HKEY key = nullptr;
  // Read with the plain registry functions, so that the stored type and bytes are checked
  // independently of the installer's own code.
  ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CURRENT_USER, (base + "\\A").c_str(), 0, KEY_READ, &key));
  BYTE data[64];
  DWORD type = 0, size = sizeof data;
  ASSERT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(key, "D", nullptr, &type, data, &size));
  EXPECT_EQ(DWORD(REG_DWORD), type);
  EXPECT_EQ(16u, *reinterpret_cast<DWORD*>(data));
  // The query overwrites size with the length it found, so it has to be set back to the buffer's
  // size each time.
  size = sizeof data;
  ASSERT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(key, "B", nullptr, &type, data, &size));
  EXPECT_EQ(DWORD(REG_BINARY), type);
  // The number 0x0A0B0C0D is stored as its four bytes in memory order, lowest first: 0D 0C 0B 0A.
  ASSERT_EQ(4u, size);
  EXPECT_EQ(0x0D, data[0]);
  EXPECT_EQ(0x0A, data[3]);
  size = sizeof data;
  ASSERT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(key, "", nullptr, &type, data, &size));
  EXPECT_EQ(DWORD(REG_EXPAND_SZ), type);
  EXPECT_STREQ("%TEMP%\\x", reinterpret_cast<char*>(data));
  ::RegCloseKey(key);
  cl::Registry reg;
  EXPECT_TRUE(reg.KeyExists(base + "\\OnlyKey"));
  reg.CloseKey();
  EXPECT_TRUE(reg.OpenKey(base + "\\OnlyKey", false));
  // The key was made, but the name X was not written because its entry had no value.
  EXPECT_TRUE(reg.GetValueNames().empty());
  reg.CloseKey();
  reg.DeleteKey(base);
}

// The fields are section, key, value and file, in that order. A fifth field is ignored and missing
// ones stay empty; macros are expanded in value and file.
TEST_F(Lists, IniFileEntries) {
  const IniItem item = ParseIniFileEntry("Sec,Key,(App)\\V,(Win)A.INI,more");
  EXPECT_EQ("Sec", item.section);
  EXPECT_EQ("Key", item.key);
  EXPECT_EQ("C:\\App\\V", item.value);
  EXPECT_EQ("C:\\WINDOWS\\A.INI", item.file);
  const IniItem partial = ParseIniFileEntry("Sec,Key");
  EXPECT_EQ("", partial.value);
  EXPECT_EQ("", partial.file);
}

// Unlike the numbered lists, a gap does not end this one: the numbers up to 20 are tried, and one
// with only a name or only a file is skipped. The result is packed, so pairs[1] is number 5 and
// pairs[2] is number 20, while 21 is no longer read.
TEST_F(Lists, RelatePairsSkipGapsAndHalfPairs) {
  const std::string ini = Ini(
      "[Relate]\r\nName1=abc\r\nFile1=open,(App)\\A.EXE\r\nName3=def\r\nFile4=open,x\r\n"
      "Name5=ghi,GHI\r\nFile5=edit,(App)\\G.EXE\r\nName20=last\r\nFile20=open,L\r\nName21=no\r\nFile21=open,N\r\n");
  const std::vector<RelatePair> pairs = ReadRelatePairs(ini);
  ASSERT_EQ(3u, pairs.size());
  EXPECT_EQ("abc", pairs[0].name);
  EXPECT_EQ("open,(App)\\A.EXE", pairs[0].file);  // expanded only when the association is made
  EXPECT_EQ("ghi,GHI", pairs[1].name);
  EXPECT_EQ("last", pairs[2].name);
}

// The file text holds verb, program, two arguments and the icon index. An empty first argument is
// left out with its blank, giving "A.EXE %1", but a first argument without a second leaves a blank
// at the end, as in the first case. A program path with a blank is quoted in the command and never
// in the icon. A name without a description gets " File" appended, and so does "x,", comma
// included.
TEST_F(Lists, AssociationCommandsAndIcons) {
  struct { const char* name; const char* file; const char* ext; const char* description; const char* verb;
           const char* program; const char* command; const char* icon; } cases[] = {
      {"abc", "open,(App)\\ABC.EXE,%1", "abc", "abc File", "open", "C:\\App\\ABC.EXE", "C:\\App\\ABC.EXE %1 ",
       "C:\\App\\ABC.EXE,"},
      {"abc,ABC Document", "open,C:\\Program Files\\A.EXE,/o,\"%1\",1", "abc", "ABC Document", "open",
       "C:\\Program Files\\A.EXE", "\"C:\\Program Files\\A.EXE\" /o \"%1\"", "C:\\Program Files\\A.EXE,1"},
      {"x", "open,A.EXE,,%1,0", "x", "x File", "open", "A.EXE", "A.EXE %1", "A.EXE,0"},
      {"x", "print,A.EXE", "x", "x File", "print", "A.EXE", "A.EXE", "A.EXE,"},
      {"x,", "open,A.EXE", "x", "x, File", "open", "A.EXE", "A.EXE", "A.EXE,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Association a = ParseAssociation(RelatePair{c.name, c.file});
    EXPECT_EQ(c.ext, a.ext);
    EXPECT_EQ(c.description, a.description);
    EXPECT_EQ(c.verb, a.verb);
    EXPECT_EQ(c.program, a.program);
    EXPECT_EQ(c.command, a.command);
    EXPECT_EQ(c.icon, a.icon);
  }
}

// Only the exact word WINDOWS_REBOOT asks for a restart; in lower case it is taken as a program to
// run. Parameters end at the next comma, so "/x,y" passes "/x".
TEST_F(Lists, ExecuteFileAtTheEnd) {
  struct { const char* content; bool reboot; const char* program; const char* parameters; } cases[] = {
      {"", false, "", ""},
      {"[ExecuteFile]\r\nFile=WINDOWS_REBOOT\r\n", true, "", ""},
      {"[ExecuteFile]\r\nFile=windows_reboot\r\n", false, "windows_reboot", ""},
      {"[ExecuteFile]\r\nFile=(App)README.TXT\r\n", false, "C:\\App\\README.TXT", ""},
      {"[ExecuteFile]\r\nFile=(App)\\A.EXE,/x,y\r\n", false, "C:\\App\\A.EXE", "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const ExecuteItem item = ReadExecuteFile(Ini(c.content));
    EXPECT_EQ(c.reboot, item.reboot);
    EXPECT_EQ(c.program, item.program);
    EXPECT_EQ(c.parameters, item.parameters);
  }
}

// The defaults form a chain: the display name falls back on the key, and the key on the title
// passed in. A display name alone does not change the key.
TEST_F(Lists, UninstallEntryNamesAndDefaults) {
  struct { const char* content; const char* key; const char* display; } cases[] = {
      {"", "Example 1.0", "Example 1.0"},
      {"[Title]\r\nUnSetupKey=EXAMPLE\r\n", "EXAMPLE", "EXAMPLE"},
      {"[Title]\r\nUnSetupKey=EXAMPLE\r\nUnSetupDisplay=例のプログラム\r\n", "EXAMPLE", "例のプログラム"},
      {"[Title]\r\nUnSetupDisplay=Shown\r\n", "Example 1.0", "Shown"},
      // Empty values are taken as missing: the key never names the Uninstall key itself.
      {"[Title]\r\nUnSetupKey=\r\nUnSetupDisplay=\r\n", "Example 1.0", "Example 1.0"},
  };
  for (const auto& c : cases) {
    const std::string ini = Ini(c.content);
    EXPECT_EQ(c.key, ReadUnSetupKey(ini, "Example 1.0")) << c.content;
    EXPECT_EQ(c.display, ReadUnSetupDisplay(ini, "Example 1.0")) << c.content;
  }
  EXPECT_EQ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\EXAMPLE", UninstallKeyPath("EXAMPLE"));
}

// Each item is closed by its own "|", so an empty item adds a second one at the end. TakeItem cuts
// from the front and must step over two-byte characters, or it would split inside ポ.
TEST(ItemListTest, AppendAndTake) {
  std::string list;
  AppendItem(list, "C:\\A.TXT,/S");
  AppendItem(list, "C:\\ポ.TXT");  // the trail byte of ポ is "|"
  AppendItem(list, "");
  EXPECT_EQ("C:\\A.TXT,/S|C:\\ポ.TXT||", list);
  EXPECT_EQ("C:\\A.TXT,/S", TakeItem(list));
  EXPECT_EQ("C:\\ポ.TXT", TakeItem(list));
  EXPECT_EQ("", TakeItem(list));
  EXPECT_TRUE(list.empty());
  // An empty list also gives "", so a caller has to test the list itself to tell its end from an
  // empty item.
  EXPECT_EQ("", TakeItem(list));
}
