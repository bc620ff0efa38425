/*
 * Applies one INI or registry entry of the script, recording it before writing it. The entry is
 * parsed, its target is classed as an INI file or a registry key, and it is entered in the
 * uninstall file. When a recorder is given, the entry is also recorded in finer detail, and only
 * then is it written.
 */
#include "win/reg_ini.h"

#include "base/file_system.h"
#include "script/install_rules.h"
#include "script/script_items.h"
#include "win/registry_writer.h"
#include "win/uninstall_recorder.h"

namespace zub {

void WriteRegIniItem(const std::string& text, const std::string& windowsDir, TUninstallFile& uninstall,
                     UninstallRecorder* recorder) {
  const RegIniItem item = ParseRegIniItem(text);
  if (IsIniTarget(item.Target)) {
    const std::string file = IniFileOfTarget(item.Target, windowsDir);
    uninstall.Record("UNINS", file);
    if (recorder) {
      recorder->IniKey({file, item.Section, item.Key});
      // The check must come before the write, which creates a missing file.
      if (!FileSys().FileExists(file)) recorder->CreatedIniFile(file);
    }
    WriteIniString(item.Target, item.Section, item.Key, item.Value);
  } else {
    const std::string key = RegistryKeyOfTarget(item.Target);
    uninstall.Record("Registry", key);
    if (recorder) {
      // The recorder keeps paths below HKEY_CURRENT_USER without a leading backslash.
      std::string path = RegistryValueKeyPath(key, item.Section);
      while (!path.empty() && path[0] == '\\') path.erase(0, 1);
      // The keys still missing are listed before the write creates them, so only keys this install
      // makes are recorded as created.
      for (const std::string& created : MissingRegistryKeys(HKEY_CURRENT_USER, path))
        recorder->CreatedRegistryKey({kRootCurrentUser, created});
      recorder->RegistryValue({kRootCurrentUser, path, item.Key});
    }
    WriteRegistryString(key, item.Section, item.Key, item.Value);
  }
}

}  // namespace zub
