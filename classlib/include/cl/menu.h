#pragma once
// Main menu and its items. Items are not windows; the library assigns their command IDs.
//
//   cl::MainMenu MainMenu1{*this};                       // members of the form, in order
//   cl::MenuItem File1{MainMenu1, "ﾌｧｲﾙ(&F)", "ﾌｧｲﾙ操作に関するｺﾏﾝﾄﾞ"};
//   cl::MenuItem FileNewItem{File1, "新規作成(&N)", "新規ﾌｧｲﾙの作成"};
//   cl::MenuItem N1{File1, "-"};                         // separator
//   FileExitItem.OnClick = [this](cl::Object& s) { FileExitItemClick(s); };
//
// An item that gets items of its own becomes a submenu. WM_COMMAND with lParam 0 fires the
// item's OnClick; the hint of the item under the mouse goes to the application's hint.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "cl/window.h"

namespace cl {

class Form;
class MenuItem;

class MainMenu : public Object {
 public:
  explicit MainMenu(Form& form);
  ~MainMenu() override;
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;

  HMENU Handle() const { return menu_; }
  Form& Owner() const { return form_; }
  int Count() const { return int(items_.size()); }
  MenuItem& Items(int i) const { return *items_.at(size_t(i)); }
  MenuItem* FindCommand(UINT id) const;
  MenuItem* FindPopup(HMENU popup) const;

 private:
  friend class MenuItem;
  UINT NewCommand(MenuItem* item);
  void Changed();
  Form& form_;
  HMENU menu_ = nullptr;
  std::vector<MenuItem*> items_;
  std::map<UINT, MenuItem*> commands_;
  std::vector<MenuItem*> all_;
};

class MenuItem : public Object {
 public:
  MenuItem(MainMenu& menu, const std::string& caption, const std::string& hint = std::string());
  MenuItem(MenuItem& parent, const std::string& caption, const std::string& hint = std::string());
  ~MenuItem() override;
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool IsSeparator() const { return caption_ == "-"; }

  int Count() const { return int(items_.size()); }
  MenuItem& Items(int i) const { return *items_.at(size_t(i)); }
  MenuItem* ParentItem() const { return parentItem_; }
  UINT Command() const { return command_; }
  HMENU Popup() const { return popup_; }   // null until the item has items
  HMENU EnsurePopup();
  void Click();  // fires OnClick as the user's choice does

  NotifyEvent OnClick;

 private:
  friend class MainMenu;
  HMENU ContainerMenu() const;
  int FindPosition() const;   // position in ContainerMenu, -1 when not in it
  void Insert();
  void Remove();
  void Update();
  MainMenu& menu_;
  MenuItem* parentItem_ = nullptr;
  std::vector<MenuItem*> items_;
  std::string caption_, hint_;
  bool enabled_ = true;
  bool visible_ = true;
  UINT command_ = 0;
  HMENU popup_ = nullptr;
};

}  // namespace cl
