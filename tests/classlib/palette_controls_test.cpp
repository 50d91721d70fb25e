#include "fixture.h"

namespace {

class Palette : public cl::Form {
 public:
  explicit Palette(cl::Application& app) : Form(app) {
    SetClientSize(173, 537);
    Edit1.SetMaxLength(8);
    TrackBar1.SetRange(-50, 50);
    UpDown2.SetRange(65, 155);
    RadioGroup1.SetItems({"極太", "太", "中", "細"});
    RadioGroup1.SetColumns(4);
    RadioGroup1.SetBounds(4, 200, 160, 40);
    Edit1.OnChange = [this](cl::Object&) { log.push_back("Edit1 " + Edit1.Text()); };
    TrackBar1.OnChange = [this](cl::Object&) { log.push_back("TrackBar1 " + std::to_string(TrackBar1.Position())); };
    UpDown2.OnClick = [this](cl::Object&, cl::UDButton b) {
      log.push_back("UpDown2 " + std::to_string(UpDown2.Position()) + (b == cl::UDButton::Next ? " up" : " down"));
    };
    RadioGroup1.OnClick = [this](cl::Object&) { log.push_back("RadioGroup1 " + std::to_string(RadioGroup1.ItemIndex())); };
    CheckBox1.OnClick = [this](cl::Object&) { log.push_back(std::string("CheckBox1 ") + (CheckBox1.Checked() ? "1" : "0")); };
  }
  cl::Panel Panel1{*this};
  cl::Edit Edit1{Panel1};
  cl::TrackBar TrackBar1{Panel1};
  cl::GroupBox GroupBox2{Panel1, "印の大きさ"};
  cl::UpDown UpDown2{GroupBox2};
  cl::RadioGroup RadioGroup1{Panel1, "枠線の太さ"};
  cl::CheckBox CheckBox1{Panel1, "以下の印を合成する"};
  std::vector<std::string> log;
};

}  // namespace

class PaletteTest : public ClTest {
 protected:
  PaletteTest() : p(app.CreateForm<Palette>()) { p.Show(); }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(p.log);
    return out;
  }
  Palette& p;
};

TEST_F(PaletteTest, EditChangeFiresOnceForCodeAndUser) {
  p.Edit1.SetText("名");
  EXPECT_EQ(std::vector<std::string>{"Edit1 名"}, Take());
  p.Edit1.SetText("名");  // unchanged: nothing
  EXPECT_TRUE(Take().empty());
  ::SendMessageA(p.Edit1.Handle(), EM_SETSEL, 2, 2);
  ::SendMessageA(p.Edit1.Handle(), EM_REPLACESEL, TRUE, LPARAM("字"));
  EXPECT_EQ(std::vector<std::string>{"Edit1 名字"}, Take());
  ::SendMessageA(p.Edit1.Handle(), WM_SETTEXT, 0, LPARAM(""));
  EXPECT_EQ(std::vector<std::string>{"Edit1 "}, Take());
}

TEST_F(PaletteTest, EditMaxLengthCountsCodePage932Bytes) {
  p.Edit1.SetText("あいう");  // 6 bytes
  Take();
  ::SendMessageA(p.Edit1.Handle(), EM_SETSEL, 3, 3);
  ::SendMessageA(p.Edit1.Handle(), EM_REPLACESEL, TRUE, LPARAM("え"));  // 8 bytes: fits
  EXPECT_EQ("あいうえ", p.Edit1.Text());
  ::SendMessageA(p.Edit1.Handle(), EM_SETSEL, 4, 4);
  ::SendMessageA(p.Edit1.Handle(), EM_REPLACESEL, TRUE, LPARAM("ｱ"));  // 9 bytes: refused
  EXPECT_EQ("あいうえ", p.Edit1.Text());
  EXPECT_EQ(std::vector<std::string>{"Edit1 あいうえ"}, Take());
  ::SendMessageA(p.Edit1.Handle(), EM_SETSEL, 0, 1);
  ::SendMessageA(p.Edit1.Handle(), EM_REPLACESEL, TRUE, LPARAM("ab"));  // 8 bytes again
  EXPECT_EQ("abいうえ", p.Edit1.Text());
  // Typed key by key: the ninth byte does not go in.
  p.Edit1.SetText("");
  Take();
  for (char ch : std::string("abcdefghi")) ::SendMessageA(p.Edit1.Handle(), WM_CHAR, WPARAM(BYTE(ch)), 1);
  EXPECT_EQ("abcdefgh", p.Edit1.Text());
  EXPECT_EQ(8u, Take().size());  // one change per accepted key
  p.Edit1.SetMaxLength(0);
  ::SendMessageA(p.Edit1.Handle(), EM_REPLACESEL, TRUE, LPARAM("長い長い"));
  EXPECT_EQ(16u, p.Edit1.Text().size());
}

