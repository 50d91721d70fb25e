#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&icc);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  // The verdict is out: end here, without the static run-down, which under Wine now and then
  // faults after a clean run and would turn a pass into a crash.
  std::fflush(nullptr);
  ::TerminateProcess(::GetCurrentProcess(), UINT(result));
  return result;
}
