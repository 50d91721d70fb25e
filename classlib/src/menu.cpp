/*
 * Keeps a tree of menu item objects and mirrors its visible part into Win32 menus. Items register
 * themselves with their siblings and with the main menu, which hands out command ids and finds
 * items again by id or popup handle. An item's place in the Win32 menu is not stored but searched
 * for each time, because hidden siblings and entries put there by the system shift it. Changes to
 * caption, state or visibility are recorded in the object first and then carried over. Items use
 * their menu and parent when destroyed, so they must go before either.
 */
#include "cl/menu.h"

#include <algorithm>

#include "cl/form.h"

namespace cl {

// ---- MainMenu ----

MainMenu::MainMenu(Form& form) : form_(form) {
  menu_ = ::CreateMenu();
  if (!menu_) throw Error("cannot create a menu");
  form.SetMenu(this);
}

MainMenu::~MainMenu() {
  // The form may have been given another menu since, and that one must stay.
  if (form_.Menu() == this) form_.SetMenu(nullptr);
  if (menu_) ::DestroyMenu(menu_);
}

// Starts from the number of living items and steps over ids in use. With 100, 101 and 102 given
// out and the first item destroyed, the count is 2, so 102 is tried, found taken, and 103 is
// returned.
UINT MainMenu::NewCommand(MenuItem* item) {
  UINT id = 100 + UINT(all_.size());
  while (commands_.count(id)) ++id;
  commands_[id] = item;
  all_.push_back(item);
  return id;
}

MenuItem* MainMenu::FindCommand(UINT id) const {
  auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : it->second;
}

MenuItem* MainMenu::FindPopup(HMENU popup) const {
  // Items without children have a null popup_, so a null handle would match the first of them.
  if (!popup) return nullptr;
  for (MenuItem* item : all_)
    if (item->popup_ == popup) return item;
  return nullptr;
}

void MainMenu::Changed() {
  // Windows does not repaint the menu bar by itself when the menu changes.
  if (form_.Handle()) ::DrawMenuBar(form_.Handle());
}

// ---- MenuItem ----

MenuItem::MenuItem(MainMenu& menu, const std::string& caption, const std::string& hint)
    : menu_(menu), caption_(caption), hint_(hint) {
  menu.items_.push_back(this);
  command_ = menu.NewCommand(this);
  Insert();
}

MenuItem::MenuItem(MenuItem& parent, const std::string& caption, const std::string& hint)
    : menu_(parent.menu_), parentItem_(&parent), caption_(caption), hint_(hint) {
  // The order matters: Insert looks for this item among its siblings, writes its command id, and
  // needs the parent's popup to exist as the container.
  parent.items_.push_back(this);
  command_ = menu_.NewCommand(this);
  parent.EnsurePopup();
  Insert();
}

// Remove comes first because the search for the entry still needs the popup, the id and the
// parent. Taking an entry out does not destroy its submenu, so the popup is destroyed separately
// at the end.
MenuItem::~MenuItem() {
  Remove();
  auto& siblings = parentItem_ ? parentItem_->items_ : menu_.items_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  menu_.commands_.erase(command_);
  menu_.all_.erase(std::remove(menu_.all_.begin(), menu_.all_.end(), this), menu_.all_.end());
  if (popup_) ::DestroyMenu(popup_);
}

HMENU MenuItem::ContainerMenu() const { return parentItem_ ? parentItem_->popup_ : menu_.menu_; }

// Returns -1 when the item is hidden or its container does not exist. An item with a popup is
// recognised by the submenu handle, one without by its id, and then only on an entry that has no
// submenu.
int MenuItem::FindPosition() const {
  HMENU container = ContainerMenu();
  if (!container) return -1;
  int n = ::GetMenuItemCount(container);
  for (int i = 0; i < n; ++i) {
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfoA(container, UINT(i), TRUE, &mii)) continue;
    if (popup_ ? mii.hSubMenu == popup_ : (!mii.hSubMenu && mii.wID == command_)) return i;
  }
  return -1;
}

