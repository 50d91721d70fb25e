// Registration: a seal window's seal made the companion program's current seal of its kind.
#include "ChildWin.h"

#include <memory>

#include "BitmapSave.h"
#include "CompanionValues.h"
#include "FileNames.h"
#include "Main.h"
#include "cl/dialogs.h"

// ----- registration

namespace {

const char kKiruneCaption[] = "霧音印影MGR";

void KiruneMessage(const char* text) { cl::UI().MessageBox(text, kKiruneCaption, MB_OK); }

// Longest path of a registered bitmap seal, its NUL aside.
const std::size_t kMaxBitmapPath = 2047;

}  // namespace

void TMDIChild::RegisterNameStamp() {
  try {
    {
      cl::Registry reg(HKEY_CURRENT_USER);
      RequireKiruneKey(reg, true, "NameStamp");
      WriteNameStampValues(reg, NameStamp, NameStampEx);
    }
    KiruneMessage("認印を登録しました");
  } catch (const cl::RegistryError&) {
    cl::HandleException();  // what was written stays; no success message
  }
}

void TMDIChild::RegisterDateStamp() {
  try {
    {
      cl::Registry reg(HKEY_CURRENT_USER);
      RequireKiruneKey(reg, true, "DateStamp");
      WriteDateStampValues(reg, DateStamp, DateStampEx);
    }
    KiruneMessage("日付印を登録しました");
  } catch (const cl::RegistryError&) {
    cl::HandleException();
  }
}

void TMDIChild::RegisterBitmapStamp() {
  if (!MainForm || !MainForm->KiruneFound || Kind != KindBitmap) return;
  if (ImageInfo.Width != ImageInfo.Height || ImageInfo.Width < 100 || ImageInfo.Width > 450) {
    KiruneMessage("事前に印鑑用の切取りが必要です");
    return;
  }
  const std::string folder = MainForm->KiruneFolder;
  std::string path;
  try {
    cl::Registry reg(HKEY_CURRENT_USER);
    RequireKiruneKey(reg, true);
    std::unique_ptr<TBmpSaveForm> prompt(new TBmpSaveForm(App()));
    prompt->Edit.SetText(BareFileName(FileName));
    if (cl::UI().ShowModal(*prompt) != cl::mrOk) return;
    const std::string name = BitmapSealFileName(prompt->Edit.Text());
    path = folder + "\\" + name;
    // The name is one component, but a device name or a path too long would still put the
    // image somewhere else than the companion's folder: refuse before anything is written.
    if (path.size() > kMaxBitmapPath || !InFolder(folder, name, path)) {
      KiruneMessage("ファイル保存に失敗しました");
      return;
    }
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
        cl::UI().MessageBox("同一名のﾌｧｲﾙが存在します。上書しますか？", "霧音印鑑", MB_OKCANCEL) != IDOK)
      return;
    prompt.reset();
    // The image first: the values then name a file that exists and holds this image, and a
    // failed write leaves the companion's current seal as it was.
    if (ImgKitBmpFileSave(path.c_str(), ImageHandle, "", "", 0) == 0) {
      KiruneMessage("ファイル保存に失敗しました");
      return;
    }
    if (BmpResolution == 0)
      WriteKiruneText(reg, "Bitmap1Resolution", "26000");
    else if (BmpResolution == 1)
      WriteKiruneText(reg, "Bitmap1Resolution", "15294");
    WriteKiruneText(reg, "Bitmap1", name);
  } catch (const cl::RegistryError&) {
    cl::HandleException();  // what was written stays; no success message
    return;
  }
  KiruneMessage("ビットマップ印を登録完了しました");
}
