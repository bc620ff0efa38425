#include "win/reg_ini.h"

#include "base/ansi_string.h"
#include "base/path.h"
#include "win/registry_writer.h"

namespace zub {

std::string ResolveDirMacro(const std::string& field, const std::string& macro, const std::string& path) {
  size_t close = field.find('>');
  std::string head = close == std::string::npos ? std::string() : field.substr(0, close + 1);
  if (UpperCase(head) != macro) return field;
  return path + "\\" + field.substr(head.size());
}

void WriteRegIniItem(const std::string& item, const std::string& windowsDir, TUninstallFile& uninstall) {
  std::string rest = item;
  const std::string target = SplitAtChar(rest, '~');
  const std::string section = SplitAtChar(rest, '~');
  const std::string key = SplitAtChar(rest, '~');
  const std::string& value = rest;
  if (Pos(".INI", UpperCase(target)) != 0) {
    uninstall.Record("UNINS", target.find('\\') != std::string::npos ? target : windowsDir + "\\" + target);
    WriteIniString(target, section, key, value);
  } else {
    uninstall.Record("Registry", target);
    WriteRegistryString(target, section, key, value);
  }
}

}  // namespace zub
