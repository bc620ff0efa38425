// One entry of the script's INI and registry list, "target~section~key~value":
// an INI key when the target names a ".ini" file, otherwise a string value
// below HKEY_CURRENT_USER. Each file and key written is recorded for removal.
#pragma once

#include <string>

#include "win/profile_writer.h"

namespace zub {

class UninstallRecorder;

// Writes one resolved entry. An INI target without a backslash lives in
// windowsDir and is recorded there ("UNINS"); a registry target is recorded
// as the key below HKEY_CURRENT_USER it names ("Registry", see
// RegistryKeyOfTarget). Records come before the write; recorder, when given,
// also records the key or value and the INI file or registry keys the write
// creates. Raises EIniFileError or ERegistryError when the write fails.
void WriteRegIniItem(const std::string& item, const std::string& windowsDir, TUninstallFile& uninstall,
                     UninstallRecorder* recorder = nullptr);

}  // namespace zub
