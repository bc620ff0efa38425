#include "win/reg_ini.h"

#include "script/install_rules.h"
#include "script/script_items.h"
#include "win/registry_writer.h"

namespace zub {

void WriteRegIniItem(const std::string& text, const std::string& windowsDir, TUninstallFile& uninstall) {
  const RegIniItem item = ParseRegIniItem(text);
  if (IsIniTarget(item.Target)) {
    uninstall.Record("UNINS", IniFileOfTarget(item.Target, windowsDir));
    WriteIniString(item.Target, item.Section, item.Key, item.Value);
  } else {
    const std::string key = RegistryKeyOfTarget(item.Target);
    uninstall.Record("Registry", key);
    WriteRegistryString(key, item.Section, item.Key, item.Value);
  }
}

}  // namespace zub
