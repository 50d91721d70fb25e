/*
 * Shows the shell's folder browser through the modal seam: Execute hands Browse over as the
 * callback, and Browse stores the chosen path in SelectedFolder.
 */
#include <windows.h>
#include <shlobj.h>

#include "FldrDlg.h"

#include "cl/dialogs.h"

TFolderDialog::TFolderDialog(cl::Window& owner) : owner_(owner) {}

UINT TFolderDialog::BrowseFlags(TFolderDlgOptions options) {
  // The options are bit positions of their own, not shell values, so each is translated through
  // this table; bifReturnOnlyFSDirs is bit 4, for instance.
  struct {
    TFolderDlgOption option;
    UINT flag;
  } const map[] = {
      {bifBrowseForComputer, BIF_BROWSEFORCOMPUTER}, {bifBrowseForPrinter, BIF_BROWSEFORPRINTER},
      {bifDontGoBelowDomain, BIF_DONTGOBELOWDOMAIN}, {bifReturnFSAncestors, BIF_RETURNFSANCESTORS},
      {bifReturnOnlyFSDirs, BIF_RETURNONLYFSDIRS},   {bifStatusText, BIF_STATUSTEXT},
  };
  UINT flags = 0;
  for (const auto& m : map)
    if (options & FolderDlgOption(m.option)) flags |= m.flag;
  return flags;
}

int TFolderDialog::Browse() {
  char displayName[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner_.Handle();
  info.pidlRoot = nullptr;  // the desktop
  info.pszDisplayName = displayName;
  info.lpszTitle = Title.c_str();
  info.ulFlags = BrowseFlags(Option);
  LPITEMIDLIST items = ::SHBrowseForFolderA(&info);
  if (!items) return 0;  // cancelled
  imageIndex_ = info.iImage;
  char path[MAX_PATH] = {};
  // A chosen item without a file-system path leaves this empty, yet Browse still returns 1.
  SelectedFolder = ::SHGetPathFromIDListA(items, path) ? path : "";
  IMalloc* malloc = nullptr;
  // The shell allocated the item list, so its own allocator must free it.
  if (SUCCEEDED(::SHGetMalloc(&malloc)) && malloc) {
    malloc->Free(items);
    malloc->Release();
  }
  return 1;
}

bool TFolderDialog::Execute() { return cl::UI().Custom("BrowseForFolder", Title, [this]() { return Browse(); }) != 0; }
