// The PATH lines of the AUTOEXEC.BAT block given effect on Windows of the NT
// family, which never reads AUTOEXEC.BAT: the entries they name are appended
// to PATH in the environment that the system keeps in the registry, and each
// one appended is recorded for the uninstaller.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "win/profile_writer.h"

namespace zub {

// The environment whose PATH a PATH line extends.
struct PathEnvironment {
  HKEY Root = nullptr;     // null: no such environment (Windows 95, 98 and Me read AUTOEXEC.BAT)
  std::string Key;         // the environment's key below Root
  std::string RecordName;  // how the uninstall records name it: "HKLM" or "HKCU"
  // Tells the running programs that the environment changed (WM_SETTINGCHANGE
  // "Environment"); nothing when empty.
  std::function<void()> Announce;
};

// The machine's environment (HKEY_LOCAL_MACHINE) and the user's (HKEY_CURRENT_USER).
PathEnvironment MachineEnvironment();
PathEnvironment UserEnvironment();
// The environment a record names by its scope ("HKLM", "HKCU"); none for another.
PathEnvironment EnvironmentOfScope(const std::string& scope);

// The environment this install extends: the machine's when the program runs
// with administrator rights, else the user's; none on Windows 95, 98 and Me.
PathEnvironment SystemPathEnvironment();

// The entries of a block line "PATH x;y" (blanks before PATH allowed, any
// case): x and y in order, each once, blanks around them dropped, without
// empty ones and without "%PATH%", which stands for what is there already.
// Nothing for any other line.
std::vector<std::string> PathLineEntries(const std::string& line);

// value with every entry of entries that it does not hold yet appended (";"
// between entries). An entry counts as there when an entry of value equals it
// without regard to case and to a trailing "\", as written or after expand
// (which turns "%SystemRoot%" and the like into their text). added receives
// the entries appended, in order.
std::string AppendPathEntries(const std::string& value, const std::vector<std::string>& entries,
                              const std::function<std::string(const std::string&)>& expand,
                              std::vector<std::string>& added);

// The longest PATH the environment can carry.
constexpr size_t kMaxEnvironmentValue = 32767;

// The section of uninstall.cfg that lists the entries an install appended.
extern const char* const kEnvironmentRecordSection;

// Gives the PATH lines of block effect in environment: appends their entries
// to its PATH value (made as REG_EXPAND_SZ when missing; an existing value
// keeps its type), records each entry appended as "scope~PATH~entry" under the
// next number of kEnvironmentRecordSection (a record already there is not
// repeated), and announces the change when there was one. Returns the entries
// appended. Raises ERegistryError when the value cannot be read or written or
// is no text, and EPathTooLong when it would outgrow kMaxEnvironmentValue;
// the value is then as it was.
std::vector<std::string> AddPathLinesToEnvironment(const std::vector<std::string>& block,
                                                   const PathEnvironment& environment, TUninstallFile& uninstall);

ZUB_DECLARE_EXCEPTION(EPathTooLong, Exception);

}  // namespace zub
