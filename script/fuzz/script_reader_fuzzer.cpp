// Feeds arbitrary bytes to the profile reader and the script load on top of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/install_settings.h"
#include "script/profile_reader.h"
#include "script/script_items.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  zub::ProfileReader reader(content);
  zub::InstallScript script = zub::ReadInstallScript(reader);
  for (const std::string& item : script.Settings.ShortcutList) {
    zub::ShortcutItem s = zub::ParseShortcutItem(item);
    (void)zub::TextAfterMacro(s.Program);
    (void)zub::ItemMacro(s.Icon);
  }
  for (const std::string& item : script.Settings.FileList) {
    (void)zub::ItemFileName(zub::ParseFileItem(item).Source);
  }
  for (const std::string& item : script.Settings.RegIniList) (void)zub::ParseRegIniItem(item);
  // Queries with names taken from the input itself.
  for (const std::string& line : reader.ReadSectionLines("")) {
    (void)reader.ReadString("", line, line);
  }
  return 0;
}
