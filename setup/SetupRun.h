#pragma once
// The setup run: associations, size count, free space, install folder, earlier installation,
// folders and files, then shortcuts, registry, INI entries, associations, the uninstaller and
// the uninstall information. The wizard drives it through the hooks.
#include <string>
#include <functional>
#include <vector>

#include "SetupLists.h"
#include "UnSetupIni.h"

struct SetupRunHooks {
  std::function<void(const std::string&)> status;  // shows a status text and processes messages
  std::function<bool()> aborted;                   // the abort test: true ends the run
  std::function<void()> pause;                     // the pause between steps
  // Progress of the files: bar position (0..100) and its text, then messages are processed.
  std::function<void(int, const std::string&)> progress;
  std::function<void(int)> wait;                   // a fixed wait in milliseconds
  std::function<void(bool)> abortEnabled;          // the progress window's abort button
  std::function<void(bool)> progressShown;         // the progress frame of the file phase
  // The log page: shows the text under the caption and returns when the user goes on.
  std::function<void(const std::string&, const std::string&)> showLog;
};

enum SetupRunResult {
  srGoOn,     // the step is done
  srAborted,  // the user aborted: return at once
  srStopped   // the run stops early: the installer ends
};

class SetupRun {
 public:
  // Run state.
  std::string SetupType = "1";
  bool OverWrite = false;
  bool SizesKnown = true;
  int EntryCount = 0;
  long long TotalBytes = 0;  // 64-bit, so that large products do not wrap
  long long CopiedBytes = 0;
  int DoneCount = 0;
  int DiskNumber = 1;
  int FailureCount = 0;
  std::string FailureLog;
  UnSetupRecord Record;
  // The wizard's shortcut boxes: desktop, start menu, startup, send to.
  bool ShortCutDesktop = false, ShortCutStartMenu = false, ShortCutStartUp = false, ShortCutSendTo = false;
  std::vector<RelatePair> RelatePairs;
  std::string UnSetupIniPath;
  SetupRunHooks Hooks;

  void AddFailure(const std::string& kind, const std::string& path, const std::string& reason);
  void AddFailure(const std::string& kind, const std::string& path, int code);

  void ReadAssociations();  // Relate Name1..20 / File1..20 into RelatePairs
  SetupRunResult CountSources();
  // The free space of the drive of folderText against TotalBytes, when the sizes are known.
  SetupRunResult CheckFreeSpace(const std::string& folderText);
  // Sets (App), (Set) and UnSetupIniPath; makes the folder when the user agrees.
  SetupRunResult PrepareInstallFolder(const std::string& folderText);
  void LoadEarlierInstallation();  // the merge with an earlier UNSETUP.INI
  SetupRunResult MakeFolders();
  SetupRunResult CopyFiles();
  // The steps above in their order, from the opening status texts to the last file, for the
  // folder typed in the wizard. Clears RebootNeeded and FilesLocked first.
  SetupRunResult PrepareAndCopy(const std::string& folderText);

  // Second half: shortcuts, registry, INI entries, uninstall extras, associations, the
  // uninstaller, the uninstall information, the failure log and the end.
  SetupRunResult MakeShortCuts();
  SetupRunResult WriteRegistryValues();
  SetupRunResult WriteIniEntries();
  void RecordUninstallExtras();
  SetupRunResult MakeAssociations();
  void InstallUninstaller();  // the uninstaller copy and the remembered install folder
  void WriteUninstallInformation();
  void OfferFailureLog();
  void Finish();  // completion message, the described program or the restart request
  // The steps above in their order. Registry and shell-link errors are thrown.
  SetupRunResult Complete();

 private:
  void Status(const std::string& text);
  bool Aborted();
  void Pause();
  bool ShortCutChosen(ShortCutChoice choice) const;
  // Size of a source by a directory search; false when it is not found.
  bool SourceSize(const std::string& path, long long& size);
};

// ================================================================================================
// Setup run, second half: constants shared with the uninstaller and the tests.
// ================================================================================================
// (Win) + "UNTS200X.EXE".
std::string UninstallerPath();
// The uninstaller path, a blank and the information file in double quotes.
std::string UninstallString(const std::string& unsetupIni);
// The completion text, with the uninstall hint unless the title says "Setup Only.".
std::string CompletionText(const std::string& unsetupTitle);
// The install folder typed in the wizard, normalised; "" when it is empty, relative or a drive
// or share root (the run does not start then).
std::string InstallFolderOf(const std::string& folderText);
extern const char* const InstallFolderRefusedText;
