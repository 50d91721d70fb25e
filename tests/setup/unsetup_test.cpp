// The uninstall information file: write order, numbering, shared marks, merge and restore slots.
#include <windows.h>

#include <gtest/gtest.h>

#include "FileOps.h"
#include "SetupLists.h"
#include "SetupRun.h"
#include "UnSetupIni.h"
#include "temp_folder.h"
#include "uIniFile.h"

namespace {

// Section names in the order in which they stand in the file.
std::vector<std::string> SectionOrder(const std::string& text) {
  // Works on the raw text because a lookup by key says nothing about order.
  std::vector<std::string> names;
  size_t pos = 0;
  while ((pos = text.find('[', pos)) != std::string::npos) {
    const size_t end = text.find(']', pos);
    // A bracket opens a section only at the start of the text or straight after a newline, so one
    // inside a value is passed over: "[A]\r\nK=[x]\r\n[B]" gives A and B.
    if (pos == 0 || text[pos - 1] == '\n') names.push_back(text.substr(pos + 1, end - pos - 1));
    // Resuming at the closing bracket also ends the loop when there is none: end is then npos, and
    // a search from npos finds nothing.
    pos = end;
  }
  return names;
}

// The pointers are borrowed. Callers pass c_str() of temporary strings, which live only until the
// end of the full expression, so the entries must be built inside the ExpectEntries call and not
// kept in a variable first.
struct Entry {
  const char* section;
  const char* key;
  const char* value;
};

void ExpectEntries(const std::string& file, const std::vector<Entry>& entries) {
  // "<missing>" is the default handed to the lookup, so an entry with that value asserts that the
  // key is absent, which an empty default could not tell from an empty value.
  for (const Entry& e : entries)
    EXPECT_EQ(e.value, ReadIniString(e.section, e.key, "<missing>", file)) << e.section << " " << e.key;
}

// The option text ends up as CheckBox under UnSetupOption. Left empty, that key is not written at
// all, as the merge test checks.
UnSetupInfo Info(const std::string& folder, const std::string& option = "") {
  return UnSetupInfo{"Example 1.0", folder, option, UninstallKeyPath("EXAMPLE"), "EXAMPLE"};
}

}  // namespace

