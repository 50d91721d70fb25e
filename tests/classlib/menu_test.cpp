/*
 * Reads menus back by position from their real handles and sends the form the messages Windows
 * would send for a click or a highlighted item; no menu is opened. MenuForm's members build the
 * tree as they are constructed, and its handlers record each sender in clicked, so a test can
 * compare which items fired and in what order.
 */
#include "fixture.h"

namespace {

class MenuForm : public cl::Form {
 public:
  explicit MenuForm(cl::Application& app) : Form(app) {
    FileNewItem.OnClick = [this](cl::Object& s) { clicked.push_back(&s); };
    FileOpenItem.OnClick = [this](cl::Object& s) { clicked.push_back(&s); };
    mNewName.OnClick = [this](cl::Object& s) { clicked.push_back(&s); };
  }
  cl::MainMenu MainMenu1{*this};
  // The order of declaration is the order in the menu, and a parent has to stand before its items.
  // Under File1 this gives new at 0, open at 1, the separator at 2 and exit at 3.
  cl::MenuItem File1{MainMenu1, "ﾌｧｲﾙ(&F)", "ﾌｧｲﾙ操作に関するｺﾏﾝﾄﾞ"};
  cl::MenuItem FileNewItem{File1, "新規作成(&N)", "新規ﾌｧｲﾙの作成"};
  cl::MenuItem mNewName{FileNewItem, "認印の作成"};
  cl::MenuItem FileOpenItem{File1, "開く(&O)", "既存のﾌｧｲﾙを開く"};
  cl::MenuItem N1{File1, "-"};
  cl::MenuItem FileExitItem{File1, "終了(&X)", "ｱﾌﾟﾘｹｰｼｮﾝの終了"};
  cl::MenuItem Edit1{MainMenu1, "編集(&E)"};
  cl::MenuItem CutItem{Edit1, "切り取り(&T)"};
  std::vector<cl::Object*> clicked;
};

}  // namespace

TEST_F(ClTest, MenuItemsWithMnemonicsSubmenusAndSeparators) {
  auto& f = app.CreateForm<MenuForm>();
  HMENU bar = ::GetMenu(f.Handle());
  ASSERT_EQ(f.MainMenu1.Handle(), bar);
  ASSERT_EQ(2, ::GetMenuItemCount(bar));
  EXPECT_EQ("ﾌｧｲﾙ(&F)", MenuText(bar, 0));
  EXPECT_EQ("編集(&E)", MenuText(bar, 1));
  HMENU file = ::GetSubMenu(bar, 0);
  ASSERT_EQ(f.File1.Popup(), file);
  // The separator takes a position of its own; mNewName does not count, being one popup deeper.
  ASSERT_EQ(4, ::GetMenuItemCount(file));
  EXPECT_EQ(f.FileNewItem.Popup(), ::GetSubMenu(file, 0));
  EXPECT_EQ("認印の作成", MenuText(f.FileNewItem.Popup(), 0));
  EXPECT_TRUE(::GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ("終了(&X)", MenuText(file, 3));
}

TEST_F(ClTest, MenuCommandFiresOnClickOfThatItem) {
  auto& f = app.CreateForm<MenuForm>();
  ::SendMessageA(f.Handle(), WM_COMMAND, MAKEWPARAM(f.FileOpenItem.Command(), 0), 0);
  ::SendMessageA(f.Handle(), WM_COMMAND, MAKEWPARAM(f.mNewName.Command(), 0), 0);
  ::SendMessageA(f.Handle(), WM_COMMAND, MAKEWPARAM(f.FileExitItem.Command(), 0), 0);  // no handler
  // The exit item has no handler, so its command must pass without adding an entry.
  EXPECT_EQ((std::vector<cl::Object*>{&f.FileOpenItem, &f.mNewName}), f.clicked);
}

TEST_F(ClTest, MenuEnabledAndVisibleKeepPositions) {
  auto& f = app.CreateForm<MenuForm>();
  HMENU file = f.File1.Popup();
  f.FileOpenItem.SetEnabled(false);
  EXPECT_TRUE(::GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED);
  f.FileOpenItem.SetEnabled(true);
  EXPECT_FALSE(::GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED);
  // Hidden: out of the menu; shown again: back in its place, with its state.
  f.FileOpenItem.SetEnabled(false);
  f.FileOpenItem.SetVisible(false);
  EXPECT_EQ(3, ::GetMenuItemCount(file));
  // With the item at 1 gone, exit moves up from 3 to 2.
  EXPECT_EQ("終了(&X)", MenuText(file, 2));
  f.FileNewItem.SetVisible(false);
  EXPECT_EQ(2, ::GetMenuItemCount(file));
  // Comes back while the item before it is still hidden, so its place depends on which earlier
  // items are shown: first 0, then 1 once FileNewItem returns.
  f.FileOpenItem.SetVisible(true);
  f.FileNewItem.SetVisible(true);
  ASSERT_EQ(4, ::GetMenuItemCount(file));
  EXPECT_EQ("新規作成(&N)", MenuText(file, 0));
  EXPECT_EQ("開く(&O)", MenuText(file, 1));
  EXPECT_TRUE(::GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED);
  // A top-level item.
  f.Edit1.SetVisible(false);
  EXPECT_EQ(1, ::GetMenuItemCount(::GetMenu(f.Handle())));
  f.Edit1.SetVisible(true);
  EXPECT_EQ("編集(&E)", MenuText(::GetMenu(f.Handle()), 1));
  f.Edit1.SetEnabled(false);
  EXPECT_TRUE(::GetMenuState(::GetMenu(f.Handle()), 1, MF_BYPOSITION) & MF_GRAYED);
  f.CutItem.SetCaption("ｺﾋﾟｰ(&C)");
  EXPECT_EQ("ｺﾋﾟｰ(&C)", MenuText(f.Edit1.Popup(), 0));
}

TEST_F(ClTest, MenuSelectGivesTheItemHintToTheApplication) {
  auto& f = app.CreateForm<MenuForm>();
  std::vector<std::string> hints;
  // With MF_POPUP the low word is a position in the given menu, otherwise a command. Position 0
  // therefore means File1 on the bar but FileNewItem in File1's popup.
  app.OnHint = [&](cl::Object&) { hints.push_back(app.Hint()); };
  ::SendMessageA(f.Handle(), WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), LPARAM(::GetMenu(f.Handle())));
  ::SendMessageA(f.Handle(), WM_MENUSELECT, MAKEWPARAM(f.FileOpenItem.Command(), MF_STRING),
                 LPARAM(f.File1.Popup()));
  ::SendMessageA(f.Handle(), WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), LPARAM(f.File1.Popup()));
  ::SendMessageA(f.Handle(), WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);  // menu closed
  // Closing the menu reports an empty hint, so the last item's text does not linger.
  EXPECT_EQ((std::vector<std::string>{"ﾌｧｲﾙ操作に関するｺﾏﾝﾄﾞ", "既存のﾌｧｲﾙを開く", "新規ﾌｧｲﾙの作成", ""}), hints);
}
