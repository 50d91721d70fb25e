/*
 * Checks an MDI frame and its children on real windows: layout, z-order, closing, arranging, the
 * order of destruction and the client's scroll bars. MdiTest shows the frame before any child is
 * made, and NewChild pumps so that activation has settled before a test looks. Closing a child
 * only queues its deletion, so a test has to pump or destroy the forms before the object is gone.
 * liveChildren counts the objects, apart from the number of children the frame reports.
 */
#include "fixture.h"

namespace {

class Frame : public cl::MDIFrame {
 public:
  explicit Frame(cl::Application& app) : MDIFrame(app) {
    SetClientSize(606, 400);
    SpeedPanel.SetAlign(cl::Align::Top);
    SpeedPanel.SetHeight(30);
    // Names the menu to which the children's captions are added. Window1 already has a popup here,
    // because the members, its cascade item among them, are built before this body runs.
    SetWindowMenu(Window1);
  }
  cl::MainMenu MainMenu1{*this};
  cl::MenuItem File1{MainMenu1, "ﾌｧｲﾙ(&F)"};
  cl::MenuItem Window1{MainMenu1, "ｳｨﾝﾄﾞｳ(&W)"};
  cl::MenuItem WindowCascadeItem{Window1, "重ねて表示(&C)"};
  cl::Panel SpeedPanel{*this};
  cl::StatusBar StatusBar{*this};
};

// Raised and lowered by Child's constructor and destructor. It is shared by the tests, so each
// relies on the fixture's DestroyForms to bring it back to 0.
int liveChildren = 0;

class Child : public cl::MDIChild {
 public:
  explicit Child(cl::Application& app) : MDIChild(app) {
    ++liveChildren;
    SetBorderStyle(cl::BorderStyle::ToolWindow);
    SetClientSize(297, 297);
    // Makes a close delete the child; the tests that count objects depend on it.
    OnClose = [](cl::Object&, cl::CloseAction& a) { a = cl::CloseAction::Free; };
  }
  ~Child() override { --liveChildren; }
  cl::Image Image1{*this};
};

}  // namespace

class MdiTest : public ClTest {
 protected:
  MdiTest() {
    frame = &app.CreateForm<Frame>();
    frame->Show();
    Pump();
  }
  // The application owns the child. The reference is dead once the child has been closed and the
  // queue pumped.
  Child& NewChild(const std::string& caption) {
    auto& c = app.CreateForm<Child>();
    c.SetCaption(caption);
    Pump();
    return c;
  }
  Frame* frame = nullptr;
};

TEST_F(MdiTest, ClientFillsWhatTheBarsLeave) {
  RECT r;
  ::GetWindowRect(frame->ClientHandle(), &r);
  ::MapWindowPoints(HWND_DESKTOP, frame->Handle(), reinterpret_cast<POINT*>(&r), 2);
  // In the frame's client coordinates: the 30 of SpeedPanel above and the 19 of the status bar
  // below, so a client height of 400 puts the bottom at 381.
  EXPECT_EQ(30, r.top);
  EXPECT_EQ(frame->ClientHeight() - 19, r.bottom);
  EXPECT_EQ(frame->ClientWidth(), frame->SpeedPanel.Width());
  EXPECT_EQ(19, frame->StatusBar.Height());
  EXPECT_EQ(frame->ClientHeight() - 19, frame->StatusBar.Top());
}

