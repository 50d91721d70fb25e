#pragma once
// Forms: top-level windows, the MDI frame and MDI children.
//
//   class TAboutBox : public cl::Form {
//    public:
//     explicit TAboutBox(cl::Application& app) : Form(app) {
//       SetCaption("…"); SetBorderStyle(cl::BorderStyle::Dialog);
//       SetPosition(cl::Position::ScreenCenter); SetClientSize(317, 218);
//       OKButton.SetModalResult(cl::mrOk);               // values first,
//       OnCreate = [this](cl::Object& s) { FormCreate(s); };   // wiring last
//     }
//     cl::Button OKButton{*this, "OK"};
//   };
//   cl::UI().ShowModal(about);       // modal through the seam; returns the modal result
//
// A form is created hidden (MDI children: shown and active). Controls are by-value members
// declared in creation order. Close() asks OnCloseQuery, then OnClose with a close action:
// Hide (forms), Minimize (MDI children), Free (queued; deleted after the outermost message
// returns) or None. Closing the main form ends Application::Run.
#include <windows.h>

#include <functional>
#include <string>

#include "cl/window.h"

namespace cl {

class Application;
class MainMenu;
class MenuItem;
class MDIFrame;
class MDIChild;
class Button;

enum class BorderStyle { Sizeable, Single, Dialog, ToolWindow, SizeToolWindow, None };
enum : unsigned { biSystemMenu = 1u, biMinimize = 2u, biMaximize = 4u };
enum class Position { Designed, Default, DefaultPosOnly, ScreenCenter };
enum class WindowState { Normal, Minimized, Maximized };
enum class CloseAction { None, Hide, Free, Minimize };
enum : int { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
             mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO };

using CloseEvent = std::function<void(Object& sender, CloseAction& action)>;
using CloseQueryEvent = std::function<void(Object& sender, bool& canClose)>;

class Form : public Window {
 public:
  explicit Form(Application& app);
  ~Form() override;
  Application& App() const { return app_; }

  cl::BorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(cl::BorderStyle style);
  unsigned BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(unsigned icons);     // without biSystemMenu: no system menu, no close box
  void SetCloseBoxEnabled(bool enabled);   // greys the close box and the system menu's Close
  bool StayOnTop() const { return stayOnTop_; }
  void SetStayOnTop(bool onTop);
  cl::Position Position() const { return position_; }
  void SetPosition(cl::Position position);  // applied at the first show
  cl::WindowState WindowState() const;
  void SetWindowState(cl::WindowState state);

  void SetVisible(bool visible) override;
  void Close();
  bool CloseQuery();  // OnCloseQuery's answer
  bool Active() const;
  void BringToFront();
  void SetFocusedControl(Window& control);
  // F1 (WM_HELP) in the form or any window inside it asks the help engine for this context
  // of the application's help file; 0: the request goes on to the owner or parent.
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int context) { helpContext_ = context; }

  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool Modal() const { return modal_; }
  // The Win32 modal loop (Win32Dialogs::ShowModal); programs call cl::UI().ShowModal(form).
  int RunModal();

  MainMenu* Menu() const { return menu_; }
  virtual bool IsMDIChild() const { return false; }
  virtual bool IsMDIFrame() const { return false; }
  void DestroyHandle() override;

  NotifyEvent OnCreate;     // fired by Application::CreateForm after construction
  NotifyEvent OnShow;       // each time the form is about to become visible
  NotifyEvent OnHide;
  CloseEvent OnClose;
  CloseQueryEvent OnCloseQuery;
  NotifyEvent OnDestroy;    // before the window goes, while every control is still there
  NotifyEvent OnResize;
  NotifyEvent OnActivate;
  NotifyEvent OnDeactivate;

  // Library internals.
  void AfterConstruction();
  void SetMenu(MainMenu* menu);
  Button* DefaultButton() const;

 protected:
  struct MDIChildTag {};
  Form(Application& app, MDIChildTag);
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;
  void Resized() override;
  void ApplyStyle();
  virtual bool MenuCommand(UINT id);
  void Activated(bool active);
  virtual bool ShowAtCreation() const { return false; }

  Application& app_;
  cl::BorderStyle borderStyle_ = cl::BorderStyle::Sizeable;
  unsigned borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  bool stayOnTop_ = false;
  bool closeBoxEnabled_ = true;
  cl::Position position_ = cl::Position::Designed;
  cl::WindowState pendingState_ = cl::WindowState::Normal;
  bool shownOnce_ = false;
  bool modal_ = false;
  bool destroyed_ = false;
  bool active_ = false;
  int modalResult_ = mrNone;
  int helpContext_ = 0;
  MainMenu* menu_ = nullptr;
  HWND focus_ = nullptr;
};

// The MDI frame: the main window of an MDI program. Its client area outside the aligned
// controls (tool bar, status bar) is the MDI client, in the application workspace colour.
class MDIFrame : public Form {
 public:
  explicit MDIFrame(Application& app);
  ~MDIFrame() override;
  HWND ClientHandle() const { return client_; }
  // The menu whose end lists the open children.
  void SetWindowMenu(MenuItem& item);
  void Cascade();
  void Tile();
  void ArrangeIcons();
  MDIChild* ActiveMDIChild() const;
  int MDIChildCount() const;
  MDIChild& MDIChildren(int i) const;  // in z-order: 0 is the topmost (the active one)
  bool IsMDIFrame() const override { return true; }
  void DestroyHandle() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;
  LRESULT DefaultProc(UINT message, WPARAM w, LPARAM l) override;
  void Realign() override;

 private:
  std::vector<MDIChild*> Children() const;
  HWND client_ = nullptr;
  MenuItem* windowMenu_ = nullptr;
};

// An MDI child of the application's main form (an MDIFrame). Created shown and active; its
// default close action is Minimize.
class MDIChild : public Form {
 public:
  explicit MDIChild(Application& app);
  ~MDIChild() override;
  MDIFrame& Frame() const { return frame_; }
  bool IsMDIChild() const override { return true; }
  void DestroyHandle() override;
  void SetVisible(bool visible) override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;
  LRESULT DefaultProc(UINT message, WPARAM w, LPARAM l) override;
  bool ShowAtCreation() const override { return true; }

 private:
  static LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  MDIFrame& frame_;
};

}  // namespace cl
