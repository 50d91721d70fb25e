/*
 * Carries out an installation described by numbered entries in the work ini. RunSetup copies the
 * wizard's choices into a SetupRun and ties its hooks to the progress window, then calls
 * PrepareAndCopy and, when that returns srGoOn, Complete. Steps hand back a SetupRunResult, and
 * anything but srGoOn ends the sequence without undoing what was already done. Along the way
 * Record gathers what the uninstaller must remove or restore, and FailureLog gathers errors that
 * do not stop the run. PathMacroValues, RebootNeeded and FilesLocked are shared outside the class,
 * and the folder macros must be set before entries are expanded.
 */
#include <windows.h>
#include <shellapi.h>

#include "SetupRun.h"

#include "Environment.h"
#include "FileOps.h"
#include "Main.h"
#include "Status.h"
#include "Back.h"
#include "SystemOps.h"
#include "cl/application.h"
#include "cl/dialogs.h"
#include "cl/registry.h"
#include "uIniFile.h"
#include "uStrOp.h"

// ================================================================================================
// Setup run, first half.
// ================================================================================================

void SetupRun::Status(const std::string& text) {
  // The hooks are optional. Calling an empty std::function throws, so each one is tested before
  // use.
  if (Hooks.status) Hooks.status(text);
}
// Without a hook the answer is false, so such a run cannot be aborted.
bool SetupRun::Aborted() { return Hooks.aborted && Hooks.aborted(); }
void SetupRun::Pause() {
  if (Hooks.pause) Hooks.pause();
}

// Adds to the log and goes on with the run. FailureCount is what OfferFailureLog tests at the end,
// so text and count must change together.
void SetupRun::AddFailure(const std::string& kind, const std::string& path, const std::string& reason) {
  FailureLog += FailureEntry(kind, path, reason);
  ++FailureCount;
}
// For Windows error codes: the code is turned into its message text and passed to the overload
// above.
void SetupRun::AddFailure(const std::string& kind, const std::string& path, int code) {
  AddFailure(kind, path, GetErrorText(code));
}

