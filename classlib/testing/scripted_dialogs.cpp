/*
 * Stands in for the library's modal calls during a test and answers them from a queue. The Expect
 * methods append entries and return the object for chaining. Each override describes its call to
 * Next, which records it, takes the front entry and checks its kind; the override may then compare
 * details before it returns the scripted answer. There is one queue for all kinds, so a colour
 * dialog scripted before a message box must also come before it. Mismatches are reported as
 * non-fatal failures, so the test runs on.
 */
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace cl {

// Scripts may nest, but must be destroyed in reverse order of construction: each one puts back the
// pointer it found, and a wrong order would reinstall a script that is already gone.
ScriptedDialogs::ScriptedDialogs() { previous_ = SetUI(this); }

ScriptedDialogs::~ScriptedDialogs() {
  Verify();
  SetUI(previous_);
}

void ScriptedDialogs::Verify() {
  for (const Entry& e : script_)
    ADD_FAILURE() << "expected modal call did not come: " << e.kind << " " << e.text;
  // Emptying the queue keeps the destructor from reporting the same leftovers again after an
  // explicit Verify.
  script_.clear();
}

ScriptedDialogs& ScriptedDialogs::ExpectMessage(const std::string& text, const std::string& caption,
                                                unsigned style, int answer) {
  Entry e;
  e.kind = "MessageBox";
  e.text = text;
  e.caption = caption;
  e.style = style;
  e.matchCaptionStyle = true;
  e.answer = answer;
  script_.push_back(e);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectMessageText(const std::string& text, int answer) {
  Entry e;
  e.kind = "MessageBox";
  e.text = text;
  e.answer = answer;
  script_.push_back(e);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectOpen(std::function<bool(OpenDialog&)> answer) {
  Entry e;
  e.kind = "Open";
  // Open and Save answers share the file slot; the kind string tells them apart.
  e.file = std::move(answer);
  script_.push_back(e);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectSave(std::function<bool(SaveDialog&)> answer) {
  Entry e;
  e.kind = "Save";
  e.file = std::move(answer);
  script_.push_back(e);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectFont(std::function<bool(FontDialog&)> answer) {
  Entry e;
  e.kind = "Font";
  e.font = std::move(answer);
  script_.push_back(e);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectColor(std::function<bool(ColorDialog&)> answer) {
  Entry e;
  e.kind = "Color";
  e.color = std::move(answer);
  script_.push_back(e);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectInput(const std::string& caption,
                                              std::function<bool(std::string&)> answer) {
  Entry e;
  e.kind = "Input";
  e.caption = caption;
  e.matchCaptionStyle = true;
  e.input = std::move(answer);
  script_.push_back(e);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectModal(std::function<int(Form&)> answer) {
  Entry e;
  e.kind = "Modal";
  e.modal = std::move(answer);
  script_.push_back(e);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectCustom(const std::string& kind, const std::string& text, int answer) {
  Entry e;
  // The custom kind becomes part of the entry's kind, so Next itself rejects a call of another
  // custom kind.
  e.kind = "Custom:" + kind;
  e.text = text;
  e.answer = answer;
  script_.push_back(e);
  return *this;
}

bool ScriptedDialogs::Next(const std::string& kind, const std::string& described, Entry& out) {
  // Recorded before any check, so Calls also shows unexpected and mismatched calls.
  Calls.push_back(described);
  if (script_.empty()) {
    ADD_FAILURE() << "unexpected modal call: " << described;
    return false;
  }
  out = script_.front();
  // The entry is used up even if its kind is wrong, so one wrong call costs one expectation and
  // later ones can still line up.
  script_.pop_front();
  if (out.kind != kind) {
    ADD_FAILURE() << "expected " << out.kind << " but got: " << described;
    return false;
  }
  return true;
}

int ScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  Entry e;
  if (!Next("MessageBox", "MessageBox|" + text + "|" + caption + "|" + std::to_string(style), e))
    return IDCANCEL;
  // EXPECT_EQ does not return, so the scripted answer is given even when the text differs.
  EXPECT_EQ(e.text, text) << "message box text";
  if (e.matchCaptionStyle) {
    EXPECT_EQ(e.caption, caption) << "message box caption of: " << text;
    EXPECT_EQ(e.style, style) << "message box style of: " << text;
  }
  return e.answer;
}

bool ScriptedDialogs::ExecuteOpen(OpenDialog& dialog) {
  Entry e;
  if (!Next("Open", "Open|" + dialog.Filter, e)) return false;
  // Calling an empty std::function would throw; an entry without a callback counts as a cancelled
  // dialog.
  return e.file ? e.file(dialog) : false;
}

bool ScriptedDialogs::ExecuteSave(SaveDialog& dialog) {
  Entry e;
  if (!Next("Save", "Save|" + dialog.Filter, e)) return false;
  return e.file ? e.file(dialog) : false;
}

bool ScriptedDialogs::ExecuteFont(FontDialog& dialog) {
  Entry e;
  if (!Next("Font", "Font|" + dialog.FaceName + "|" + std::to_string(dialog.Size), e)) return false;
  return e.font ? e.font(dialog) : false;
}

bool ScriptedDialogs::ExecuteColor(ColorDialog& dialog) {
  Entry e;
  if (!Next("Color", "Color|" + std::to_string(dialog.Color), e)) return false;
  return e.color ? e.color(dialog) : false;
}

bool ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  Entry e;
  if (!Next("Input", "Input|" + caption + "|" + prompt + "|" + value, e)) return false;
  // The prompt and the initial value are recorded in Calls but not compared.
  EXPECT_EQ(e.caption, caption) << "prompt caption";
  return e.input ? e.input(value) : false;
}

int ScriptedDialogs::ShowModal(Form& form) {
  Entry e;
  if (!Next("Modal", "Modal", e)) return 0;
  return e.modal ? e.modal(form) : 0;
}

// The function passed in is left unnamed and is not run; the answer comes from the script alone.
int ScriptedDialogs::Custom(const std::string& kind, const std::string& text, const std::function<int()>&) {
  Entry e;
  if (!Next("Custom:" + kind, "Custom:" + kind + "|" + text, e)) return 0;
  EXPECT_EQ(e.text, text) << "custom call " << kind;
  return e.answer;
}

}  // namespace cl
