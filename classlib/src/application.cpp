#include "cl/application.h"

#include <commctrl.h>

#include <algorithm>

#include "cl/controls.h"
#include "cl/dialogs.h"
#include "cl/form.h"
#include "window_internal.h"

namespace cl {

namespace {
Application* current = nullptr;

// The message of an exception; "Exception" for one that is not a std::exception.
std::string ExceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Exception";
}
}  // namespace

Application& App() {
  if (!current) throw Error("there is no application object", 0);
  return *current;
}

bool HasApp() { return current != nullptr; }

void HandleException() {
  std::exception_ptr error = std::current_exception();
  try {
    if (current) {
      current->ShowException(error);
    } else {
      UI().MessageBox(ExceptionText(error), std::string(), MB_OK | MB_ICONSTOP);
    }
  } catch (...) {
    // Nothing may leave a window procedure; a failing message box has nowhere else to go.
  }
}

Application::Application() {
  if (current) throw Error("an application object exists already", 0);
  current = this;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&icc);
}

Application::~Application() {
  DestroyForms();
  // A quit message left by Terminate outside Run must not end the next loop of the thread.
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  if (current == this) current = nullptr;
}

void Application::Adopt(std::unique_ptr<Form> form) {
  Form* f = form.get();
  owned_.push_back(std::move(form));
  if (!mainForm_) mainForm_ = f;
  f->AfterConstruction();
  // An MDI child is active from its creation, while its object was still being built: tell
  // the program again now that the whole object exists.
  if (f->IsMDIChild()) ActiveFormChanged();
}

void Application::RegisterForm(Form* form) { all_.push_back(form); }

void Application::UnregisterForm(Form* form) {
  all_.erase(std::remove(all_.begin(), all_.end(), form), all_.end());
  released_.erase(std::remove(released_.begin(), released_.end(), form), released_.end());
  if (mainForm_ == form) mainForm_ = nullptr;
}

void Application::Run() {
  terminated_ = false;
  if (mainForm_ && !mainForm_->Visible()) mainForm_->Show();
  for (;;) {
    if (terminated_) {
      // The quit message of Terminate must not end a message box shown after the loop.
      MSG quit;
      while (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      }
      break;
    }
    MSG msg;
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      break;
    }
    HandleMessage(msg);
  }
}

void Application::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  ::PostQuitMessage(0);
}

void Application::ProcessMessages() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    HandleMessage(msg);
  }
  FlushReleased();
}

namespace {

// Enter as in Windows dialogs: a focused push button clicks itself; elsewhere the form's
// default button is clicked, unless the focused control takes Enter itself (a memo).
bool EnterKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN || !msg.hwnd) return false;
  if (::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_CONTROL) < 0) return false;
  Form* form = nullptr;
  for (HWND h = msg.hwnd; h && !form; h = ::GetParent(h)) form = dynamic_cast<Form*>(Window::FromHandle(h));
  if (!form || form->IsMDIFrame() || !::IsWindowEnabled(form->Handle())) return false;
  if (auto* focused = dynamic_cast<Button*>(Window::FromHandle(msg.hwnd))) {
    if (!::IsWindowEnabled(msg.hwnd)) return false;
    focused->Click();
    return true;
  }
  MSG copy = msg;
  LRESULT code = ::SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, LPARAM(&copy));
  if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
  Button* def = form->DefaultButton();
  if (!def || !def->Handle() || !::IsWindowVisible(def->Handle()) || !::IsWindowEnabled(def->Handle())) return false;
  def->Click();
  return true;
}

}  // namespace

void Application::HandleMessage(MSG& msg) {
  bool done = false;
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    auto* form = dynamic_cast<Form*>(Window::FromHandle(root));
    // Ctrl+F4 and Ctrl+F6 of the MDI children, when the keys are for the frame.
    if (auto* frame = dynamic_cast<MDIFrame*>(form)) {
      if (frame->ClientHandle() && ::TranslateMDISysAccel(frame->ClientHandle(), &msg)) done = true;
    }
    if (!done && EnterKey(msg)) done = true;
    if (!done) {
      // Dialog keys (Tab, Enter, Esc, mnemonics) for the form the message is for.
      if (form && !form->IsMDIFrame() && !form->IsMDIChild() && ::IsDialogMessageA(root, &msg)) done = true;
    }
  }
  if (!done) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  if (internal::messageDepth == 0) FlushReleased();
}

void Application::SetHint(const std::string& hint) {
  std::string text = LongHint(hint);
  if (text == hint_) return;
  hint_ = text;
  if (OnHint) OnHint(*this);
}

Form* Application::ActiveForm() const {
  return dynamic_cast<Form*>(Window::FromHandle(::GetActiveWindow()));
}

void Application::ActiveFormChanged() {
  if (destroying_) return;
  // Without a window manager (or after another of the program's windows came to the front)
  // a stay-on-top form can lose its place; it is put back on top at every change.
  for (Form* f : all_)
    if (f->StayOnTop() && f->Handle() && ::IsWindowVisible(f->Handle()))
      ::SetWindowPos(f->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (OnActiveFormChange) OnActiveFormChange(*this);
}

bool Application::HelpCommand(UINT command, ULONG_PTR data) {
  HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
  std::string file = helpFile_;
  std::string text = file + "|" + std::to_string(command) + "|" + std::to_string(data);
  return UI().Custom("WinHelp", text, [owner, file, command, data]() {
    return ::WinHelpA(owner, file.c_str(), command, data) ? 1 : 0;
  }) != 0;
}

void Application::ShowException(std::exception_ptr error) {
  try {
    UI().MessageBox(ExceptionText(error), title_, MB_OK | MB_ICONSTOP);
  } catch (...) {
  }
}

HICON Application::Icon() const {
  HINSTANCE inst = internal::Instance();
  HICON icon = ::LoadIconA(inst, "MAINICON");
  if (!icon) icon = ::LoadIconA(inst, MAKEINTRESOURCEA(1));
  if (!icon) icon = ::LoadIconA(nullptr, IDI_APPLICATION);
  return icon;
}

void Application::Release(Form* form) {
  if (Releasing(form)) return;
  released_.push_back(form);
  // Wakes the loop when the release comes from outside any message.
  if (internal::messageDepth == 0) ::PostMessageA(nullptr, WM_NULL, 0, 0);
}

bool Application::Releasing(const Form* form) const {
  return std::find(released_.begin(), released_.end(), form) != released_.end();
}

void Application::FlushReleased() {
  if (flushing_ || destroying_ || released_.empty()) return;
  flushing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{flushing_};
  while (!released_.empty()) {
    Form* form = released_.front();
    released_.erase(released_.begin());
    form->DestroyHandle();
    auto it = std::find_if(owned_.begin(), owned_.end(), [form](const std::unique_ptr<Form>& p) { return p.get() == form; });
    if (it != owned_.end()) {
      std::unique_ptr<Form> doomed = std::move(*it);
      owned_.erase(it);
      doomed.reset();
    }
    ActiveFormChanged();
  }
}

void Application::DestroyForms() {
  destroying_ = true;
  released_.clear();  // everything goes now, in order
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
    try {
      (*it)->DestroyHandle();
    } catch (...) {
      HandleException();
    }
  }
  while (!owned_.empty()) {
    std::unique_ptr<Form> doomed = std::move(owned_.back());
    owned_.pop_back();
    doomed.reset();
  }
  released_.clear();
  mainForm_ = nullptr;
  destroying_ = false;
}

}  // namespace cl
