/*
 * Gathers what this system says about its folders into ShellAnswers, as function objects that stay
 * empty where a system function is missing. ChooseShellFolders and ChooseProgramFilesFolder read
 * nothing but the ShellAnswers they are given. SystemShellFolders and ProgramFilesFolder join the
 * two steps and ask the system afresh on each call.
 */
#include "win/shell_folders.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "base/path.h"
#include "win/routines.h"
#include "win/system_functions.h"

namespace zub {

namespace {

// A drive root keeps its backslash; any other folder loses it.
std::string WithoutTrailingBackslash(const std::string& path) {
  // "C:\Users\x\Desktop\" becomes "C:\Users\x\Desktop", while "D:\" (three characters) stays as it
  // is.
  std::string p = path;
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  return p;
}

std::optional<std::string> Ask(const ShellAnswers& shell, int folder) {
  // SHGetFolderPathA is asked first. An empty function, no answer or an empty string falls through
  // to SHGetSpecialFolderPathA, and nullopt comes back when both give nothing.
  for (const auto* ask : {&shell.FolderPath, &shell.SpecialFolderPath}) {
    if (!*ask) continue;
    std::optional<std::string> answer = (*ask)(folder);
    if (answer && !answer->empty()) return WithoutTrailingBackslash(*answer);
  }
  return std::nullopt;
}

}  // namespace

ShellFolders ChooseShellFolders(const ShellAnswers& shell) {
  if (shell.Administrator) {
    std::optional<std::string> desktop = Ask(shell, CSIDL_COMMON_DESKTOPDIRECTORY);
    std::optional<std::string> startMenu = Ask(shell, CSIDL_COMMON_STARTMENU);
    std::optional<std::string> programs = Ask(shell, CSIDL_COMMON_PROGRAMS);
    // The all-users folders are taken only as a set of three; one missing sends all three to the
    // user's own folders.
    if (desktop && startMenu && programs) return {*desktop, *startMenu, *programs};
  }
  const std::string w = shell.WindowsDir;
  return {Ask(shell, CSIDL_DESKTOPDIRECTORY).value_or(w + "\\Desktop"),
          Ask(shell, CSIDL_STARTMENU).value_or(w + "\\Start Menu"),
          Ask(shell, CSIDL_PROGRAMS).value_or(w + "\\Start Menu\\Programs")};
}

std::string ChooseProgramFilesFolder(const ShellAnswers& shell) {
  if (std::optional<std::string> folder = Ask(shell, CSIDL_PROGRAM_FILES)) return *folder;
  if (shell.ProgramFilesDirValue) {
    std::optional<std::string> value = shell.ProgramFilesDirValue();
    if (value && !value->empty()) return WithoutTrailingBackslash(*value);
  }
  // Last resort is the drive of the Windows directory, so "C:\WINDOWS" gives "C:\Program Files".
  return IncludeTrailingBackslash(shell.WindowsDir.substr(0, 3)) + "Program Files";
}

ShellAnswers SystemShellAnswers() {
  ShellAnswers shell;
  const SystemFunctions& f = Functions();
  // Each lambda is set only when the lookup found the function. Otherwise the member stays empty
  // and Ask skips it.
  if (SHGetFolderPathAFunction getFolderPath = f.SHGetFolderPathA) {
    shell.FolderPath = [getFolderPath](int folder) -> std::optional<std::string> {
      char path[MAX_PATH + 1] = {};
      // S_FALSE: the system knows the folder but it does not exist.
      if (getFolderPath(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return std::nullopt;
      return std::string(path);
    };
  }
  if (SHGetSpecialFolderPathAFunction getSpecialFolderPath = f.SHGetSpecialFolderPathA) {
    shell.SpecialFolderPath = [getSpecialFolderPath](int folder) -> std::optional<std::string> {
      char path[MAX_PATH + 1] = {};
      if (!getSpecialFolderPath(nullptr, path, folder, FALSE)) return std::nullopt;
      return std::string(path);
    };
  }
  shell.ProgramFilesDirValue = []() -> std::optional<std::string> {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
      return std::nullopt;
    std::vector<char> value(MAX_PATH + 1);
    // The size offered is one less than the zeroed buffer, so the last byte ends the string even
    // when the stored data has no terminator. A REG_EXPAND_SZ value is refused by the type test
    // below.
    DWORD type = 0, size = static_cast<DWORD>(value.size() - 1);
    LONG result = RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::string(value.data());
  };
  shell.Administrator = RunningAsAdministrator();
  shell.WindowsDir = GetWindowsDir();
  return shell;
}

ShellFolders SystemShellFolders() { return ChooseShellFolders(SystemShellAnswers()); }

std::string ProgramFilesFolder() { return ChooseProgramFilesFolder(SystemShellAnswers()); }

}  // namespace zub