TEST_F(PaletteTest, TrackBarClampsAndFiresOnChangeForCodeAndUser) {
  struct Case {
    int set, expect;
    bool fires;
  } cases[] = {{10, 10, true}, {10, 10, false}, {80, 50, true}, {99, 50, false}, {-200, -50, true}, {0, 0, true}};
  for (const Case& c : cases) {
    p.TrackBar1.SetPosition(c.set);
    EXPECT_EQ(c.expect, p.TrackBar1.Position()) << c.set;
    EXPECT_EQ(c.expect, int(::SendMessageA(p.TrackBar1.Handle(), TBM_GETPOS, 0, 0))) << c.set;
    EXPECT_EQ(c.fires ? 1u : 0u, Take().size()) << c.set;
  }
  // The user: the bar moves and notifies its parent panel, which reflects it to the object.
  ::SendMessageA(p.TrackBar1.Handle(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(std::vector<std::string>{"TrackBar1 1"}, Take());
  ::SendMessageA(p.TrackBar1.Handle(), TBM_SETPOS, TRUE, -7);
  ::SendMessageA(p.Panel1.Handle(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), LPARAM(p.TrackBar1.Handle()));
  EXPECT_EQ(std::vector<std::string>{"TrackBar1 -7"}, Take());
  // A narrower range clamps the position, which is a change.
  p.TrackBar1.SetRange(0, 5);
  EXPECT_EQ(0, p.TrackBar1.Position());
  EXPECT_EQ(std::vector<std::string>{"TrackBar1 0"}, Take());
  p.TrackBar1.SetPageSize(1);
  p.TrackBar1.SetFrequency(1);
  EXPECT_TRUE(StyleOf(p.TrackBar1.Handle()) & TBS_AUTOTICKS);
}

TEST_F(PaletteTest, UpDownClampsSilentlyAndReportsUserClicks) {
  p.UpDown2.SetPosition(200);
  EXPECT_EQ(155, p.UpDown2.Position());
  p.UpDown2.SetPosition(117);
  EXPECT_EQ(117, p.UpDown2.Position());
  EXPECT_EQ(117, int(::SendMessageA(p.UpDown2.Handle(), UDM_GETPOS32, 0, 0)));
  EXPECT_TRUE(Take().empty());  // code fires nothing
  // The user presses the arrows (keyboard arrows act like the buttons).
  ::SendMessageA(p.UpDown2.Handle(), WM_KEYDOWN, VK_UP, 0);
  ::SendMessageA(p.UpDown2.Handle(), WM_KEYUP, VK_UP, 0);
  ::SendMessageA(p.UpDown2.Handle(), WM_KEYDOWN, VK_DOWN, 0);
  ::SendMessageA(p.UpDown2.Handle(), WM_KEYUP, VK_DOWN, 0);
  ::SendMessageA(p.UpDown2.Handle(), WM_KEYDOWN, VK_DOWN, 0);
  ::SendMessageA(p.UpDown2.Handle(), WM_KEYUP, VK_DOWN, 0);
  EXPECT_EQ((std::vector<std::string>{"UpDown2 118 up", "UpDown2 117 down", "UpDown2 116 down"}), Take());
  p.UpDown2.SetRange(65, 100);
  EXPECT_EQ(100, p.UpDown2.Position());
  cl::Edit buddy(p.GroupBox2);
  p.UpDown2.SetAssociate(&buddy);
  EXPECT_EQ("100", buddy.Text());
}

TEST_F(PaletteTest, RadioGroupIndexClampsAndFiresOnClick) {
  struct Case {
    int set, expect;
    bool fires;
  } cases[] = {{2, 2, true}, {2, 2, false}, {7, 3, true}, {-1, -1, true}, {-5, -1, false}, {0, 0, true}};
  for (const Case& c : cases) {
    p.RadioGroup1.SetItemIndex(c.set);
    EXPECT_EQ(c.expect, p.RadioGroup1.ItemIndex()) << c.set;
    EXPECT_EQ(c.fires ? 1u : 0u, Take().size()) << c.set;
  }
  EXPECT_EQ(4, p.RadioGroup1.ItemCount());
  EXPECT_EQ("細", p.RadioGroup1.Items(3));
  // The user clicks the third button; the old one is cleared.
  HWND third = nullptr;
  int n = 0;
  for (HWND h = ::GetWindow(p.RadioGroup1.Handle(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (n++ == 2) third = h;
  ASSERT_TRUE(third);
  ::SendMessageA(third, BM_CLICK, 0, 0);
  EXPECT_EQ(2, p.RadioGroup1.ItemIndex());
  EXPECT_EQ(std::vector<std::string>{"RadioGroup1 2"}, Take());
  EXPECT_EQ(BST_CHECKED, ::SendMessageA(third, BM_GETCHECK, 0, 0));
  ::SendMessageA(third, BM_CLICK, 0, 0);  // the selected one again: no change
  EXPECT_TRUE(Take().empty());
  // Four columns side by side in one row.
  RECT r0, r3;
  HWND first = ::GetWindow(p.RadioGroup1.Handle(), GW_CHILD);
  HWND last = ::GetWindow(third, GW_HWNDNEXT);
  ::GetWindowRect(first, &r0);
  ::GetWindowRect(last, &r3);
  EXPECT_EQ(r0.top, r3.top);
  EXPECT_GT(r3.left, r0.left);
  p.RadioGroup1.SetColumns(1);
  ::GetWindowRect(first, &r0);
  ::GetWindowRect(last, &r3);
  EXPECT_EQ(r0.left, r3.left);
  EXPECT_GT(r3.top, r0.top);
}

TEST_F(PaletteTest, CheckBoxFiresOnceForCodeAndUser) {
  p.CheckBox1.SetChecked(true);
  p.CheckBox1.SetChecked(true);
  EXPECT_EQ(std::vector<std::string>{"CheckBox1 1"}, Take());
  ::SendMessageA(p.CheckBox1.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(std::vector<std::string>{"CheckBox1 0"}, Take());
  EXPECT_FALSE(p.CheckBox1.Checked());
}

TEST_F(PaletteTest, ValuesSetBeforeWiringFireNothing) {
  // As a form constructor does it: values first, handlers last.
  cl::TrackBar bar(p.Panel1);
  cl::CheckBox box(p.Panel1, "x");
  int fired = 0;
  bar.SetRange(-120, 120);
  bar.SetPosition(30);
  box.SetChecked(true);
  bar.OnChange = [&](cl::Object&) { ++fired; };
  box.OnClick = [&](cl::Object&) { ++fired; };
  EXPECT_EQ(0, fired);
  EXPECT_EQ(30, bar.Position());
}