TEST_F(MdiTest, ChildrenAreShownActiveAndListedInZOrder) {
  int changes = 0;
  app.OnActiveFormChange = [&](cl::Object&) { ++changes; };
  auto& a = NewChild("新規認印");
  auto& b = NewChild("新規日付印");
  auto& c = NewChild("c.krn");
  EXPECT_TRUE(c.Visible());
  EXPECT_EQ(&c, frame->ActiveMDIChild());
  EXPECT_EQ(3, frame->MDIChildCount());
  // Index 0 is the front child, so the newest comes first and the oldest last.
  EXPECT_EQ(&c, &frame->MDIChildren(0));
  EXPECT_EQ(&b, &frame->MDIChildren(1));
  EXPECT_EQ(&a, &frame->MDIChildren(2));
  EXPECT_GE(changes, 3);
  EXPECT_EQ(297, c.ClientWidth());
  EXPECT_EQ(297, c.ClientHeight());
  EXPECT_TRUE(ExStyleOf(c.Handle()) & WS_EX_TOOLWINDOW);
  // The Window menu ends with the children's captions.
  HMENU popup = frame->Window1.Popup();
  // Windows puts a number before each caption in this menu, so the captions are searched for and
  // not compared whole.
  std::string all;
  for (int i = 0; i < ::GetMenuItemCount(popup); ++i) all += MenuText(popup, i) + "\n";
  EXPECT_NE(std::string::npos, all.find("新規認印")) << all;
  EXPECT_NE(std::string::npos, all.find("c.krn")) << all;
  // Activating another one reorders.
  a.BringToFront();
  Pump();
  EXPECT_EQ(&a, frame->ActiveMDIChild());
  EXPECT_EQ(&a, &frame->MDIChildren(0));
}

TEST_F(MdiTest, CloseFreesTheChildAndActivatesTheNext) {
  NewChild("one");
  auto& two = NewChild("two");
  EXPECT_EQ(2, liveChildren);
  int changes = 0;
  int countSeen = -1;
  app.OnActiveFormChange = [&](cl::Object&) {
    ++changes;
    // Read inside the handler: the closed child must be off the frame's list before the change is
    // reported, so the handler sees 1 here and 0 after the last close.
    countSeen = frame->MDIChildCount();
  };
  ::SendMessageA(two.Handle(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(1, liveChildren);
  EXPECT_EQ(1, frame->MDIChildCount());
  EXPECT_EQ("one", frame->ActiveMDIChild()->Caption());
  EXPECT_GE(changes, 1);
  EXPECT_EQ(1, countSeen);
  frame->ActiveMDIChild()->Close();
  Pump();
  EXPECT_EQ(0, liveChildren);
  EXPECT_EQ(0, frame->MDIChildCount());
  EXPECT_EQ(nullptr, frame->ActiveMDIChild());
  EXPECT_EQ(0, countSeen);  // the last close told the handler
}

TEST_F(MdiTest, MinimiseTileCascadeArrange) {
  auto& a = NewChild("a");
  auto& b = NewChild("b");
  frame->Tile();
  RECT ra, rb;
  ::GetWindowRect(a.Handle(), &ra);
  ::GetWindowRect(b.Handle(), &rb);
  // One above the other (a fixed-size window keeps its size, so they may still overlap).
  EXPECT_NE(ra.top, rb.top);
  // Tiling puts the children in one column, so only the tops differ; the cascade below shifts them
  // sideways too.
  EXPECT_EQ(ra.left, rb.left);
  frame->Cascade();
  ::GetWindowRect(a.Handle(), &ra);
  ::GetWindowRect(b.Handle(), &rb);
  EXPECT_NE(ra.left, rb.left);
  // Starts at the back: a child that drops in the z-order when minimised then leaves the indexes
  // still to come as they are.
  for (int i = frame->MDIChildCount() - 1; i >= 0; --i)
    frame->MDIChildren(i).SetWindowState(cl::WindowState::Minimized);
  EXPECT_TRUE(::IsIconic(a.Handle()));
  EXPECT_TRUE(::IsIconic(b.Handle()));
  EXPECT_EQ(cl::WindowState::Minimized, a.WindowState());
  frame->ArrangeIcons();
  EXPECT_EQ(2, frame->MDIChildCount());
}

TEST_F(MdiTest, AChildClosedJustBeforeExitGoesWithTheRest) {
  NewChild("a");
  auto& b = NewChild("b");
  b.Close();  // queued, not yet deleted
  EXPECT_EQ(2, liveChildren);
  app.DestroyForms();
  // The queued child must be deleted exactly once: left out, the count would stay at 1, and
  // deleted twice it would fall below 0.
  EXPECT_EQ(0, liveChildren);
}

TEST_F(MdiTest, ChildrenAreDestroyedBeforeTheFrameAtExit) {
  NewChild("a");
  NewChild("b");
  std::vector<std::string> log;
  frame->OnDestroy = [&](cl::Object&) { log.push_back("frame:" + std::to_string(liveChildren)); };
  app.DestroyForms();
  // A single entry also shows that OnDestroy ran once.
  EXPECT_EQ(std::vector<std::string>{"frame:2"}, log);  // objects still there, windows gone
  EXPECT_EQ(0, liveChildren);
}

namespace {
// The first state entry describes the bar as a whole. A bar that cannot be queried counts as not
// shown.
bool BarShown(HWND h, LONG bar) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetScrollBarInfo(h, bar, &info)) return false;
  return !(info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN));
}
// The child's outer top left corner in the client's coordinates; it turns negative once the child
// is scrolled past the left or top edge.
POINT PlaceInClient(const cl::Form& child, HWND client) {
  RECT r;
  ::GetWindowRect(child.Handle(), &r);
  POINT p{r.left, r.top};
  ::ScreenToClient(client, &p);
  return p;
}
}  // namespace

