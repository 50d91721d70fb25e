#pragma once
// Shared fixture: an application object and the scripted seam for every test.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cl/cl.h"
#include "scripted_dialogs.h"

class ClTest : public ::testing::Test {
 protected:
  cl::Application app;
  cl::ScriptedDialogs ui;

  void Pump() { app.ProcessMessages(); }
  ~ClTest() override { app.DestroyForms(); }
};

// A plain form for tests.
class TestForm : public cl::Form {
 public:
  explicit TestForm(cl::Application& app) : Form(app) { SetClientSize(300, 200); }
};

inline std::string MenuText(HMENU menu, int pos) {
  char buf[256] = {};
  ::GetMenuStringA(menu, UINT(pos), buf, sizeof(buf), MF_BYPOSITION);
  return buf;
}

inline DWORD StyleOf(HWND h) { return DWORD(::GetWindowLongA(h, GWL_STYLE)); }
inline DWORD ExStyleOf(HWND h) { return DWORD(::GetWindowLongA(h, GWL_EXSTYLE)); }
