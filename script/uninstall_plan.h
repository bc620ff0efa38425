// What an uninstall will do, worked out from the records and from the files
// there now, before anything is touched. The plan holds what may go; whether
// a folder, an INI file or a registry key really goes is decided when it is
// reached (it must be empty by then).
#pragma once

#include <string>
#include <vector>

#include "base/file_system.h"
#include "script/uninstall_records.h"

namespace zub {

struct RemovalPlan {
  // Installed files (shell links among them), in the order of the records.
  std::vector<std::string> Files;
  // Files a record matches that the install did not put there (they were
  // there before it, or the user added them): kept.
  std::vector<std::string> KeptFiles;
  std::vector<IniKeyRecord> IniKeys;
  // INI files the install created: deleted once no key is left in them.
  std::vector<std::string> IniFiles;
  // INI files and registry keys named by uninstall information that does not
  // say which keys or values the install wrote: left as they are.
  std::vector<std::string> UnrecordedIniFiles;
  std::vector<std::string> UnrecordedRegistryKeys;
  std::vector<RegistryValueRecord> RegistryValues;
  // Keys the install created, children first; never a protected key.
  std::vector<RegistryKeyRecord> RegistryKeys;
  bool HasAutoexec = false;
  AutoexecRecord Autoexec;
  std::vector<EnvironmentRecord> Environment;
  // Directories to remove once empty, deepest first, without trailing "\".
  std::vector<std::string> Folders;
  // Whether the uninstaller itself is the install's to remove.
  bool RemoveUninstaller = false;
};

// uninstaller is the uninstaller's own path: it and the uninstall.cfg beside
// it are left for the end and are not in the plan. Files are looked for
// through fs; a pattern matches files of its own folder only. Without records
// of what the install created, the classic sections decide, except that a
// pattern taking any name ("Folder\*.*") removes nothing but the setup files
// of the install directory.
RemovalPlan PlanRemoval(const UninstallRecords& records, const std::string& uninstaller, FileSystem& fs);

}  // namespace zub
