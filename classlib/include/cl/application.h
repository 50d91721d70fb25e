#pragma once
// The application object: one per program, reachable as cl::App().
//
//   cl::Application app;                       // installs itself as App()
//   app.SetTitle("…"); app.SetHelpFile("x.hlp");
//   TMainForm& main = app.CreateForm<TMainForm>();   // the first form is the main form
//   app.Run();                                  // message loop until the main form closes
//   // leaving scope destroys the forms, last created first
//
// An exception that reaches a window procedure is caught there and shown by ShowException
// (a message box through the seam, MB_OK | MB_ICONSTOP, the title as caption); the loop goes on.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cl/window.h"

namespace cl {

class Form;

class Application : public Object {
 public:
  Application();
  ~Application() override;  // DestroyForms()
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& file) { helpFile_ = file; }

  // Creates a form owned by the application (T's constructor takes Application&), then fires
  // its OnCreate. The first form created this way is the main form.
  template <class T>
  T& CreateForm() {
    auto form = std::make_unique<T>(*this);
    T& ref = *form;
    Adopt(std::move(form));
    return ref;
  }
  Form* MainForm() const { return mainForm_; }
  int FormCount() const { return int(owned_.size()); }
  Form& Forms(int i) const { return *owned_.at(size_t(i)); }

  // Shows the main form and runs the message loop until it closes (or Terminate).
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles every message waiting in the queue, then returns.
  void ProcessMessages();
  // One message of a loop: dialog keys, MDI keys, dispatch, then deferred releases.
  void HandleMessage(MSG& msg);

  // Hint: the long part of the hint of the control or menu item under the mouse.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);  // takes a full "short|long" hint
  NotifyEvent OnHint;
  // Fires on every change of the active form: a form or an MDI child becoming active, a form
  // closing.
  NotifyEvent OnActiveFormChange;
  Form* ActiveForm() const;  // the active form, or an MDI frame's active child

  // WinHelp with HelpFile; goes through the seam as Custom("WinHelp", "<file>|<command>|<data>").
  bool HelpCommand(UINT command, ULONG_PTR data);

  void ShowException(std::exception_ptr error);
  // The program's icon: resource "MAINICON", else resource 1, else the system's.
  HICON Icon() const;

  // Destroys the forms, last created first: every window first, then every object.
  void DestroyForms();

  // Library internals.
  void RegisterForm(Form* form);
  void UnregisterForm(Form* form);
  void Release(Form* form);     // deleted after the outermost message returns
  bool Releasing(const Form* form) const;
  void FlushReleased();
  void ActiveFormChanged();
  const std::vector<Form*>& AllForms() const { return all_; }

 private:
  void Adopt(std::unique_ptr<Form> form);
  std::string title_, helpFile_, hint_;
  std::vector<std::unique_ptr<Form>> owned_;
  std::vector<Form*> all_;
  std::vector<Form*> released_;
  Form* mainForm_ = nullptr;
  bool terminated_ = false;
  bool destroying_ = false;
  bool flushing_ = false;
};

// The program's application object; throws cl::Error when there is none.
Application& App();
bool HasApp();

// Shows the exception in flight through the application (or the seam when there is none).
// For catch blocks at every boundary with Windows' own frames.
void HandleException();

}  // namespace cl
