#include <cstdio>

#include "fixture.h"

TEST_F(ClTest, RadioButtonsOfOneParentExcludeEachOther) {
  auto& f = app.CreateForm<TestForm>();
  cl::GroupBox fra(f);
  cl::RadioButton opt1(fra, "通常のセットアップを行う．"), opt2(fra, "別方式のセットアップを行う．");
  cl::RadioButton elsewhere(f, "x");
  std::vector<std::string> log;
  opt1.OnClick = [&](cl::Object&) { log.push_back("opt1"); };
  opt2.OnClick = [&](cl::Object&) { log.push_back("opt2"); };
  elsewhere.SetChecked(true);
  opt1.SetChecked(true);
  opt1.SetChecked(true);  // unchanged: nothing
  EXPECT_EQ(std::vector<std::string>{"opt1"}, log);
  ::SendMessageA(opt2.Handle(), BM_CLICK, 0, 0);  // the user
  EXPECT_TRUE(opt2.Checked());
  EXPECT_FALSE(opt1.Checked());
  EXPECT_TRUE(elsewhere.Checked());  // another parent, another group
  EXPECT_EQ((std::vector<std::string>{"opt1", "opt2"}), log);
}

TEST_F(ClTest, MemoLoadsLinesReadOnlyWithScrollBarsAndColour) {
  auto& f = app.CreateForm<TestForm>();
  cl::Memo memo(f);
  memo.SetBounds(0, 0, 457, 217);
  int changes = 0;
  memo.OnChange = [&](cl::Object&) { ++changes; };
  char dir[MAX_PATH];
  ::GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + "cl_memo_test.txt";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  std::fputs("使用許諾\n第一条\r\n表示\r", out);
  std::fclose(out);
  ASSERT_TRUE(memo.LoadFromFile(path));
  EXPECT_EQ("使用許諾\r\n第一条\r\n表示\r\n", memo.Text());
  EXPECT_EQ(1, changes);  // from the setter, once
  EXPECT_EQ(4, int(::SendMessageA(memo.Handle(), EM_GETLINECOUNT, 0, 0)));
  ::DeleteFileA(path.c_str());
  EXPECT_FALSE(memo.LoadFromFile(path));
  EXPECT_EQ("使用許諾\r\n第一条\r\n表示\r\n", memo.Text());  // unchanged
  memo.SetReadOnly(true);
  EXPECT_TRUE(StyleOf(memo.Handle()) & ES_READONLY);
  struct Case {
    cl::ScrollBars bars;
    DWORD on, off;
  } cases[] = {{cl::ScrollBars::Vertical, WS_VSCROLL, WS_HSCROLL},
               {cl::ScrollBars::Both, WS_VSCROLL | WS_HSCROLL, 0},
               {cl::ScrollBars::Horizontal, WS_HSCROLL, WS_VSCROLL},
               {cl::ScrollBars::None, 0, WS_VSCROLL | WS_HSCROLL}};
  for (const Case& c : cases) {
    memo.SetScrollBars(c.bars);
    EXPECT_EQ(c.on, StyleOf(memo.Handle()) & c.on) << int(c.bars);
    EXPECT_EQ(0u, StyleOf(memo.Handle()) & c.off) << int(c.bars);
  }
  memo.SetColor(RGB(192, 192, 192));
  HDC dc = ::GetDC(memo.Handle());
  HBRUSH brush = HBRUSH(::SendMessageA(f.Handle(), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(memo.Handle())));
  LOGBRUSH lb{};
  ::GetObjectA(brush, sizeof(lb), &lb);
  ::ReleaseDC(memo.Handle(), dc);
  EXPECT_EQ(RGB(192, 192, 192), lb.lbColor);
  memo.SetText("");
  EXPECT_EQ(2, changes);
}

TEST_F(ClTest, ProgressBarClampsAndSteps) {
  auto& f = app.CreateForm<TestForm>();
  cl::ProgressBar bar(f);
  bar.SetStep(5);
  struct Case {
    int set, expect;
  } cases[] = {{50, 50}, {150, 100}, {-3, 0}};
  for (const Case& c : cases) {
    bar.SetPosition(c.set);
    EXPECT_EQ(c.expect, bar.Position());
    EXPECT_EQ(c.expect, int(::SendMessageA(bar.Handle(), PBM_GETPOS, 0, 0)));
  }
  bar.StepIt();
  EXPECT_EQ(5, bar.Position());
}

TEST_F(ClTest, WordWrappedLabelKeepsItsWidth) {
  auto& f = app.CreateForm<TestForm>();
  cl::Label lbl(f);
  lbl.SetWordWrap(true);
  lbl.SetBounds(8, 8, 120, 13);
  lbl.SetCaption("セットアップ・アンセットアップは終了していません．終了してもよろしいですか？");
  EXPECT_EQ(120, lbl.Width());
  EXPECT_GT(lbl.Height(), 2 * 12);  // several lines
}

TEST_F(ClTest, MemoWithHorizontalBarsKeepsLongLinesWhole) {
  // Word wrap is decided when the edit control is made: the memo is made anew with the style,
  // keeping its text, place, read-only state and colour.
  auto& f = app.CreateForm<TestForm>();
  cl::Memo memo(f);
  memo.SetBounds(8, 16, 200, 100);
  memo.SetReadOnly(true);
  memo.SetColor(RGB(192, 192, 192));
  const std::string line(200, 'x');
  memo.SetText(line + "\r\nshort\r\n");
  auto lines = [&memo] { return int(::SendMessageA(memo.Handle(), EM_GETLINECOUNT, 0, 0)); };
  EXPECT_GT(lines(), 3);
  struct {
    cl::ScrollBars bars;
    bool whole;
  } cases[] = {{cl::ScrollBars::Horizontal, true}, {cl::ScrollBars::Vertical, false},
               {cl::ScrollBars::Both, true},       {cl::ScrollBars::None, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.bars));
    memo.SetScrollBars(c.bars);
    if (c.whole)
      EXPECT_EQ(3, lines());
    else
      EXPECT_GT(lines(), 3);
    EXPECT_EQ(c.whole, (StyleOf(memo.Handle()) & ES_AUTOHSCROLL) != 0);
    EXPECT_EQ(line + "\r\nshort\r\n", memo.Text());
    EXPECT_TRUE(StyleOf(memo.Handle()) & ES_READONLY);
    EXPECT_EQ(&f, cl::Window::FromHandle(::GetParent(memo.Handle())));
    RECT r;
    ::GetWindowRect(memo.Handle(), &r);
    ::MapWindowPoints(nullptr, f.Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(8, r.left);
    EXPECT_EQ(16, r.top);
    EXPECT_EQ(200, r.right - r.left);
    EXPECT_EQ(&memo, cl::Window::FromHandle(memo.Handle()));
  }
}
