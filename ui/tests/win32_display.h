// Whether real windows can be shown: the real-window tests skip without a display.
#pragma once

#include <windows.h>

#include <cstdlib>

namespace zub::testing {

inline bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || GetSystemMetrics(SM_CXSCREEN) <= 0) return false;
  HWND probe = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

}  // namespace zub::testing
