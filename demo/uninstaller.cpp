// The demo's uninstaller as the Windows list of installed software starts it:
// shows what the installation recorded in uninstall.cfg next to it. Removing
// those entries is not part of the demo.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n);
  dir = dir.substr(0, dir.find_last_of('\\') + 1);
  std::string text = "The installation recorded these entries in " + dir + "uninstall.cfg:\r\n\r\n";
  HANDLE f = CreateFileA((dir + "uninstall.cfg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    text = "No uninstall.cfg was found in " + dir;
  } else {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0 && text.size() < 16384)
      text.append(buffer, got);
    CloseHandle(f);
  }
  MessageBoxA(nullptr, text.c_str(), "Zub Demo - Uninstall", MB_OK | MB_ICONINFORMATION);
  return 0;
}
