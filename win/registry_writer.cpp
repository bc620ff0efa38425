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
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw ERegistryError("Failed to set data for '" + name + "'");
}

}  // namespace

void WriteRegistryString(const std::string& key, const std::string& subKey, const std::string& name,
                         const std::string& value) {
  std::string sub = subKey;
  if (!sub.empty() && sub.back() == '\\') sub.pop_back();
  if (sub.empty() || sub[0] != '\\') sub.insert(0, "\\");
  // The target key itself is opened (and made) first; a failure there shows up
  // when the value's key is created below.
  HKEY target = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                      &target, nullptr) == ERROR_SUCCESS)
    RegCloseKey(target);
  const std::string path = key + sub;
  SetStringValue(HKEY_CURRENT_USER, path, "\\" + path, name, value);
}

std::string UninstallKeyOf(const std::string& title) {
  return "Software\\Microsoft\\Windows\\currentversion\\uninstall\\" + title;
}

bool WriteUninstallEntry(const std::string& installPath, const std::string& title) {
  const std::string uninstaller = installPath + "\\uninstaller.exe";
  DWORD attributes = GetFileAttributesA(uninstaller.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const std::string key = UninstallKeyOf(title);
  SetStringValue(HKEY_LOCAL_MACHINE, key, "\\" + key, "DisplayName", title);
  // Quoted, so that a path with blanks starts the uninstaller and not a prefix of it.
  SetStringValue(HKEY_LOCAL_MACHINE, key, "\\" + key, "UninstallString", "\"" + uninstaller + "\" " + title);
  return true;
}

}  // namespace zub
