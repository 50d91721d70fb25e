/*
 * Merges, writes and numbers the entries of the uninstall information file, which the uninstall
 * run reads back section by section. LoadEarlierUnSetup has to run before WriteUnSetupIni, because
 * the latter deletes the file and rebuilds it from the record alone. Each list item is placed by
 * its first field through FindIniIndex, so a path recorded twice ends up under one number. Writing
 * empties the record's lists but leaves its restore slots filled.
 */
#include <windows.h>

#include "UnSetupIni.h"

#include "Environment.h"
#include "FileOps.h"
#include "SetupLists.h"
#include "uIniFile.h"
#include "uStrOp.h"

// Probes the numbers from 1 and stops at the first entry that is missing or has an empty first
// field, so numbering stays without gaps. With File1=C:\A\x.dll and File2=C:\A\y.dll,/S, the item
// "c:\a\Y.DLL,/F" gives 2 and "C:\A\z.dll" gives 3.
int FindIniIndex(const std::string& item, const std::string& section, const std::string& prefix,
                 const std::string& file) {
  const std::string first = GetToken(item, ",", 1);
  for (int n = 1;; ++n) {
    const std::string field = GetToken(ReadIniString(section, prefix + std::to_string(n), "", file), ",", 1);
    if (field.empty()) return n;
    if (::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, field.data(), int(field.size()), first.data(),
                         int(first.size())) == CSTR_EQUAL)
      return n;
  }
}

bool IsSetupOnly(const std::string& unsetupTitle) { return MBPosText("Setup Only.", unsetupTitle) > 0; }

// Relies on slots being filled from the front: the filled ones are all compared before the first
// empty one is reached. With every slot filled the value is dropped and the result is false.
bool AddLoadedRestoreSlot(UnSetupRecord& record, const std::string& value) {
  if (value.empty()) return false;
  for (std::string& slot : record.RestoreSlots) {
    if (slot.empty()) {
      slot = value;
      return true;
    }
    if (MBPosText(value, slot) > 0) return false;
  }
  return false;
}

bool AddRestoreSlot(UnSetupRecord& record, const std::string& ext, const std::string& previous) {
  // All slots are searched before one is taken. An extension already recorded keeps its earlier
  // previous association, so a repeated setup does not replace it with the one the setup itself
  // made.
  for (const std::string& slot : record.RestoreSlots)
    if (!slot.empty() && MBPosText(ext, GetToken(slot, ",", 1)) > 0) return false;
  for (std::string& slot : record.RestoreSlots) {
    if (slot.empty()) {
      // An empty previous still leaves the comma: "txt," makes the uninstall run delete the ".txt"
      // key instead of writing a value back.
      slot = ext + "," + previous;
      return true;
    }
  }
  return false;
}

void LoadEarlierUnSetup(const std::string& unsetupIni, const std::string& workFolder, UnSetupRecord& record) {
  const std::string copy = workFolder + "UNSETUPB.INI";
  if (!FileExists(unsetupIni)) return;  // no earlier installation: everything stays empty
  CopyFileForce(unsetupIni, copy);
  // Every possible number is tried, so a gap in the earlier file does not end the search; empty
  // values are skipped and the slots close up.
  for (int n = 1; n <= RestoreSlotCount; ++n)
    AddLoadedRestoreSlot(record, ReadIniString("RestoreRelate", "Key" + std::to_string(n), "", unsetupIni));
  // Section and prefix have to match those in WriteUnSetupIni and in the uninstall run; a name
  // changed in one place only would lose its entries without an error.
  const struct {
    std::string UnSetupRecord::*list;
    const char* section;
    const char* prefix;
  } lists[] = {{&UnSetupRecord::DeleteFolderList, "DeleteFolder", "Folder"},
               {&UnSetupRecord::DeleteFileList, "DeleteFile", "File"},
               {&UnSetupRecord::DeleteShortCutList, "DeleteShortCut", "File"},
               {&UnSetupRecord::DeleteRegistryList, "DeleteRegistry", "Key"},
               {&UnSetupRecord::AddDeleteFileList, "AddDeleteFile", "File"}};
  for (const auto& l : lists)
    for (const std::string& v : ReadNumberedList(l.section, l.prefix, copy)) AppendItem(record.*l.list, v);
}

