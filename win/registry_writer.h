// String values in the registry: the script's entries below HKEY_CURRENT_USER
// and the entry in the Windows list of installed software.
#pragma once

#include <cstdint>
#include <string>

#include "base/exceptions.h"

namespace zub {

// "Failed to create key %s" and "Failed to set data for '%s'".
ZUB_DECLARE_EXCEPTION(ERegistryError, Exception);

// Writes the string value name = value into the key key + subKey below
// HKEY_CURRENT_USER, creating keys as needed. subKey "\Settings\", "\Settings"
// and "Settings" all name the same key. Raises ERegistryError: "Failed to create
// key %s" (the path with its leading backslash, "\" + key + subKey) or "Failed to
// set data for '%s'" (name).
void WriteRegistryString(const std::string& key, const std::string& subKey, const std::string& name,
                         const std::string& value);

// The key below HKEY_CURRENT_USER that WriteRegistryString writes into, as
// key + "\" + subKey without the backslashes around subKey ("Software\Demo" and
// "\Settings\" give "Software\Demo\Settings").
std::string RegistryValueKeyPath(const std::string& key, const std::string& subKey);

// The uninstall entry's key below HKEY_LOCAL_MACHINE for a product title (the
// title is used unchanged: a backslash in it nests the key).
std::string UninstallKeyOf(const std::string& title);

// What the list of installed software shows and uses beside the name.
struct UninstallEntryDetails {
  std::string DisplayIcon;     // the file whose icon the list shows; the uninstaller when empty
  std::string DisplayVersion;  // no such value when empty
  std::string Publisher;       // no such value when empty
  uint32_t EstimatedSizeKb = 0;
  std::string InstallDate;     // YYYYMMDD
};

// Enters the product in the Windows list of installed software when the install
// directory holds "uninstaller.exe": DisplayName = title, UninstallString = the
// uninstaller's path in double quotes, a blank, then title;
// QuietUninstallString the same with "/SILENT " before title; DisplayIcon,
// InstallLocation (installPath), InstallDate, DisplayVersion and Publisher as
// text (the last two removed when not given, so no earlier install's value
// stays); EstimatedSize, NoModify = 1 and NoRepair = 1 as numbers. Returns
// whether the entry was written. Raises ERegistryError as WriteRegistryString does.
bool WriteUninstallEntry(const std::string& installPath, const std::string& title,
                         const UninstallEntryDetails& details = {});

// Today's date as the list of installed software keeps it: YYYYMMDD.
std::string InstallDateToday();

}  // namespace zub
