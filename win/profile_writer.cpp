/*
 * Thin wrappers over the Windows profile functions, used by TUninstallFile and the script's INI
 * entries; a refused write raises, while erasing a section ignores the result.
 */
#include "win/profile_writer.h"

#include <windows.h>

namespace zub {

void WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()))
    throw EIniFileError("Unable to write to " + file);
}

void EraseIniSection(const std::string& file, const std::string& section) {
  // A null key and value make the profile function delete the whole section.
  WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
}

}  // namespace zub
