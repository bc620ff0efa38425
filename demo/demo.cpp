// The demo product: one window with a line of text. Started with /CLOSE it
// closes itself after a moment, so a test can launch it without a person.
#include <windows.h>

#include <cstring>

namespace {

const char kClassName[] = "ZubDemoWindow";
const char kText[] = "Zub Demo is installed and running.";
const UINT_PTR kCloseTimer = 1;

// Handles painting, the close timer and the end of the window; all other messages go to the
// default handler.
LRESULT CALLBACK DemoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // The line is drawn centred in the whole client area on each repaint.
      DrawTextA(dc, kText, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      // Only the timer with kCloseTimer's id closes the window; DestroyWindow leads to WM_DESTROY
      // below.
      if (wParam == kCloseTimer) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Posting the quit message ends the message loop in WinMain.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int show) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DemoProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  // A failure to register the class or create the window ends the program with 1.
  if (!RegisterClassA(&wc)) return 1;
  HWND hwnd = CreateWindowA(kClassName, "Zub Demo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400, 160,
                            nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  // /CLOSE is found anywhere in the command line; the window then closes after 2000 ms.
  if (cmdLine && std::strstr(cmdLine, "/CLOSE")) SetTimer(hwnd, kCloseTimer, 2000, nullptr);
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  MSG msg;
  // GetMessageA returns 0 on WM_QUIT and -1 on an error, so the loop stops on both.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
