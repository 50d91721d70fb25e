// The uninstall run: removes what the uninstall information records, then ends the installer.
#include <windows.h>

#include "Back.h"
#include "CusDlg.h"
#include "Environment.h"
#include "FileOps.h"
#include "Main.h"
#include "SetupLists.h"
#include "Status.h"
#include "SystemOps.h"
#include "cl/application.h"
#include "cl/dialogs.h"
#include "cl/registry.h"
#include "uIniFile.h"
#include "uStrOp.h"

namespace {

// The status line of the progress window, then one pass of the message queue.
void UnSetupStatus(const std::string& text) {
  if (frmStatus) frmStatus->lblMessage.SetCaption(text);
  cl::App().ProcessMessages();
}

struct UnSetupLog {
  int FailureCount = 0;
  std::string FailureLog;
  void Add(const std::string& kind, const std::string& path, int code) {
    FailureLog += FailureEntry(kind, path, code);
    ++FailureCount;
  }
  void Add(const std::string& kind, const std::string& path, const std::string& reason) {
    FailureLog += FailureEntry(kind, path, reason);
    ++FailureCount;
  }
};

const char* const kDeleteQuestionCaption = "ファイル削除の確認";

// The shared-file question through the delete-confirmation window; "Delete" and "Save" answer
// every later file of the run. True when the file is to be deleted.
bool AskSharedFile(TfrmMain& wizard, const std::string& path) {
  const std::string answer = wizard.lblFormShare.Caption();
  if (answer != "Delete" && answer != "Save" && frmCustomDlg) {
    wizard.lblFormShare.SetCaption("");
    frmCustomDlg->lblMessage.SetCaption(path + "\r\r" +
                                        "この共有ファイルは，現在，他のどのプログラムからも使われていません．\r"
                                        "しかし，今後，他のプログラムで使われる可能性があります．\r"
                                        "このファイルを削除してもよろしいですか？");
    cl::UI().ShowModal(*frmCustomDlg);
  }
  const std::string now = wizard.lblFormShare.Caption();
  return now == "Delete" || now == "Yes";  // closed without a button: the file stays
}

// One copied or extra file: the usage count and the options decide. Win32 code, 0 when the
// file is gone or meant to stay. A count that cannot be read keeps the file; kept says why.
int RemoveRecordedFile(TfrmMain& wizard, const std::string& path, const std::string& options, std::string& kept) {
  auto has = [&options](const char* option) { return MBPosText(option, options) > 0; };
  bool known = true;
  const int shared = GetSharedDllCount(path, &known);
  if (!known) {
    kept = "共有ファイルの使用数を読み取れないため，このファイルは削除しませんでした．\r\n";
    return 0;
  }
  if (shared == 0) {
    if (has("/C")) {
      const int answer = MsgBox(path + "\r\r" + "このファイルを削除してもよろしいですか？\r\r" +
                                    "<<　注意　>>\r" + "DLL/OCXなどは他のプログラムでも使用される可能性があります．\r" +
                                    "確実に使用されないことがわかっている場合のみ削除してください．",
                                kDeleteQuestionCaption, 0x24);
      return answer == IDYES ? DeleteFileOp(path) : 0;
    }
    if (has("/L")) return 0;
    if (has("/F")) return DeleteFileOp(path);
    if (IsOcxOrDll(path) &&
        (MBPosText(PathMacroValues[pmWin], path) > 0 || MBPosText(PathMacroValues[pmSys], path) > 0)) {
      const int answer = MsgBox(path + "\r\r" + "このDLL/OCXファイルは，共有登録されていませんが，\r" +
                                    "今後，他のプログラムで使われる可能性があります．\r" +
                                    "このファイルを削除してもよろしいですか？",
                                kDeleteQuestionCaption, 0x24);
      return answer == IDYES ? DeleteFileOp(path) : 0;
    }
    return DeleteFileOp(path);
  }
  if (!has("/S")) return 0;
  int count = 1;
  try {
    count = UpdateSharedDllCount(path, false);
  } catch (const cl::RegistryError&) {
    return 0;  // the count could not be lowered: the file stays in use
  }
  if (count != 0) return 0;  // still in use, or a count that was already out of range
  return AskSharedFile(wizard, path) ? DeleteFileOp(path) : 0;
}

// The failure log on the text page until the user presses "続行(&C)".
void ShowUnSetupLog(TfrmMain& wizard, const std::string& log, const std::string& caption) {
  wizard.txtReadme.SetText("");
  wizard.txtReadme.SetText(log);
  wizard.btnEvent.SetCaption("続行(&C)");
  wizard.btnEvent.SetEnabled(true);
  wizard.fraReadme.SetCaption(caption);
  wizard.ShowReadme(true);
  wizard.Show();
  if (frmStatus) frmStatus->Hide();
  do {
    Delay(200);
    cl::App().ProcessMessages();
  } while (wizard.btnEvent.Enabled());
  wizard.Hide();
  Delay(500);
  if (frmStatus) frmStatus->Show();
}

}  // namespace

