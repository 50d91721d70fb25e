#pragma once
// Test side of the modal seam: a script of expected calls, answered in order and recorded.
// An unexpected call, a mismatch or an expectation left at the end fails the running test.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cl/dialogs.h"

namespace cl {

class ScriptedDialogs : public Dialogs {
 public:
  ScriptedDialogs();   // installs itself as UI()
  ~ScriptedDialogs() override;  // restores the previous seam; fails on leftovers

  // Message box: text, caption and style must match exactly; answers with the button code.
  ScriptedDialogs& ExpectMessage(const std::string& text, const std::string& caption, unsigned style,
                                 int answer);
  // Message box matched by text only.
  ScriptedDialogs& ExpectMessageText(const std::string& text, int answer);
  ScriptedDialogs& ExpectOpen(std::function<bool(OpenDialog&)> answer);
  ScriptedDialogs& ExpectSave(std::function<bool(SaveDialog&)> answer);
  ScriptedDialogs& ExpectFont(std::function<bool(FontDialog&)> answer);
  ScriptedDialogs& ExpectColor(std::function<bool(ColorDialog&)> answer);
  ScriptedDialogs& ExpectInput(const std::string& caption, std::function<bool(std::string& value)> answer);
  // Modal form: the answer may drive the real form; it returns the modal result.
  ScriptedDialogs& ExpectModal(std::function<int(Form&)> answer);
  ScriptedDialogs& ExpectCustom(const std::string& kind, const std::string& text, int answer);

  // Every call seen, as "Kind|text|caption|style" lines (fields by kind).
  std::vector<std::string> Calls;
  size_t Pending() const { return script_.size(); }
  // Fails the test if expectations are left, then drops them.
  void Verify();

  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  bool ExecuteOpen(OpenDialog& dialog) override;
  bool ExecuteSave(SaveDialog& dialog) override;
  bool ExecuteFont(FontDialog& dialog) override;
  bool ExecuteColor(ColorDialog& dialog) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  int ShowModal(Form& form) override;
  int Custom(const std::string& kind, const std::string& text, const std::function<int()>& real) override;

 private:
  struct Entry {
    std::string kind, text, caption;
    unsigned style = 0;
    bool matchCaptionStyle = false;
    int answer = 0;
    std::function<bool(FileDialog&)> file;
    std::function<bool(FontDialog&)> font;
    std::function<bool(ColorDialog&)> color;
    std::function<bool(std::string&)> input;
    std::function<int(Form&)> modal;
  };
  bool Next(const std::string& kind, const std::string& described, Entry& out);
  std::deque<Entry> script_;
  Dialogs* previous_ = nullptr;
};

}  // namespace cl
