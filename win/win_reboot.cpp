/*
 * Enables the shutdown privilege around one ExitWindowsEx request, then disables it again;
 * SetPrivilege reports only whether the adjustment call succeeded.
 */
#include "win/win_reboot.h"

#include <windows.h>

namespace zub {

bool TWinReboot::SetPrivilege(const std::string& name, bool enable) {
  HANDLE token = nullptr;
  // A failed open leaves token null, so the lookup still runs but result stays false.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) token = nullptr;
  bool result = false;
  TOKEN_PRIVILEGES privileges{};
  if (LookupPrivilegeValueA(nullptr, name.c_str(), &privileges.Privileges[0].Luid)) {
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    TOKEN_PRIVILEGES previous{};
    DWORD previousSize = sizeof previous;
    result = token != nullptr &&
             AdjustTokenPrivileges(token, FALSE, &privileges, sizeof previous, &previous, &previousSize) != 0;
  }
  if (token) CloseHandle(token);
  return result;
}

bool TWinReboot::ExitWindowsWith(unsigned flags) {
  // Unchecked: Windows is asked either way, and its answer alone is returned.
  SetPrivilege("SeShutdownPrivilege", true);
  bool accepted = ExitWindowsEx(flags, 0) != 0;
  SetPrivilege("SeShutdownPrivilege", false);
  return accepted;
}

}  // namespace zub
