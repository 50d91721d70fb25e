// A library without registration entry points.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI NoEntryProbe() { return 1; }
