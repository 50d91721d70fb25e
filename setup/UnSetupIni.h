#pragma once
// Uninstall information file "UNSETUP.INI".
#include <string>
#include <functional>

constexpr int RestoreSlotCount = 20;

// What the uninstall information records: five item lists and the association restore slots.
struct UnSetupRecord {
  std::string DeleteFolderList, DeleteFileList, DeleteShortCutList, DeleteRegistryList, AddDeleteFileList;
  std::string RestoreSlots[RestoreSlotCount];
};

// The uninstall title says that no uninstall information is kept.
bool IsSetupOnly(const std::string& unsetupTitle);
// A slot read back from an earlier file: skipped when a filled slot contains it.
bool AddLoadedRestoreSlot(UnSetupRecord& record, const std::string& value);
// A new association: the first free slot, unless a slot's extension contains ext.
bool AddRestoreSlot(UnSetupRecord& record, const std::string& ext, const std::string& previous);
// The merge with an earlier installation: copies unsetupIni (when it exists) to
// workFolder + "UNSETUPB.INI", loads the restore slots from unsetupIni and the five lists from the copy.
void LoadEarlierUnSetup(const std::string& unsetupIni, const std::string& workFolder, UnSetupRecord& record);

// Number of the entry prefix+n of the section whose first field equals the item's (letter case
// ignored), else the first free number.
int FindIniIndex(const std::string& item, const std::string& section, const std::string& prefix,
                 const std::string& file);
// Writes one list item under FindIniIndex's number; DeleteFile items keep an earlier "/S".
void WriteUnSetupItem(const std::string& item, const std::string& section, const std::string& prefix,
                      const std::string& file, bool keepShared);

struct UnSetupInfo {
  std::string title;       // UnSetupTitle
  std::string folder;      // the install folder, ending with "\"
  std::string option;      // Extend UnSetupOption; "" not written
  std::string registryKey; // UninstallKeyPath of the subkey
  std::string programId;
};
// Deletes the file, then writes everything but ProgramID in the file's order, emptying the
// record's lists. status gets the text of each stage.
void WriteUnSetupIni(const std::string& file, UnSetupRecord& record, const UnSetupInfo& info,
                     const std::function<void(const std::string&)>& status = nullptr);
// The last key of the file, written after the entry in the Windows list.
void WriteUnSetupProgramId(const std::string& file, const std::string& programId);