void TfrmMain::RunUnSetup() {
  // Option boxes.
  std::string extraPatterns;
  bool wholeFolder = false;
  for (cl::CheckBox* box : {&chkSCutDesktop, &chkSCutStartMenu, &chkSCutStartUp, &chkSCutSendTo})
    box->SetEnabled(false);
  if (chkSCutDesktop.Checked()) {
    if (chkSCutStartMenu.Visible() || chkSCutStartUp.Visible() || chkSCutSendTo.Visible()) {
      AppendItem(extraPatterns, "*.INI");
    } else {
      extraPatterns.clear();
      wholeFolder = true;
    }
  }
  if (chkSCutStartMenu.Checked()) AppendItem(extraPatterns, "*.GID");

  // Windows: the progress window with its status line only; the main button alone, centred.
  Hide();
  if (frmStatus) {
    frmStatus->fraStatus.SetVisible(false);
    frmStatus->btnAbort.SetEnabled(false);
    frmStatus->Show();
  }
  btnEnd.SetVisible(false);
  btnEvent.SetLeft((ClientWidth() - btnEvent.Width()) / 2);
  UnSetupStatus("アンセットアップ(アンインストール)を行っています．．．");

  auto finish = [this] {
    if (frmBack) frmBack->SetEnabled(true);
    SetModalResult(cl::mrOk);
  };

  // Install folder.
  std::string& app = PathMacroValues[pmApp];
  app = txtFolder.Text();
  if (app.empty() || app == "\\") {
    MsgBox("アンセットアップ(アンインストール)フォルダが不明です．\r\n"
           "アンセットアップ(アンインストール)は続行できません．",
           "致命的エラー", 0x10);
    finish();
    return;
  }

  // The install folder remembered for the next installation.
  ProgramId = ReadIniString("ProgramID", "ID", "", WorkIni);
  if (!ProgramId.empty()) {
    const std::string taset = DelPathDelim(PathMacroValues[pmWin], "B") + "\\TASET98.INI";
    ::WritePrivateProfileStringA(ProgramId.c_str(), nullptr, nullptr, taset.c_str());
  }

  // No folder to be removed may be the current one. Should (Tmp) be unusable, the removals
  // report their own failures.
  ::SetCurrentDirectoryA(PathMacroValues[pmTmp].c_str());

  UnSetupLog log;

  // Files: the copied ones (failures logged), then the extra ones.
  for (const char* section : {"DeleteFile", "AddDeleteFile"}) {
    const bool copied = std::string(section) == "DeleteFile";
    for (const std::string& value : ReadNumberedList(section, "File", WorkIni)) {
      const std::string path = GetToken(value, ",", 1);
      if (path.empty()) break;
      std::string kept;
      const int result = RemoveRecordedFile(*this, path, GetToken(value, ",", 2), kept);
      if (!kept.empty()) log.Add("<File> ", path, kept);
      if (result != 0 && copied) log.Add("<File> ", path, result);
    }
  }

  // Shortcuts, and a program group left empty by them.
  for (const std::string& path : ReadNumberedList("DeleteShortCut", "File", WorkIni)) {
    const int result = DeleteFileOp(path);
    if (result != 0) log.Add("<ShortCut> ", path, result);
    const std::string folder = FolderPart(path);
    bool special = false;
    for (PathMacro m : {pmSta, pmDsk, pmSup, pmSen, pmCSta, pmCDsk, pmCSup})
      if (folder == PathMacroValues[m]) special = true;
    if (!special) RemoveFolderFiles(folder, "");
  }

  // Folders, the deepest (the last made) first.
  const std::vector<std::string> folders = ReadNumberedList("DeleteFolder", "Folder", WorkIni);
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const bool inside = MBPosText(app, *it) > 0;
    int result = RemoveFolderFiles(*it, inside ? extraPatterns : std::string());
    if (wholeFolder && inside) result = 0;
    if (result != 0) log.Add("<Folder> ", *it, result);
  }

  // Registry keys; a root token needs "(" first and ")" seventh. A root or a key right below
  // one (SOFTWARE, CLSID, .DEFAULT) is never a product's own.
  for (const std::string& value : ReadNumberedList("DeleteRegistry", "Key", WorkIni)) {
    const bool token = value.size() >= 7 && value[0] == '(' && value[6] == ')';
    const std::string key = token ? value.substr(7) : value;
    if (IsTopLevelKey(key))
      log.Add("<Registry> ", value, std::string("ルートまたはその直下のキーのため，削除しませんでした．\r\n"));
    else
      DeleteRegKey(token ? value.substr(0, 7) : "(Cuser)", NormalKeyPath(key));
  }

  // Associations back to what they were before the setup.
  for (const std::string& value : ReadNumberedList("RestoreRelate", "Key", WorkIni)) {
    const int comma = MBPosText(",", value);
    const std::string ext = comma > 0 ? LeftStr(value, comma - 1) : value;
    std::string previous = comma > 0 ? MidStr(value, comma + 1) : std::string();
    {
      cl::Registry reg(HKEY_CLASSES_ROOT);
      reg.CloseKey();  // paths from the root
      if (!previous.empty()) {
        if (reg.KeyExists("." + ext) && reg.OpenKey("." + ext, false)) {
          try {
            reg.WriteString("", previous);
          } catch (const cl::RegistryError&) {
            // the key stays as the setup left it
          }
        } else {
          previous.clear();
        }
      }
      reg.CloseKey();
    }
    if (previous.empty()) DeleteRegKey("(Class)", "." + ext);
    if (UpperAscii(previous) != UpperAscii(ext + "_auto_file")) DeleteRegKey("(Class)", ext + "_auto_file");
  }

  // The entry in the Windows list of installed programs: only one directly below the Uninstall
  // key, never that key itself or anything else.
  const std::string entry = ReadIniString("UnSetupRegistryKey", "Key", "", WorkIni);
  if (!entry.empty()) {
    const std::string own = UninstallEntryKey(entry);
    if (own.empty())
      log.Add("<Registry> HKEY_LOCAL_MACHINE\\", entry,
              std::string("「アプリケーションの追加と削除」の登録ではないため，削除しませんでした．\r\n"));
    else
      DeleteRegKey("(Local)", own);
  }

  // The install folder itself, unless it is a root, a system folder or one above such a
  // folder. The whole-folder removal refused there is logged.
  const std::string normalApp = NormalFolder(app);
  const bool keep = IsProtectedFolder(normalApp);
  if (keep && wholeFolder)
    log.Add("<SetupFolder> ", app,
            std::string("ドライブのルート，またはシステムのフォルダを含むフォルダのため，"
                        "全ファイル・フォルダの削除を行いませんでした．\r\n"));
  if (!keep) {
    const int result = RemoveFolderFiles(normalApp, wholeFolder ? std::string("*.*|") : extraPatterns);
    if (result != 0) {
      log.FailureLog += "<SetupFolder> " + app + "\r\n";
      if (result == ERROR_DIR_NOT_EMPTY || result == ERROR_ACCESS_DENIED) {
        log.FailureLog += wholeFolder ? "全ファイル・フォルダの削除を試みましたが，エラーが発生したため，"
                                      : "フォルダにファイルが残っているため，";
        log.FailureLog += "セットアップフォルダを削除できませんでした．エクスプローラなどから，直接削除してください．\r\n";
      } else {
        log.FailureLog += GetErrorText(result) + "\r\n";
      }
      ++log.FailureCount;
    }
  }

  if (log.FailureCount != 0) {
    UnSetupStatus("一部の処理に失敗しました．");
    if (MsgBox("アンセットアップ(アンインストール)の過程で，一部の処理が失敗しました．\r詳細を表示しますか？", "警告",
               0x34) == IDYES) {
      txtReadme.SetScrollBars(cl::ScrollBars::Vertical);
      ShowUnSetupLog(*this, log.FailureLog, "削除処理失敗　詳細表示");
    }
  }

  UnSetupStatus("アンセットアップを完了しました．");
  MsgBox("アンセットアップを完了しました．", "完了", 0x40);
  finish();
}