// Reads the size from the directory entry, so the file is not opened. It may also clear SizesKnown
// as a side effect, while still returning true because the file was found.
bool SetupRun::SourceSize(const std::string& path, long long& size) {
  WIN32_FIND_DATAA found;
  HANDLE h = ::FindFirstFileA(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::FindClose(h);
  // Only the low half is taken and read as signed, so a file of 3,000,000,000 bytes comes out
  // negative and is treated as a size that cannot be counted.
  const int bytes = int(found.nFileSizeLow);  // the 32-bit size
  if (bytes < 0) {
    SizesKnown = false;
    size = 0;
  } else {
    // An empty file counts as one byte, so it still moves the progress and a total made of empty
    // files is not zero.
    size = bytes == 0 ? 1 : bytes;
  }
  return true;
}

// The pairs are kept as read and parsed later in MakeAssociations, which therefore depends on this
// call having run first.
void SetupRun::ReadAssociations() {
  RelatePairs = ReadRelatePairs(WorkIni);
  Pause();
}

// Walks the same entries as CopyFiles, with the same SetupType, to get EntryCount and TotalBytes
// in advance. It runs before the install folder macros are set, which is why the name comes from
// CountSourceName and not from an expanded entry.
SetupRunResult SetupRun::CountSources() {
  Status("セットアップに必要な容量を調べています．．．");
  if (Aborted()) return srAborted;
  Pause();
  for (int n = 1;; ++n) {
    const std::string value = ReadCopyFileValue(SetupType, n, WorkIni);
    if (value.empty()) break;
    // Counted even when the source is missing, since CopyFiles also counts a skipped entry as
    // done.
    ++EntryCount;
    const std::string source = ExeDir + CountSourceName(value);
    long long size = 0;
    // One source that is missing, for instance because it lies on a later disk, makes the total
    // unusable. SizesKnown then stays false, which turns off the free space check and makes the
    // progress go by entry number.
    if (FileExists(source) && SourceSize(source, size))
      TotalBytes += size;
    else
      SizesKnown = false;
  }
  return srGoOn;
}

// A shortage or a failed query is a question to the user, not an end in itself: the run stops only
// on "No".
SetupRunResult SetupRun::CheckFreeSpace(const std::string& folderText) {
  if (!SizesKnown) return srGoOn;
  Status("ディスクの空き容量をチェックしています．．．");
  const std::string drive = DrivePart(folderText);
  // Starting at -1 means that a value left untouched by both queries is below any total, so the
  // question is still asked.
  long long freeBytes = -1;
  bool ok = GetDiskFreeEx(drive, freeBytes);
  if (!ok) ok = GetDiskFree(drive, freeBytes);
  // Exactly enough space also counts as short: 5000 bytes free for 5000 bytes of files brings up
  // the question.
  if (freeBytes <= TotalBytes) {
    const std::string text =
        ok ? std::string("ディスクの空き容量が不足しているため，エラーになる可能性があります．\r\n"
                         "このままセットアップを続行しますか？")
           : "ディスクの空き容量取得関数が失敗しました．\r\nセットアップに必要なディスク容量は " +
                 std::to_string(TotalBytes) + " Byteです．\r\n空き容量があるようであれば，"
                 "セットアップを続行してください．\r\n\r\nセットアップを続行しますか？";
    if (MsgBox(text, "空き容量不足", 0x24) == IDNO) {
      MsgBox("セットアップを続行できませんでした．", "セットアップ中止", 0x10);
      return srStopped;
    }
  }
  Pause();
  return srGoOn;
}

// Settles the folder that the later steps build on. It must come before MakeFolders and CopyFiles,
// whose entries are expanded with the values set here.
SetupRunResult SetupRun::PrepareInstallFolder(const std::string& folderText) {
  Status("セットアップフォルダをチェックしています．．．");
  if (Aborted()) return srAborted;
  const std::string app = AddPathDelim(folderText, "B");
  PathMacroValues[pmApp] = app;
  if (!FolderExists(app)) {
    // Stays false both when the user declines and when the creation fails, so the two cases share
    // the stop below.
    bool made = false;
    if (MsgBox(app + "\r\n\r\nこのフォルダは存在しません．作成してもよろしいですか？", "フォルダ作成", 0x24) == IDYES) {
      made = ForceFolders(app);
      if (!made)
        MsgBox("セットアップフォルダの作成に失敗しました．\r\n\r\nプログラム作者へご報告ください．", "致命的エラー",
               0x10);
    }
    if (!made) {
      MsgBox("セットアップを続行できませんでした．", "セットアップ中止", 0x10);
      return srStopped;
    }
  }
  // The first two characters plus a backslash: "C:\Tools\App\" gives "C:\".
  PathMacroValues[pmSet] = LeftStr(app, 2) + "\\";
  UnSetupIniPath = app + "UNSETUP.INI";
  return srGoOn;
}

// Has to run after UnSetupIniPath is set and before the first AppendItem, so that this run's items
// are added to the record of the earlier installation.
void SetupRun::LoadEarlierInstallation() { LoadEarlierUnSetup(UnSetupIniPath, WorkFolder, Record); }

// Makes the folders in the order of their numbers. CreateDirectory makes a single level, so a
// parent must exist or be listed before its child.
SetupRunResult SetupRun::MakeFolders() {
  for (int n = 1;; ++n) {
    const std::string value = ReadIniString("MakeFolder", "Folder" + std::to_string(n), "", WorkIni);
    if (value.empty()) break;
    const std::string path = MakeFolderPath(value);
    Status("フォルダを作成しています．．．\r\nCreating -> " + path);
    if (Aborted()) return srAborted;
    const BOOL created = ::CreateDirectoryA(path.c_str(), nullptr);
    // The error code is fetched directly after the call, before another API call can replace it.
    const int code = created ? 0 : int(::GetLastError());
    // A folder that was already there is no failure, and it is recorded for removal like a new
    // one.
    if (created || code == ERROR_ALREADY_EXISTS)
      AppendItem(Record.DeleteFolderList, path);
    else
      AddFailure("<Folder> ", path, code);
    Pause();
  }
  return srGoOn;
}

// Handles one entry per pass: disk change, source check, expansion, overwrite decision, copy,
// recording, then progress. A missing or uncopyable file is logged and the loop goes on; only a
// cancelled disk change or an abort leaves it early.
SetupRunResult SetupRun::CopyFiles() {
  for (int n = 1;; ++n) {
    const std::string value = ReadCopyFileValue(SetupType, n, WorkIni);
    if (value.empty()) break;
    const CopyFileItem item = ParseCopyFileEntry(ExpandMacros(value));
    std::string source = item.source, destination = item.destination;
    const std::string& options = item.options;
    bool skipped = false;
    if (item.diskChange) {
      // DiskNumber starts at 1, so the first change asks for disk 2.
      ++DiskNumber;
      // Asks again until the source of this entry can be found, so a wrong disk does not get past
      // this point. Cancel is the only other way out.
      for (;;) {
        if (MsgBox(std::to_string(DiskNumber) + "枚目のディスクに交換してください．", "ディスク交換", 0x41) ==
            IDCANCEL) {
          MsgBox("セットアップを続行できませんでした．", "致命的エラー", 0x10);
          return srStopped;
        }
        if (FileExists(source)) break;
      }
    }
    if (!FileExists(source)) {
      Status("ファイルが存在しないためコピーをスキップしています．．．\r\nSkipping -> " + destination);
      if (Aborted()) return srAborted;
      AddFailure("<File> ", source, std::string("コピー元のファイルが見つかりません．\r\n"));
      ++DoneCount;
      skipped = true;
    }
    if (!skipped) {
      // Remembered now because the expansion below replaces source with another path.
      const std::string keptName = FileNamePart(source);
      if (item.compressed) {
        // The result holds two paths separated by a comma, first the expanded source, then the
        // final target. Both replace the parsed values, as the target's real name may be known
        // only after expansion.
        const std::string r = ExpandLzFile(source, destination);
        destination = GetToken(r, ",", 2);
        source = GetToken(r, ",", 1);
      }
      Status("ファイルをコピーしています．．．\r\nCopying -> " + destination);
      if (Aborted()) return srAborted;
      bool copy = true;
      if (FileExists(destination)) {
        // Without OverWrite the user decides for each existing file. With it there is no question,
        // but only a newer source replaces the target; equal dates leave it alone.
        if (!OverWrite)
          copy = MsgBox(destination + "\r\n\r\nこのファイルは既に存在します．\r\n上書きしてもよろしいですか？",
                        "上書き確認", 0x24) != IDNO;
        else
          copy = FileAge(source) > FileAge(destination);
      }
      // The options are searched as text, so their order does not matter. The shared count is
      // raised here whether or not the file is then copied.
      if (MBPosText("/S", options) > 0) UpdateSharedDllCount(destination, true);
      if (MBPosText("/W", options) > 0) copy = false;
      // A file that is not copied gets code 0 and so takes the success path below, which records
      // it for the uninstaller.
      const int code = copy ? CopyFileForce(source, destination) : 0;
      ++DoneCount;
      if (MBPosText("/R", options) > 0 && FileExists(destination)) RegisterServer(destination, true);
      if (code == 0) {
        // The options are stored behind the path, so "C:\App\a.dll" with ",/S" is recorded as
        // "C:\App\a.dll,/S".
        AppendItem(Record.DeleteFileList, destination + options);
      } else if (code == ERROR_SHARING_VIOLATION) {
        // A target in use is not logged as a failure: its replacement is left to the restart, and
        // this flag makes Finish request one.
        FilesLocked = true;
        ReplaceFileAtReboot(source, destination);
      } else {
        AddFailure("<File> ", destination, code);
      }
      if (item.compressed) {
        DeleteFileOp(source);
        // Back to the compressed original, because CountSources added that file's size. If 40000
        // bytes expand to 100000, the progress must grow by 40000 to end at the total.
        source = ExeDir + keptName;
      }
      if (SizesKnown) {
        long long size = 0;
        if (SourceSize(source, size)) {
          CopiedBytes += size;
        } else {
          // From here on the progress goes by entry number, so the message appears once at most.
          SizesKnown = false;
          MsgBox("ファイルサイズの取得に失敗したため，進行状況の表示方法を変更します．", "内部エラー", 0x30);
        }
      }
    }
    // By bytes when the sizes are known: 1500 of 6000 gives 25. Otherwise by entry: the third of 8
    // gives 37, rounded down. The limits below keep the bar within its range if files differ from
    // what was counted.
    long long position = 100;
    if (SizesKnown && TotalBytes > 0)
      position = CopiedBytes * 100 / TotalBytes;
    else if (!SizesKnown && EntryCount > 0)
      position = (long long)n * 100 / EntryCount;
    if (position < 0) position = 0;
    if (position > 100) position = 100;
    if (Hooks.progress)
      Hooks.progress(int(position), std::to_string(position) + "%(" + std::to_string(DoneCount) + "/" +
                                        std::to_string(EntryCount) + ")");
    if (Aborted()) return srAborted;
    Pause();
  }
  // The uninstall information file is itself put on the list of files to delete, behind the copied
  // ones.
  AppendItem(Record.DeleteFileList, UnSetupIniPath);
  return srGoOn;
}

// The order matters: the count feeds the space check, and the folder step sets the paths that the
// rest uses. The abort button is enabled only after the questions about space and folder are
// settled.
SetupRunResult SetupRun::PrepareAndCopy(const std::string& typedFolder) {
  RebootNeeded = false;
  FilesLocked = false;
  const std::string folderText = InstallFolderOf(typedFolder);
  if (folderText.empty()) {
    MsgBox(InstallFolderRefusedText, "警告", MB_ICONWARNING);
    return srStopped;
  }
  Status("セットアップを開始します．．．");
  if (Hooks.wait) Hooks.wait(1000);
  Status("セットアップの情報を作成しています．．．");
  ReadAssociations();
  SetupRunResult r = CountSources();
  if (r == srGoOn) r = CheckFreeSpace(folderText);
  if (r == srGoOn) r = PrepareInstallFolder(folderText);
  if (r != srGoOn) return r;
  LoadEarlierInstallation();
  if (Hooks.abortEnabled) Hooks.abortEnabled(true);
  r = MakeFolders();
  if (r != srGoOn) return r;
  if (Hooks.progressShown) Hooks.progressShown(true);
  r = CopyFiles();
  // The progress frame is hidden only after a full copy phase; after an abort or a stop it is left
  // as it is.
  if (r == srGoOn && Hooks.progressShown) Hooks.progressShown(false);
  return r;
}

// ================================================================================================
// Setup run, second half: shortcuts, registry values, INI entries, uninstall extras,
// associations, the uninstaller, the uninstall information and the end.
// ================================================================================================

std::string UninstallerPath() { return PathMacroValues[pmWin] + "UNTS200X.EXE"; }

// The quotes keep an information path with blanks together as one argument, as in
// C:\WINDOWS\UNTS200X.EXE "C:\My App\UNSETUP.INI".
std::string UninstallString(const std::string& unsetupIni) {
  return UninstallerPath() + " \"" + unsetupIni + "\"";
}

const char* const InstallFolderRefusedText =
    "セットアップフォルダが正しくありません．\r\n"
    "ドライブ名(またはネットワークのサーバー名)から始まる，ドライブのルート以外のフォルダを指定してください．";

// Both RunSetup and PrepareAndCopy use this test, so the wizard and the run refuse the same
// folders.
std::string InstallFolderOf(const std::string& folderText) {
  const std::string folder = NormalFolder(folderText);
  return folder.empty() || IsRootFolder(folder) ? std::string() : folder;
}

std::string CompletionText(const std::string& unsetupTitle) {
  std::string text = "セットアップが完了しました．";
  if (!IsSetupOnly(unsetupTitle))
    text += "\r\n\r\nプログラムのアンセットアップ(アンインストール)は，\r\n"
            "「アプリケーションの追加と削除」から行ってください．";
  return text;
}

namespace {
// Opens (creating) a key below the registry object's root and sets its default value.
void WriteDefaultValue(cl::Registry& reg, const std::string& key, const std::string& value) {
  // The leading backslash makes the path count from the root key and not from a key that is
  // currently open.
  if (!reg.OpenKey("\\" + key, true)) throw cl::RegistryError("Failed to create key " + key, ERROR_ACCESS_DENIED);
  reg.WriteString("", value);
  reg.CloseKey();
}
}  // namespace

// An entry tied to none of the four boxes falls to the default and is made regardless of the
// user's choices.
bool SetupRun::ShortCutChosen(ShortCutChoice choice) const {
  switch (choice) {
    case scDesktop: return ShortCutDesktop;
    case scStartMenu: return ShortCutStartMenu;
    case scStartUp: return ShortCutStartUp;
    case scSendTo: return ShortCutSendTo;
    default: return true;
  }
}

SetupRunResult SetupRun::MakeShortCuts() {
  for (int n = 1;; ++n) {
    ShortCutItem item;
    if (!ReadShortCut(n, WorkIni, item)) break;
    // An unchosen entry is passed over without ending the list; only an empty Make value does
    // that.
    if (!ShortCutChosen(item.choice)) continue;
    Status("ショートカットを作成しています．．．\rCreateTarget -> " + item.target + "\rCreating -> " +
           DelPathDelim(item.link, "T"));
    if (Aborted()) return srAborted;
    const std::string made = CreateShortCut(item.target, item.link, item.workFolder, item.arguments);
    Pause();
    // The path returned by CreateShortCut is recorded, not the one in the entry, so the
    // uninstaller gets the name of the link as made.
    AppendItem(Record.DeleteShortCutList, made);
  }
  return srGoOn;
}

// A failed write throws and is not logged: the exception leaves Complete, so the steps after it do
// not run, and RunSetup reports it.
SetupRunResult SetupRun::WriteRegistryValues() {
  for (int n = 1;; ++n) {
    RegistryItem item;
    if (!ReadRegistryEntry(n, WorkIni, item)) break;
    Status("レジストリを設定しています．．．");
    if (Aborted()) return srAborted;
    WriteRegistryItem(item);
  }
  return srGoOn;
}

// The raw value decides where the list ends; macros are expanded in ParseIniFileEntry.
SetupRunResult SetupRun::WriteIniEntries() {
  for (int n = 1;; ++n) {
    const std::string data = ReadIniString("IniFile", "Data" + std::to_string(n), "", WorkIni);
    if (data.empty()) break;
    Status("Iniファイルを設定しています．．．");
    if (Aborted()) return srAborted;
    const IniItem item = ParseIniFileEntry(data);
    WriteIniString(item.section, item.key, item.value, item.file);  // a failed write is ignored
  }
  return srGoOn;
}

// Only fills Record, so it must come before WriteUninstallInformation saves it.
void SetupRun::RecordUninstallExtras() {
  for (const std::string& key : ReadDeleteRegistryList(WorkIni)) AppendItem(Record.DeleteRegistryList, key);
  for (const std::string& file : ReadAddDeleteFileList(WorkIni)) AppendItem(Record.AddDeleteFileList, file);
}

// Asks for each file type separately, and a refusal skips that one only. For "abc" with the verb
// "open", ".abc" is pointed to "abc_auto_file", and the command goes to
// "abc_auto_file\shell\open\command".
SetupRunResult SetupRun::MakeAssociations() {
  for (const RelatePair& pair : RelatePairs) {
    Status("関連付けを設定しています．．．");
    if (Aborted()) return srAborted;
    const Association a = ParseAssociation(pair);
    if (MsgBox("拡張子 *." + a.ext + " を\r\n" + a.program + "\r\nに関連付けします．よろしいですか？",
               "関連付けの確認", 0x24) != IDYES)
      continue;
    {
      cl::Registry reg(HKEY_CLASSES_ROOT);
      if (!reg.OpenKey("." + a.ext, true))
        throw cl::RegistryError("Failed to create key ." + a.ext, ERROR_ACCESS_DENIED);
      // The old file type must be read before it is overwritten below, otherwise there would be
      // nothing to restore at uninstall.
      const std::string previous = reg.ValueExists("") ? reg.ReadString("") : std::string();
      AddRestoreSlot(Record, a.ext, previous);  // nothing recorded when all slots are taken
    }
    cl::Registry reg(HKEY_CLASSES_ROOT);
    const std::string type = a.ext + "_auto_file";
    WriteDefaultValue(reg, "." + a.ext, type);
    WriteDefaultValue(reg, type, a.description);
    WriteDefaultValue(reg, type + "\\DefaultIcon", a.icon);
    WriteDefaultValue(reg, type + "\\shell\\" + a.verb + "\\command", a.command);
  }
  return srGoOn;
}

// Marks the end of the part that can be aborted. A failed copy goes to the failure log and the run
// continues.
void SetupRun::InstallUninstaller() {
  Status("アンセットアップ情報を更新しています．しばらくお待ちください．．．");
  if (Hooks.abortEnabled) Hooks.abortEnabled(false);
  // Shared by every product of this installer: replaced only by a newer copy.
  const std::string copy = WorkFolder + "SETUPB.EXE", uninstaller = UninstallerPath();
  if (FileAge(copy) > FileAge(uninstaller)) {
    const int code = CopyFileForce(copy, uninstaller);
    if (code != 0) AddFailure("<SetupFile> ", uninstaller, code);
  }
  // The profile call with three nulls changes no value: it flushes the system's cached copy of the
  // file. The folder is then stored in a section named by ProgramId, and without a ProgramId
  // nothing is stored.
  const std::string remembered = PathMacroValues[pmWin] + "TASET98.INI";
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, remembered.c_str());
  if (!ProgramId.empty()) WriteIniString(ProgramId, "Folder", PathMacroValues[pmApp], remembered);
}

