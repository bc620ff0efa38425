// Taking back what an install made, on the Win32 API: files whatever their
// attributes and also while in use, empty folders, INI keys, registry values
// and keys, PATH entries, and deletion at the next restart.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win/environment_path.h"

namespace zub {

enum class Removal {
  Removed,
  Missing,           // there was nothing to remove
  NotEmpty,          // a folder, key or file that still holds something else: kept
  MarkedForRestart,  // in use: Windows deletes it when it next restarts
  Failed,
};

struct RemovalResult {
  Removal Outcome = Removal::Removed;
  std::string Reason;  // for NotEmpty, MarkedForRestart and Failed
};

// Deletes a file, read-only, hidden or system as it may be. A file in use is
// tried again `retries` times with wait() between the tries, then marked for
// deletion at the next restart. A file that stays keeps its attributes.
RemovalResult RemoveFile(const std::string& path, int retries, const std::function<void()>& wait);

// Removes a folder that is empty (a read-only one too).
RemovalResult RemoveEmptyFolder(const std::string& path);

// Asks Windows to delete a file, or an empty folder, when it next restarts.
bool MarkForDeletionAtRestart(const std::string& path);

// Removes key from section of an INI file through the profile functions; a
// section left without entries goes too. Missing when the file is not there.
RemovalResult RemoveIniKey(const std::string& file, const std::string& section, const std::string& key);

// Whether any section of an INI file still holds a key.
bool IniFileHoldsKeys(const std::string& file);

// HKEY_CURRENT_USER for "HKCU", HKEY_LOCAL_MACHINE for "HKLM", null otherwise.
HKEY RegistryRootOf(const std::string& root);

RemovalResult RemoveRegistryValue(HKEY root, const std::string& key, const std::string& name);
// Deletes the key when it holds neither values nor keys (NotEmpty otherwise).
RemovalResult RemoveRegistryKeyIfEmpty(HKEY root, const std::string& key);
// Deletes the key with every value and key below it.
RemovalResult RemoveRegistryTree(HKEY root, const std::string& key);

// Takes entries out of the ";"-separated value variable of an environment;
// the value keeps its type (REG_SZ or REG_EXPAND_SZ), and goes when nothing is
// left in it. Entries that are not there go to notFound. The change is not
// announced (one announcement does for every variable).
RemovalResult RemoveEnvironmentEntries(const PathEnvironment& environment, const std::string& variable,
                                       const std::vector<std::string>& entries, std::vector<std::string>& notFound);

}  // namespace zub
