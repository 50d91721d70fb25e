#pragma once
// The folder browser of the wizard: the shell's folder tree, starting at the desktop.
#include <windows.h>

#include <string>

#include "cl/window.h"

enum TFolderDlgOption {
  bifBrowseForComputer,
  bifBrowseForPrinter,
  bifDontGoBelowDomain,
  bifReturnFSAncestors,
  bifReturnOnlyFSDirs,
  bifStatusText
};
// A set of TFolderDlgOption: bit (1 << option) for each member.
using TFolderDlgOptions = unsigned;
inline TFolderDlgOptions FolderDlgOption(TFolderDlgOption option) { return 1u << unsigned(option); }

class TFolderDialog : public cl::Object {
 public:
  // The owner's window owns the browser while it shows.
  explicit TFolderDialog(cl::Window& owner);

  std::string Title;                                            // shown above the folder tree
  TFolderDlgOptions Option = FolderDlgOption(bifReturnOnlyFSDirs);
  // The chosen path (at most MAX_PATH bytes); set by Execute when a folder was chosen.
  std::string SelectedFolder;

  // The browser goes through the modal seam as Custom("BrowseForFolder", Title). True when the
  // user chose a folder; a cancel leaves SelectedFolder as it was.
  bool Execute();
  // The shell flags (BIF_*) of an option set.
  static UINT BrowseFlags(TFolderDlgOptions options);

 private:
  int Browse();
  cl::Window& owner_;
  int imageIndex_ = 0;  // the chosen folder's image, as the shell reports it
};
