// The Win32 seam's one-line prompt: a small modal form with a prompt, an edit and OK/Cancel.
#include "cl/application.h"
#include "cl/controls.h"
#include "cl/dialogs.h"
#include "cl/form.h"

namespace cl {

namespace {

// The controls are members, so they are built after the Form base, on which they are placed, and
// destroyed before it. The constructor body then only arranges them.
class InputQueryForm : public Form {
 public:
  InputQueryForm(Application& app, const std::string& caption, const std::string& prompt, const std::string& value)
      : Form(app) {
    SetCaption(caption);
    SetBorderStyle(cl::BorderStyle::Dialog);
    SetPosition(cl::Position::ScreenCenter);
    SetClientSize(260, 92);
    Prompt.SetCaption(prompt);
    Prompt.SetBounds(8, 8, Prompt.Width(), Prompt.Height());
    // The edit ends at 8 + 244 = 252, as does Cancel at 177 + 75, which leaves a margin of 8 in
    // the client width of 260.
    Value.SetBounds(8, 28, 244, 21);
    Value.SetText(value);
    OK.SetBounds(96, 60, 75, 25);
    OK.SetDefault(true);
    OK.SetModalResult(mrOk);
    Cancel.SetBounds(177, 60, 75, 25);
    Cancel.SetCancel(true);
    Cancel.SetModalResult(mrCancel);
    SetFocusedControl(Value);
  }
  Label Prompt{*this};
  cl::Edit Value{*this};
  Button OK{*this, "OK"};
  Button Cancel{*this, "キャンセル"};
};

}  // namespace

// The caller's value is overwritten only when the form ends with mrOk; any other result returns
// false and leaves it as it was. The whole text is selected beforehand, so typing replaces it.
bool Win32Dialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  InputQueryForm form(App(), caption, prompt, value);
  ::SendMessageA(form.Value.Handle(), EM_SETSEL, 0, -1);
  if (form.RunModal() != mrOk) return false;
  value = form.Value.Text();
  return true;
}

}  // namespace cl