// A child that reaches past the work area makes the MDI client show scroll bars, which
// scroll the children and go again when nothing reaches past.
TEST_F(MdiTest, AChildPastTheWorkAreaIsReachedByScrollBars) {
  HWND client = frame->ClientHandle();
  auto& small = NewChild("small");
  EXPECT_FALSE(BarShown(client, OBJID_HSCROLL));
  EXPECT_FALSE(BarShown(client, OBJID_VSCROLL));
  auto& big = NewChild("big");
  // Larger both ways than the work area of a 606 by 400 frame, so both bars are needed.
  big.SetClientSize(1200, 900);
  Pump();
  EXPECT_TRUE(BarShown(client, OBJID_HSCROLL));
  EXPECT_TRUE(BarShown(client, OBJID_VSCROLL));
  RECT cr;
  ::GetClientRect(client, &cr);
  SCROLLINFO si{sizeof(si), SIF_ALL};
  ASSERT_TRUE(::GetScrollInfo(client, SB_HORZ, &si));
  // The range covers at least the part that reaches past (Windows adds the page to it).
  EXPECT_GE(si.nMax - si.nMin + 1, big.Left() + big.Width() - cr.right);
  // Scrolling moves every child; the far side comes into the work area.
  POINT before = PlaceInClient(big, client), smallBefore = PlaceInClient(small, client);
  ::SendMessageA(client, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
  ::SendMessageA(client, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  Pump();
  POINT after = PlaceInClient(big, client);
  // Scrolling to the right and down moves the children left and up, so both coordinates fall.
  EXPECT_LT(after.x, before.x);
  EXPECT_LT(after.y, before.y);
  // The small child has to travel the same distance, which shows that the whole area scrolls and
  // not just the big window.
  EXPECT_EQ(before.x - after.x, smallBefore.x - PlaceInClient(small, client).x);
  RECT wr;
  ::GetWindowRect(big.Handle(), &wr);
  ::MapWindowPoints(HWND_DESKTOP, client, reinterpret_cast<POINT*>(&wr), 2);
  ::GetClientRect(client, &cr);
  // Scrolled to the end both ways: the far corner (close box, stamp) is in the work area.
  EXPECT_LE(wr.bottom, cr.bottom);
  EXPECT_LE(wr.right, cr.right);
  // With the two checks above, this holds the far edges within 2 pixels of the border, so the
  // scroll range is neither too short nor too long.
  EXPECT_GE(wr.bottom, cr.bottom - 2);
  EXPECT_GE(wr.right, cr.right - 2);
  // Back to a size that fits: the bars go.
  big.SetClientSize(100, 80);
  // The scrolling left both children displaced. A smaller size alone could still leave them past
  // the left or top edge, which would keep the bars.
  big.SetBounds(0, 0, big.Width(), big.Height());
  small.SetBounds(0, 0, small.Width(), small.Height());
  Pump();
  EXPECT_FALSE(BarShown(client, OBJID_HSCROLL));
  EXPECT_FALSE(BarShown(client, OBJID_VSCROLL));
}