void WriteUnSetupItem(const std::string& item, const std::string& section, const std::string& prefix,
                      const std::string& file, bool keepShared) {
  const std::string key = prefix + std::to_string(FindIniIndex(item, section, prefix, file));
  std::string value = item;
  if (keepShared) {
    // The entry is replaced as a whole, so an earlier "/S" has to be carried over; without it the
    // uninstall run would neither lower the shared count nor delete the file. Over an earlier
    // "C:\A\x.dll,/S", the item "C:\A\x.dll" is written as "C:\A\x.dll,/S" and "C:\A\x.dll,/F" as
    // "C:\A\x.dll,/F/S".
    const std::string earlier = ReadIniString(section, key, "", file);
    if (MBPosText("/S", earlier) > 0 && MBPosText("/S", value) == 0)
      value += Has(value, ",/") ? "/S" : ",/S";
  }
  WriteIniString(section, key, value, file);
}

void WriteUnSetupIni(const std::string& file, UnSetupRecord& record, const UnSetupInfo& info,
                     const std::function<void(const std::string&)>& status) {
  auto say = [&](const char* text) {
    if (status) status(text);
  };
  // With the old file gone, FindIniIndex meets only entries written in this call, and no old
  // numbers are left behind the new ones.
  DeleteFileOp(file);
  WriteIniString("Information", "Message1", "Tarsel! Setup 200x UnSetup(UnInstall) Initialize File", file);
  WriteIniString("Information", "Message2", "！！！　警告　！！！", file);
  WriteIniString("Information", "Message3", "このファイルをエディタなどで書き換えたり，削除しないでください．", file);
  WriteIniString("Information", "Message4", "書き換えた場合，アンセットアップ動作の保証はできません．", file);
  WriteIniString("Title", "UnSetup", info.title, file);
  WriteIniString("SetupFolder", "Folder", info.folder, file);
  const struct {
    std::string UnSetupRecord::*list;
    const char* status;
    const char* section;
    const char* prefix;
  } lists[] = {
      {&UnSetupRecord::DeleteFolderList,
       "アンセットアップ情報(削除フォルダ)を更新しています．しばらくお待ちください．．．", "DeleteFolder", "Folder"},
      {&UnSetupRecord::DeleteFileList,
       "アンセットアップ情報(削除ファイル)を更新しています．しばらくお待ちください．．．", "DeleteFile", "File"},
      {&UnSetupRecord::DeleteShortCutList,
       "アンセットアップ情報(削除ショートカット)を更新しています．しばらくお待ちください．．．", "DeleteShortCut",
       "File"},
      {&UnSetupRecord::DeleteRegistryList,
       "アンセットアップ情報(削除レジストリ)を更新しています．しばらくお待ちください．．．", "DeleteRegistry", "Key"},
      {&UnSetupRecord::AddDeleteFileList,
       "アンセットアップ情報(追加削除ファイル)を更新しています．しばらくお待ちください．．．", "AddDeleteFile",
       "File"}};
  for (const auto& l : lists) {
    say(l.status);
    std::string& list = record.*l.list;
    // Items are taken off as they are written, so the record cannot be written a second time with
    // its lists intact.
    while (!list.empty()) {
      const std::string item = TakeItem(list);
      // An empty item would only be written over the first free number and read as the end.
      if (item.empty()) continue;
      WriteUnSetupItem(item, l.section, l.prefix, file, l.list == &UnSetupRecord::DeleteFileList);
    }
  }
  say("アンセットアップ情報(復元関連付け)を更新しています．しばらくお待ちください．．．");
  // Slot 0 becomes Key1. The slots are filled from the front, so the keys have no gap at which a
  // numbered read would stop early.
  for (int i = 0; i < RestoreSlotCount; ++i)
    if (!record.RestoreSlots[i].empty())
      WriteIniString("RestoreRelate", "Key" + std::to_string(i + 1), record.RestoreSlots[i], file);
  if (!info.option.empty()) WriteIniString("UnSetupOption", "CheckBox", info.option, file);
  if (!info.registryKey.empty()) WriteIniString("UnSetupRegistryKey", "Key", info.registryKey, file);
}

// While this key is missing, the uninstall run leaves the program's section in TASET98.INI alone.
void WriteUnSetupProgramId(const std::string& file, const std::string& programId) {
  WriteIniString("ProgramID", "ID", programId, file);
}