TEST(UnSetupIni, SetupOnlyTitles) {
  // The closing full stop is part of the mark and letter case is not: "setup only." counts, "Setup
  // Only" does not.
  struct { const char* title; bool only; } cases[] = {
      {"Example", false}, {"Example Setup Only.", true}, {"setup only.", true}, {"Setup Only", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(c.only, IsSetupOnly(c.title)) << c.title;
}

TEST(UnSetupIni, RestoreSlotsOfAnEarlierFile) {
  UnSetupRecord r;
  EXPECT_TRUE(AddLoadedRestoreSlot(r, "txt,txtfile"));
  EXPECT_FALSE(AddLoadedRestoreSlot(r, ""));
  EXPECT_FALSE(AddLoadedRestoreSlot(r, "TXT,TXTFILE"));  // contained, letter case ignored
  EXPECT_FALSE(AddLoadedRestoreSlot(r, "txt,"));         // contained in the first slot
  // An extension with nothing after the comma is still a valid slot, as long as no earlier slot
  // contains it.
  EXPECT_TRUE(AddLoadedRestoreSlot(r, "abc,"));
  EXPECT_EQ("txt,txtfile", r.RestoreSlots[0]);
  EXPECT_EQ("abc,", r.RestoreSlots[1]);
  // Refused texts use up no slot, so the two accepted ones stand side by side and the third is
  // still empty.
  EXPECT_EQ("", r.RestoreSlots[2]);
}

TEST(UnSetupIni, RestoreSlotsOfNewAssociations) {
  UnSetupRecord r;
  EXPECT_TRUE(AddRestoreSlot(r, "html", "htmlfile"));
  // The extension alone is looked for in the slots. The joined text "htm,htmfile" does not occur
  // in "html,htmlfile", yet "htm" does, so the call is refused.
  EXPECT_FALSE(AddRestoreSlot(r, "htm", "htmfile"));  // "html" contains it
  EXPECT_FALSE(AddRestoreSlot(r, "HTML", ""));
  EXPECT_TRUE(AddRestoreSlot(r, "txt", ""));
  EXPECT_EQ("html,htmlfile", r.RestoreSlots[0]);
  EXPECT_EQ("txt,", r.RestoreSlots[1]);
  // Two slots are taken already, so i runs from 2 to 19 and each name lands in the slot of its own
  // number. None of these names occurs in an earlier slot, so none is refused as a duplicate.
  for (int i = 2; i < RestoreSlotCount; ++i) EXPECT_TRUE(AddRestoreSlot(r, "e" + std::to_string(i), "p"));
  EXPECT_FALSE(AddRestoreSlot(r, "zz", "p"));  // all twenty in use
  EXPECT_EQ("e19,p", r.RestoreSlots[19]);
}

TEST(UnSetupIni, FirstInstallationWrittenInOrder) {
  TempFolder app;
  const std::string file = app.File("UNSETUP.INI");
  // Seeds a section that the writer does not know, to show that old content is dropped and not
  // merged by the write itself.
  app.Write("UNSETUP.INI", "[Stale]\r\nKey=1\r\n");
  UnSetupRecord r;
  AppendItem(r.DeleteFolderList, app.Path() + "DATA\\");
  AppendItem(r.DeleteFileList, app.Path() + "EXAMPLE.DLL,/S/R");
  AppendItem(r.DeleteFileList, app.Path() + "PROG.EXE");
  // The information file lists itself among the files to delete.
  AppendItem(r.DeleteFileList, file);
  AppendItem(r.DeleteShortCutList, "C:\\Menu\\Prog\\PROG.lnk");
  AppendItem(r.DeleteRegistryList, "(Local)SOFTWARE\\Example");
  AppendItem(r.DeleteRegistryList, "SOFTWARE\\Example");
  AppendItem(r.AddDeleteFileList, app.Path() + "*.LOG");
  ASSERT_TRUE(AddRestoreSlot(r, "abc", "abcfile"));
  r.RestoreSlots[4] = "def,";  // slots are written by number, gaps kept
  std::vector<std::string> stages;
  WriteUnSetupIni(file, r, Info(app.Path(), "1,0,1"), [&](const std::string& s) { stages.push_back(s); });
  // Has to follow WriteUnSetupIni, which starts by deleting the file; an ID written before it
  // would be lost. This is also why ProgramID comes last in the section order.
  WriteUnSetupProgramId(file, "EXAMPLE");

  EXPECT_EQ((std::vector<std::string>{"Information", "Title", "SetupFolder", "DeleteFolder", "DeleteFile",
                                      "DeleteShortCut", "DeleteRegistry", "AddDeleteFile", "RestoreRelate",
                                      "UnSetupOption", "UnSetupRegistryKey", "ProgramID"}),
            SectionOrder(app.Read("UNSETUP.INI")));
  // Numbers in the file start at 1, so slot index 0 is Key1 and index 4 is Key5, with Key2 absent
  // between them.
  ExpectEntries(file, {
      {"Information", "Message1", "Tarsel! Setup 200x UnSetup(UnInstall) Initialize File"},
      {"Information", "Message2", "！！！　警告　！！！"},
      {"Information", "Message3", "このファイルをエディタなどで書き換えたり，削除しないでください．"},
      {"Information", "Message4", "書き換えた場合，アンセットアップ動作の保証はできません．"},
      {"Title", "UnSetup", "Example 1.0"},
      {"SetupFolder", "Folder", app.Path().c_str()},
      {"DeleteFolder", "Folder1", (app.Path() + "DATA\\").c_str()},
      {"DeleteFolder", "Folder2", "<missing>"},
      {"DeleteFile", "File1", (app.Path() + "EXAMPLE.DLL,/S/R").c_str()},
      {"DeleteFile", "File2", (app.Path() + "PROG.EXE").c_str()},
      {"DeleteFile", "File3", file.c_str()},
      {"DeleteShortCut", "File1", "C:\\Menu\\Prog\\PROG.lnk"},
      {"DeleteRegistry", "Key1", "(Local)SOFTWARE\\Example"},
      {"DeleteRegistry", "Key2", "SOFTWARE\\Example"},
      {"AddDeleteFile", "File1", (app.Path() + "*.LOG").c_str()},
      {"RestoreRelate", "Key1", "abc,abcfile"},
      {"RestoreRelate", "Key2", "<missing>"},
      {"RestoreRelate", "Key5", "def,"},
      {"UnSetupOption", "CheckBox", "1,0,1"},
      {"UnSetupRegistryKey", "Key", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\EXAMPLE"},
      {"ProgramID", "ID", "EXAMPLE"},
      {"Stale", "Key", "<missing>"},  // the earlier file was deleted first
  });
  // Writing uses up the lists in the record, so the same record cannot be written a second time
  // with the same result.
  EXPECT_TRUE(r.DeleteFileList.empty());
  EXPECT_TRUE(r.DeleteFolderList.empty());
  // Fatal on a wrong count, because the lines below index stages directly. Six stages are the five
  // lists and the restore slots; the title, folder, option and key sections report none.
  ASSERT_EQ(6u, stages.size());
  EXPECT_EQ("アンセットアップ情報(削除フォルダ)を更新しています．しばらくお待ちください．．．", stages[0]);
  EXPECT_EQ("アンセットアップ情報(削除ファイル)を更新しています．しばらくお待ちください．．．", stages[1]);
  EXPECT_EQ("アンセットアップ情報(削除ショートカット)を更新しています．しばらくお待ちください．．．", stages[2]);
  EXPECT_EQ("アンセットアップ情報(削除レジストリ)を更新しています．しばらくお待ちください．．．", stages[3]);
  EXPECT_EQ("アンセットアップ情報(追加削除ファイル)を更新しています．しばらくお待ちください．．．", stages[4]);
  EXPECT_EQ("アンセットアップ情報(復元関連付け)を更新しています．しばらくお待ちください．．．", stages[5]);
}

TEST(UnSetupIni, SharedMarksAreKept) {
  TempFolder app;
  const std::string file = app.File("UNSETUP.INI");
  // The new item decides the path spelling and the marks; from the earlier entry only /S survives.
  // "/r/s" followed by "/C" gives "/C/S": /r is dropped, /s is recognised in either case and added
  // at the end as /S. An item that already has /S does not get a second one.
  struct { const char* earlier; const char* item; const char* stored; } cases[] = {
      {"C:\\A\\EXAMPLE.DLL,/S", "C:\\A\\EXAMPLE.DLL,/R", "C:\\A\\EXAMPLE.DLL,/R/S"},
      {"C:\\A\\EXAMPLE.DLL,/S", "C:\\A\\EXAMPLE.DLL", "C:\\A\\EXAMPLE.DLL,/S"},
      {"C:\\A\\EXAMPLE.DLL,/r/s", "c:\\a\\example.dll,/C", "c:\\a\\example.dll,/C/S"},
      {"C:\\A\\EXAMPLE.DLL,/S", "C:\\A\\EXAMPLE.DLL,/W/S", "C:\\A\\EXAMPLE.DLL,/W/S"},
      {"C:\\A\\EXAMPLE.DLL,/R", "C:\\A\\EXAMPLE.DLL", "C:\\A\\EXAMPLE.DLL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Starts each case without a file, so a File3 wrongly added in one case cannot make the
    // following ones fail too.
    DeleteFileOp(file);
    // Puts the matching entry second, so the search has to go past an entry that differs.
    WriteIniString("DeleteFile", "File1", "C:\\A\\OTHER.TXT", file);
    WriteIniString("DeleteFile", "File2", c.earlier, file);
    WriteUnSetupItem(c.item, "DeleteFile", "File", file, true);
    EXPECT_EQ(c.stored, ReadIniString("DeleteFile", "File2", "", file));
    // The match was replaced in place; nothing was appended under the next number.
    EXPECT_EQ("", ReadIniString("DeleteFile", "File3", "", file));
  }
  // Other lists take the later value as it is.
  DeleteFileOp(file);
  WriteIniString("DeleteFolder", "Folder1", "C:\\A\\,/S", file);
  // With the last argument false the entry is still matched without regard to letter case or the
  // ",/S" behind the path, but the mark is not carried over.
  WriteUnSetupItem("c:\\a\\", "DeleteFolder", "Folder", file, false);
  EXPECT_EQ("c:\\a\\", ReadIniString("DeleteFolder", "Folder1", "", file));
}

TEST(UnSetupIni, EarlierInstallationMerged) {
  TempFolder app, work;
  const std::string file = app.File("UNSETUP.INI");
  {  // the first installation
    UnSetupRecord first;
    AppendItem(first.DeleteFolderList, "C:\\APP\\DATA\\");
    AppendItem(first.DeleteFileList, "C:\\APP\\A.TXT");
    AppendItem(first.DeleteFileList, "C:\\APP\\EXAMPLE.DLL,/S");
    AppendItem(first.DeleteFileList, file);
    AppendItem(first.DeleteShortCutList, "C:\\Desk\\A.lnk");
    AppendItem(first.DeleteRegistryList, "(Local)SOFTWARE\\Example");
    AppendItem(first.AddDeleteFileList, "C:\\APP\\*.LOG");
    AddRestoreSlot(first, "txt", "txtfile");
    WriteUnSetupIni(file, first, Info(app.Path(), "1,1"));
    WriteUnSetupProgramId(file, "EXAMPLE");
  }
  UnSetupRecord second;
  LoadEarlierUnSetup(file, work.Path(), second);
  // The loader leaves an exact copy in the work folder under another name.
  EXPECT_EQ(app.Read("UNSETUP.INI"), work.Read("UNSETUPB.INI"));
  // Each item is closed by a bar, the last one included, so later items can simply be appended to
  // a loaded list.
  EXPECT_EQ("C:\\APP\\DATA\\|", second.DeleteFolderList);
  EXPECT_EQ("C:\\APP\\A.TXT|C:\\APP\\EXAMPLE.DLL,/S|" + file + "|", second.DeleteFileList);
  EXPECT_EQ("C:\\Desk\\A.lnk|", second.DeleteShortCutList);
  EXPECT_EQ("(Local)SOFTWARE\\Example|", second.DeleteRegistryList);
  EXPECT_EQ("C:\\APP\\*.LOG|", second.AddDeleteFileList);
  EXPECT_EQ("txt,txtfile", second.RestoreSlots[0]);
  EXPECT_EQ("", second.RestoreSlots[1]);

  // The same description again, paths in another letter case, and one file more.
  AppendItem(second.DeleteFolderList, "c:\\app\\data\\");
  // The list now holds this path twice, in two spellings. The writer handles items in order, and a
  // later match replaces the value under the number already given: A.TXT becomes a.txt in File1,
  // the DLL stays File2 with /R/S, the information file stays File3, and only B.TXT gets a new
  // number, File4.
  AppendItem(second.DeleteFileList, "c:\\app\\a.txt");
  AppendItem(second.DeleteFileList, "C:\\APP\\EXAMPLE.DLL,/R");
  AppendItem(second.DeleteFileList, "C:\\APP\\B.TXT");
  AppendItem(second.DeleteFileList, file);
  AppendItem(second.DeleteRegistryList, "(Local)SOFTWARE\\Example");
  // The loaded slot wins, so the association noted by the first installation is not overwritten by
  // the one found now.
  EXPECT_FALSE(AddRestoreSlot(second, "txt", "txt_auto_file"));
  WriteUnSetupIni(file, second, Info(app.Path()));
  WriteUnSetupProgramId(file, "EXAMPLE");

  ExpectEntries(file, {
      {"DeleteFolder", "Folder1", "c:\\app\\data\\"},
      {"DeleteFolder", "Folder2", "<missing>"},
      {"DeleteFile", "File1", "c:\\app\\a.txt"},
      {"DeleteFile", "File2", "C:\\APP\\EXAMPLE.DLL,/R/S"},
      {"DeleteFile", "File3", file.c_str()},
      {"DeleteFile", "File4", "C:\\APP\\B.TXT"},
      {"DeleteFile", "File5", "<missing>"},
      {"DeleteShortCut", "File1", "C:\\Desk\\A.lnk"},
      {"DeleteRegistry", "Key1", "(Local)SOFTWARE\\Example"},
      {"DeleteRegistry", "Key2", "<missing>"},
      {"AddDeleteFile", "File1", "C:\\APP\\*.LOG"},
      {"RestoreRelate", "Key1", "txt,txtfile"},
      {"RestoreRelate", "Key2", "<missing>"},
      {"UnSetupOption", "CheckBox", "<missing>"},  // the new description has no options
      {"ProgramID", "ID", "EXAMPLE"},
  });
  // Read back the way the uninstall run walks it.
  EXPECT_EQ((std::vector<std::string>{"c:\\app\\a.txt", "C:\\APP\\EXAMPLE.DLL,/R/S", file, "C:\\APP\\B.TXT"}),
            ReadNumberedList("DeleteFile", "File", file));
  // The unused slots leave no entries behind, so the list has one item.
  EXPECT_EQ((std::vector<std::string>{"txt,txtfile"}), ReadNumberedList("RestoreRelate", "Key", file));
}

TEST(UnSetupIni, LoadingLeavesTheEarlierFileAsItWas) {
  TempFolder app, work;
  const std::string content = "[DeleteFile]\r\nFile1=C:\\A\r\n[RestoreRelate]\r\nKey1=abc,\r\n";
  app.Write("UNSETUP.INI", content);
  UnSetupRecord r;
  LoadEarlierUnSetup(app.File("UNSETUP.INI"), work.Path(), r);
  // Compares the whole text, so even a rewrite with equal keys but another layout would show.
  EXPECT_EQ(content, app.Read("UNSETUP.INI"));
}

TEST(UnSetupIni, NoEarlierInstallation) {
  TempFolder app, work, other;
  {
    UnSetupRecord r;
    LoadEarlierUnSetup(app.File("UNSETUP.INI"), work.Path(), r);
    // Without an earlier file no copy is made either.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(work.File("UNSETUPB.INI").c_str()));
    EXPECT_TRUE(r.DeleteFolderList.empty() && r.DeleteFileList.empty() && r.DeleteShortCutList.empty() &&
                r.DeleteRegistryList.empty() && r.AddDeleteFileList.empty());
    for (const std::string& slot : r.RestoreSlots) EXPECT_EQ("", slot);
  }
  // A copy left in the work folder is no earlier installation of this folder.
  other.Write("UNSETUPB.INI", "[DeleteFile]\r\nFile1=C:\\STALE.TXT\r\n");
  UnSetupRecord r;
  // The second folder serves as the work folder here. A loader that read the copy without first
  // finding the earlier file would pick up C:\STALE.TXT.
  LoadEarlierUnSetup(app.File("UNSETUP.INI"), other.Path(), r);
  EXPECT_TRUE(r.DeleteFileList.empty());
}

TEST(UnSetupIni, ListsOfAnEarlierFileStopAtGapsButSlotsDoNot) {
  TempFolder app, work;
  app.Write("UNSETUP.INI",
            "[DeleteFile]\r\nFile1=C:\\A\r\nFile3=C:\\C\r\n[DeleteFolder]\r\nFolder2=C:\\F\\\r\n"
            "[RestoreRelate]\r\nKey2=abc,\r\nKey7=def,deffile\r\nKey9=ABC,\r\nKey21=ghi,\r\n");
  UnSetupRecord r;
  LoadEarlierUnSetup(app.File("UNSETUP.INI"), work.Path(), r);
  // File2 is missing, so reading ends after File1 and C:\C is not loaded. The folder list has no
  // Folder1 and stays empty for the same reason.
  EXPECT_EQ("C:\\A|", r.DeleteFileList);
  EXPECT_EQ("", r.DeleteFolderList);
  // Slots are packed on loading and lose their old numbers: Key2 goes to index 0 and Key7 to index
  // 1.
  EXPECT_EQ("abc,", r.RestoreSlots[0]);
  EXPECT_EQ("def,deffile", r.RestoreSlots[1]);
  // Key9 is refused because "ABC," matches the first slot apart from letter case, and Key21 lies
  // beyond the twenty slots.
  EXPECT_EQ("", r.RestoreSlots[2]);
}
