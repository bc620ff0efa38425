/*
 * Writes registry values for the installer: string values below HKEY_CURRENT_USER for script
 * entries, and the uninstall entry below HKEY_LOCAL_MACHINE that the Windows list of installed
 * software reads. WriteRegistryString joins the key and sub-key through RegistryValueKeyPath, and
 * SetStringValue then creates that key and sets the value. WriteUninstallEntry sets its values
 * through small lambdas, each of which raises ERegistryError on a refused write. Opened keys are
 * closed on every path, throws included.
 */
#include "win/registry_writer.h"

#include <windows.h>

namespace zub {

namespace {

// Sets a string value in root\path (path without a leading backslash); names
// the key in errors as shown.
void SetStringValue(HKEY root, const std::string& path, const std::string& shownPath, const std::string& name,
                    const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    throw ERegistryError("Failed to create key " + shownPath);
  LONG result = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
  // The key is closed before the result is checked, so the throw below leaves no handle open.
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw ERegistryError("Failed to set data for '" + name + "'");
}

}  // namespace

std::string RegistryValueKeyPath(const std::string& key, const std::string& subKey) {
  std::string sub = subKey;
  // Only one trailing backslash is dropped, and a leading one is added when absent.
  // "Software\Demo" with "Settings\" gives "Software\Demo\Settings", and an empty subKey gives key
  // + "\".
  if (!sub.empty() && sub.back() == '\\') sub.pop_back();
  if (sub.empty() || sub[0] != '\\') sub.insert(0, "\\");
  return key + sub;
}

void WriteRegistryString(const std::string& key, const std::string& subKey, const std::string& name,
                         const std::string& value) {
  // The target key itself is opened (and made) first; a failure there shows up
  // when the value's key is created below.
  HKEY target = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                      &target, nullptr) == ERROR_SUCCESS)
    RegCloseKey(target);
  const std::string path = RegistryValueKeyPath(key, subKey);
  // The shown path gets a leading backslash, the form in which error messages name keys.
  SetStringValue(HKEY_CURRENT_USER, path, "\\" + path, name, value);
}

std::string UninstallKeyOf(const std::string& title) {
  return "Software\\Microsoft\\Windows\\currentversion\\uninstall\\" + title;
}

bool WriteUninstallEntry(const std::string& installPath, const std::string& title,
                         const UninstallEntryDetails& details) {
  const std::string uninstaller = installPath + "\\uninstaller.exe";
  DWORD attributes = GetFileAttributesA(uninstaller.c_str());
  // Without the uninstaller file, or with a folder of that name, no entry is written and false is
  // returned, so the list never offers an uninstall that cannot start.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const std::string path = UninstallKeyOf(title);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    throw ERegistryError("Failed to create key \\" + path);
  struct Closer {
    HKEY key;
    ~Closer() { RegCloseKey(key); }
  } closer{key};
  // The first refused value throws; the values set before it stay in the key.
  auto set = [key](const std::string& name, DWORD type, const void* data, DWORD size) {
    if (RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
      throw ERegistryError("Failed to set data for '" + name + "'");
  };
  auto text = [&set](const std::string& name, const std::string& value) {
    set(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
  };
  auto number = [&set](const std::string& name, DWORD value) { set(name, REG_DWORD, &value, sizeof value); };
  // An empty value deletes what an earlier install left; when there is no such value, the failed
  // delete is ignored.
  auto optionalText = [&text, key](const std::string& name, const std::string& value) {
    if (!value.empty())
      text(name, value);
    else
      RegDeleteValueA(key, name.c_str());
  };

  text("DisplayName", title);
  // Quoted, so that a path with blanks starts the uninstaller and not a prefix of it.
  const std::string command = "\"" + uninstaller + "\"";
  text("UninstallString", command + " " + title);
  text("QuietUninstallString", command + " /SILENT " + title);
  text("DisplayIcon", details.DisplayIcon.empty() ? uninstaller : details.DisplayIcon);
  text("InstallLocation", installPath);
  optionalText("DisplayVersion", details.DisplayVersion);
  optionalText("Publisher", details.Publisher);
  number("EstimatedSize", details.EstimatedSizeKb);
  text("InstallDate", details.InstallDate);
  // The uninstaller only removes: the list offers no change or repair.
  number("NoModify", 1);
  number("NoRepair", 1);
  return true;
}

std::string InstallDateToday() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char date[16];
  // Eight digits and the zero fit easily in the 16-byte buffer.
  wsprintfA(date, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
  return date;
}

}  // namespace zub