// Writes the information file first and then the entry that lets Windows start the uninstaller
// with it. By now Record must be complete, as later additions would not be saved.
void SetupRun::WriteUninstallInformation() {
  UnSetupInfo info;
  info.title = UnSetupTitle;
  info.folder = PathMacroValues[pmApp];
  info.option = ReadIniString("Extend", "UnSetupOption", "", WorkIni);
  // Without a subkey name of its own the entry would land on the Uninstall key itself, which
  // the uninstall run would then delete with every other program's entry.
  const std::string entry = UninstallKeyPath(ReadUnSetupKey(WorkIni, UnSetupTitle));
  // Comes back empty unless the path names exactly one subkey below the Uninstall key. In that
  // case the failure is logged, the information file is still written, and no registry entry is
  // made.
  info.registryKey = UninstallEntryKey(entry);
  if (info.registryKey.empty())
    AddFailure("<Registry> HKEY_LOCAL_MACHINE\\", entry,
               std::string("アンセットアップ情報のキー名が空または正しくないため，"
                           "「アプリケーションの追加と削除」への登録を行いませんでした．\r\n"));
  info.programId = ProgramId;
  WriteUnSetupIni(UnSetupIniPath, Record, info, [this](const std::string& text) { Status(text); });
  if (!info.registryKey.empty()) {
    cl::Registry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(info.registryKey, true))
      throw cl::RegistryError("Failed to create key " + info.registryKey, ERROR_ACCESS_DENIED);
    reg.WriteString("DisplayName", ReadUnSetupDisplay(WorkIni, UnSetupTitle));
    reg.WriteString("UninstallString", UninstallString(UnSetupIniPath));
    reg.CloseKey();
  }
  WriteUnSetupProgramId(UnSetupIniPath, ProgramId);
}

