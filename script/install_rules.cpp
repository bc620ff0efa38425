/*
 * Applies the setup program's path rules to a loaded script. ProposedDestination picks the install
 * directory. ResolveDirectories then turns each [Directories] item into an upper-cased macro and a
 * path. ResolveLaunchProgram and ResolveRegIniItem rewrite macros against that table in its order.
 * RegistryKeyOfTarget and IniFileOfTarget decide where a resolved registry or INI item is written.
 */
#include "script/install_rules.h"

#include "base/ansi_string.h"
#include "base/path.h"

namespace zub {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The length is checked first so substr never reads past text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

}  // namespace

InstallPlaces TypicalPlaces() {
  InstallPlaces places;
  places.RootDir = "C:\\";
  places.WindowsDir = "C:\\WINDOWS";
  places.ProgramFilesDir = "C:\\Program Files";
  return places;
}

// True for any text whose second character is a colon, and for text that starts with two
// backslashes. A single leading backslash or a relative name is not full.
bool IsFullPath(const std::string& text) {
  return (text.size() >= 2 && text[1] == ':') || text.rfind("\\\\", 0) == 0;
}

// With TypicalPlaces and InstallDir "App": AddToProgramFiles gives "C:\Program Files\App". Without
// it the result is "C:\App", because RootDir already ends in a backslash.
std::string ProposedDestination(const InstallSettings& settings, const InstallPlaces& places) {
  if (IsFullPath(settings.InstallDir)) return settings.InstallDir;
  return (settings.AddToProgramFiles ? IncludeTrailingBackslash(places.ProgramFilesDir) : places.RootDir) +
         settings.InstallDir;
}

std::string ResolveDirectory(const std::string& upperMacro, const std::string& path, const std::string& installPath,
                             const InstallPlaces& places) {
  const std::string& m = upperMacro;
  const std::string& windows = places.WindowsDir;
  const std::string& root = places.RootDir;
  if (m == "<WINDOWS>") return windows;
  if (m == "<WINDOWS_SYSTEM>") return windows + "\\System";
  // Built from RootDir, not from ProgramFilesDir.
  if (m == "<PROGRAMFILES>") return root + "Program Files";
  if (m == "<INSTALLDIR>") return installPath;
  // A <SUB item without "><" names no base, so path goes under installPath. Otherwise the second
  // macro picks the base.
  if (Contains(m, "<SUB")) {
    if (!Contains(m, "><")) return installPath + "\\" + path;
    // "<WINDOWS_SYSTEM>" does not contain "<WINDOWS>", so the order is safe.
    if (Contains(m, "<WINDOWS>")) return windows + "\\" + path;
    if (Contains(m, "<PROGRAMFILES>")) return root + "Program Files\\" + path;
    if (Contains(m, "<WINDOWS_SYSTEM>")) return windows + "\\System\\" + path;
    if (Contains(m, "<INSTALLDIR>")) return installPath + "\\" + path;
    // A <SUB item whose second macro is none of the known ones returns path unchanged.
    return path;
  }
  // Any other macro puts path straight under RootDir: "<X>" with "Data" gives "C:\Data".
  return root + path;
}

bool NamesInstallDir(const std::vector<std::string>& directoryList) {
  for (const std::string& item : directoryList)
    if (UpperCase(ParseDirectoryItem(item).Macro) == "<INSTALLDIR>") return true;
  return false;
}

std::vector<ResolvedDirectory> ResolveDirectories(const std::vector<std::string>& directoryList,
                                                  const InstallPlaces& places, const std::string& destination) {
  // installPath stays empty unless an <INSTALLDIR> item exists. In that case <SUB items resolve to
  // "\" + path, such as "\Data".
  const std::string installPath = NamesInstallDir(directoryList) ? destination : std::string();
  std::vector<ResolvedDirectory> table;
  table.reserve(directoryList.size());
  for (const std::string& item : directoryList) {
    DirectoryItem d = ParseDirectoryItem(item);
    const std::string macro = UpperCase(d.Macro);
    table.push_back({macro, ResolveDirectory(macro, d.Path, installPath, places)});
  }
  return table;
}

std::string ResolveLaunchProgram(std::string launch, const std::vector<ResolvedDirectory>& table) {
  for (const ResolvedDirectory& d : table)
    if (!d.Macro.empty() && Contains(UpperCase(launch), d.Macro.c_str()))
      launch = d.Path + "\\" + launch.substr(d.Macro.size());
  return launch;
}

std::string ResolveDirMacro(const std::string& field, const ResolvedDirectory& dir) {
  const std::string head = ItemMacro(field);
  // The macro is compared upper-cased because table macros are stored upper-cased.
  if (UpperCase(head) != dir.Macro) return field;
  return dir.Path + "\\" + field.substr(head.size());
}

RegIniItem ResolveRegIniItem(const RegIniItem& item, const ResolvedDirectory& dir) {
  RegIniItem resolved = item;
  resolved.Value = ResolveDirMacro(item.Value, dir);
  resolved.Target = ResolveDirMacro(item.Target, dir);
  return resolved;
}

RegIniItem ResolveRegIniItem(RegIniItem item, const std::vector<ResolvedDirectory>& table) {
  for (const ResolvedDirectory& d : table) item = ResolveRegIniItem(item, d);
  return item;
}

std::string RegistryKeyOfTarget(const std::string& target) {
  // "HKCU\Software\X" gives "Software\X". Matching ignores case, so "hkcu\Software" works too.
  for (const char* root : {"HKEY_CURRENT_USER\\", "HKCU\\"}) {
    // The root alone (or followed by nothing) names no key below it: left as written.
    if (StartsWithNoCase(target, root) && target.size() > std::string(root).size())
      return target.substr(std::string(root).size());
  }
  return target;
}

std::string IniFileOfTarget(const std::string& target, const std::string& windowsDir) {
  // Any backslash counts as naming a folder. "APP.INI" with "C:\WINDOWS" becomes
  // "C:\WINDOWS\APP.INI".
  return target.find('\\') != std::string::npos ? target : windowsDir + "\\" + target;
}

}  // namespace zub