HMENU MenuItem::EnsurePopup() {
  if (popup_) return popup_;
  // Must be looked up before popup_ is set: from then on FindPosition compares submenu handles,
  // and the existing entry does not carry this one yet. A hidden item gives -1 and gets its popup
  // attached when Insert runs.
  int pos = FindPosition();
  popup_ = ::CreatePopupMenu();
  if (pos >= 0) {
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_SUBMENU;
    mii.hSubMenu = popup_;
    ::SetMenuItemInfoA(ContainerMenu(), UINT(pos), TRUE, &mii);
    menu_.Changed();
  }
  return popup_;
}

namespace {
// Describes an entry in full, as insertion needs it. The text is not copied here, so the caption
// must outlive the call that uses mii. A caption of "-" makes a separator.
void Fill(MENUITEMINFOA& mii, const std::string& caption, bool enabled, UINT id, HMENU popup) {
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_ID | MIIM_STATE | MIIM_TYPE | MIIM_SUBMENU;
  mii.wID = id;
  mii.hSubMenu = popup;
  if (caption == "-") {
    mii.fType = MFT_SEPARATOR;
  } else {
    mii.fType = MFT_STRING;
    mii.dwTypeData = const_cast<char*>(caption.c_str());
    mii.cch = UINT(caption.size());
  }
  mii.fState = enabled ? MFS_ENABLED : MFS_GRAYED;
}
}  // namespace

void MenuItem::Insert() {
  HMENU container = ContainerMenu();
  if (!visible_ || !container || FindPosition() >= 0) return;
  const auto& siblings = parentItem_ ? parentItem_->items_ : menu_.items_;
  auto self = std::find(siblings.begin(), siblings.end(), this);
  int pos = -1;
  // The nearest following sibling that is present gives the position. With A, B, C, D of which B
  // and C are hidden, showing B skips C (-1), finds D at 1 and inserts B there, after A.
  for (auto it = self + 1; it != siblings.end() && pos < 0; ++it) pos = (*it)->FindPosition();
  if (pos < 0) {
    // No later sibling is shown, so the item goes right after the nearest earlier one.
    for (auto it = self; it != siblings.begin() && pos < 0;) {
      --it;
      int p = (*it)->FindPosition();
      if (p >= 0) pos = p + 1;
    }
  }
  if (pos < 0) pos = parentItem_ ? ::GetMenuItemCount(container) : 0;
  if (!parentItem_ && pos == 0 && ::GetMenuItemCount(container) > 0) {
    // The menu bar may start with a maximised MDI child's system menu.
    MENUITEMINFOA first{};
    first.cbSize = sizeof(first);
    first.fMask = MIIM_SUBMENU | MIIM_ID;
    // An entry that belongs to none of our items is foreign and keeps the first place.
    if (::GetMenuItemInfoA(container, 0, TRUE, &first) && !menu_.FindPopup(first.hSubMenu) &&
        !menu_.FindCommand(first.wID))
      pos = 1;
  }
  MENUITEMINFOA mii{};
  Fill(mii, caption_, enabled_, command_, popup_);
  ::InsertMenuItemA(container, UINT(pos), TRUE, &mii);
  if (!parentItem_) menu_.Changed();
}

void MenuItem::Remove() {
  int pos = FindPosition();
  if (pos < 0) return;
  ::RemoveMenu(ContainerMenu(), UINT(pos), MF_BYPOSITION);
  if (!parentItem_) menu_.Changed();
}

void MenuItem::Update() {
  int pos = FindPosition();
  if (pos < 0) return;
  MENUITEMINFOA mii{};
  Fill(mii, caption_, enabled_, command_, popup_);
  // The id and submenu do not change here, so only state and text are written.
  mii.fMask = MIIM_STATE | MIIM_TYPE;
  ::SetMenuItemInfoA(ContainerMenu(), UINT(pos), TRUE, &mii);
  if (!parentItem_) menu_.Changed();
}

void MenuItem::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Update();
}

void MenuItem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

// While an item is hidden, Update finds no entry and does nothing; the caption and enabled state
// set meanwhile take effect when Insert describes the entry anew.
void MenuItem::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (visible)
    Insert();
  else
    Remove();
}

void MenuItem::Click() {
  if (OnClick) OnClick(*this);
}

}  // namespace cl