// Covers the uninstaller copy and the uninstall entry too, so it has to follow those steps. The
// log page is left out when no hook is set.
void SetupRun::OfferFailureLog() {
  if (FailureCount <= 0) return;
  Status("セットアップで一部の処理が失敗しました．");
  if (MsgBox("フォルダの作成・ファイルのコピーで，一部の処理が失敗しました．\r\n詳細を表示しますか？", "警告", 0x34) ==
          IDYES &&
      Hooks.showLog)
    Hooks.showLog("作成・コピー処理失敗　詳細表示", FailureLog);
}

// Either a restart is requested or the completion message is shown and the described program
// started, never both. With a restart pending the program is not started, even if one is given.
void SetupRun::Finish() {
  ExecuteItem exe = ReadExecuteFile(WorkIni);
  if (FilesLocked) exe.reboot = true;  // the locked files need the restart first
  if (!exe.reboot) {
    Status("セットアップが完了しました．");
    MsgBox(CompletionText(UnSetupTitle), "完了", 0x40);
  }
  if (exe.reboot) {
    RebootNeeded = true;
    return;
  }
  if (exe.program.empty()) return;
  const std::string program = exe.program, parameters = exe.parameters;
  const int result = cl::UI().Custom("ShellExecute", program + "|" + parameters, [&program, &parameters] {
    return int(INT_PTR(::ShellExecuteA(::GetDesktopWindow(), "open", program.c_str(),
                                       parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL)));
  });
  // ShellExecute reports success with a value above 32; 32 and below are error codes.
  if (result <= 32)
    MsgBox("終了後プログラムの起動に失敗しました．\r\niniファイルの記述ミスの可能性があります．\r\n"
           "プログラム提供者へご報告ください．",
           "警告", 0x30);
}

// Follows a PrepareAndCopy that returned srGoOn, since it relies on its paths, pairs and Record.
// For a setup-only title the uninstaller is still brought up to date, but no uninstall information
// is written.
SetupRunResult SetupRun::Complete() {
  SetupRunResult r = MakeShortCuts();
  if (r == srGoOn) r = WriteRegistryValues();
  if (r == srGoOn) r = WriteIniEntries();
  if (r != srGoOn) return r;
  RecordUninstallExtras();
  r = MakeAssociations();
  if (r != srGoOn) return r;
  // No abort from here on.
  InstallUninstaller();
  if (!IsSetupOnly(UnSetupTitle)) WriteUninstallInformation();
  OfferFailureLog();
  Finish();
  return srGoOn;
}

// ---- The wizard's side of the run --------------------------------------------------------------

void TfrmMain::RunSetup() {
  SetupRun run;
  // Type "2" makes the file list prefer keys such as File3_2 over File3; type "1" reads File3
  // directly.
  run.SetupType = optSelectType2.Checked() ? "2" : "1";
  run.OverWrite = chkOverWrite.Checked();
  run.ShortCutDesktop = chkSCutDesktop.Checked();
  run.ShortCutStartMenu = chkSCutStartMenu.Checked();
  run.ShortCutStartUp = chkSCutStartUp.Checked();
  run.ShortCutSendTo = chkSCutSendTo.Checked();
  // An empty box, a relative path or a drive root would put the product where no uninstall
  // can remove it: the user is asked for another folder on the option page.
  if (InstallFolderOf(txtFolder.Text()).empty()) {
    MsgBox(InstallFolderRefusedText, "警告", MB_ICONWARNING);
    SetFocusedControl(txtFolder);
    return;
  }
  RebootNeeded = false;
  FilesLocked = false;

  // May be null, so each use is guarded and the run then goes on without a display.
  TfrmStatus* progress = frmStatus;
  run.Hooks.status = [this, progress](const std::string& text) {
    if (progress) progress->lblMessage.SetCaption(text);
    App().ProcessMessages();
  };
  // The wizard being disabled is the abort signal. It can change during a run because the status
  // and progress hooks process messages.
  run.Hooks.aborted = [this] { return !Enabled(); };
  // A negative speed would become a huge delay when converted to DWORD, so it is taken as 0.
  run.Hooks.pause = [] { Delay(DWORD(SetupSpeed < 0 ? 0 : SetupSpeed)); };
  run.Hooks.wait = [](int ms) { Delay(DWORD(ms)); };
  run.Hooks.progress = [this, progress](int position, const std::string& text) {
    if (progress) {
      progress->prgStatus.SetPosition(position);
      progress->lblStatus.SetCaption(text);
    }
    App().ProcessMessages();
  };
  run.Hooks.abortEnabled = [progress](bool enabled) {
    if (progress) progress->btnAbort.SetEnabled(enabled);
  };
  run.Hooks.progressShown = [progress](bool shown) {
    if (progress) progress->fraStatus.SetVisible(shown);
  };
  run.Hooks.showLog = [this, progress](const std::string& caption, const std::string& text) {
    txtReadme.SetText("");
    txtReadme.SetText(text);
    btnEvent.SetCaption("続行(&C)");
    btnEvent.SetEnabled(true);
    fraReadme.SetCaption(caption);
    ShowReadme(true);
    Show();
    if (progress) progress->Hide();
    // Keeps the run waiting here while messages are processed, so OfferFailureLog returns only
    // after the user has clicked.
    while (btnEvent.Enabled()) {  // the button's click disables it
      Delay(200);
      App().ProcessMessages();
    }
    Hide();
    Delay(500);
    if (progress) progress->Show();
  };

  // The run's only window: the wizard comes back for the log page alone, with one button.
  Hide();
  Delay(500);
  if (progress) progress->Show();
  btnEnd.SetVisible(false);
  btnEvent.SetLeft((ClientWidth() - btnEvent.Width()) / 2);

  SetupRunResult result;
  try {
    result = run.PrepareAndCopy(txtFolder.Text());
    if (result == srGoOn) result = run.Complete();
  } catch (const std::exception&) {
    // A registry or shell-link error: reported, then the installer ends like after an early
    // stop, since the wizard and the background window cannot be reached any more.
    App().ShowException(std::current_exception());
    // Treated like an early stop, so the dialog is still closed below.
    result = srStopped;
  }
  if (result == srAborted) return;  // the abort handler has ended the wizard
  if (frmBack) frmBack->SetEnabled(true);
  if (result == srGoOn && progress) progress->Close();
  // Set for a stopped run as well as a finished one, so this result does not tell the caller that
  // the installation succeeded.
  SetModalResult(cl::mrOk);
}
