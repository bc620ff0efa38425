// How the setup program turns a loaded install script into places on the PC:
// the destination the wizard proposes, the directory every [Directories] item
// names, the full path of the launch program and the [INI - Setup] items with
// their macros resolved. The wizard, the install run and `zub script` all use
// these rules, so `zub script` shows exactly what install.exe will do.
#pragma once

#include <string>
#include <vector>

#include "script/install_settings.h"
#include "script/script_items.h"

namespace zub {

// The places of the PC that the script's rules resolve against.
struct InstallPlaces {
  std::string RootDir;          // root of the Windows drive, with its backslash ("C:\")
  std::string WindowsDir;       // the Windows directory, no trailing "\"
  std::string ProgramFilesDir;  // the Program Files folder "Add to Program Files" proposes the destination in
};

// The places `zub` shows a script for: C:\ with Windows in C:\WINDOWS.
InstallPlaces TypicalPlaces();

// The destination the wizard proposes: places.RootDir + InstallDir, or the
// Program Files folder + "\" + InstallDir when AddToProgramFiles is set. An
// InstallDir that is a full path of its own ("D:\Apps", "\\server\share") is
// the destination as it stands: putting a folder in front of it could only
// give a path that does not exist.
std::string ProposedDestination(const InstallSettings& settings, const InstallPlaces& places);

// Whether text begins with a drive ("C:") or a network name ("\\").
bool IsFullPath(const std::string& text);

// One [Directories] item resolved.
struct ResolvedDirectory {
  std::string Macro;  // upper-cased, the name the other lists refer to it by
  std::string Path;
};

// The directory of a [Directories] item from its upper-cased macro and its
// path field; installPath is the install directory ("<INSTALLDIR>" gives it).
std::string ResolveDirectory(const std::string& upperMacro, const std::string& path, const std::string& installPath,
                             const InstallPlaces& places);

// Whether [Directories] has an "<INSTALLDIR>" item.
bool NamesInstallDir(const std::vector<std::string>& directoryList);

// The directory table of a run into destination, one entry per item in list
// order. "<SUB" items standing before the "<INSTALLDIR>" item already see the
// install directory.
std::vector<ResolvedDirectory> ResolveDirectories(const std::vector<std::string>& directoryList,
                                                  const InstallPlaces& places, const std::string& destination);

// The launch program as the install run starts it: for each directory in
// table order whose macro occurs anywhere in the upper-cased text, as many
// characters as the macro has are cut from the front and the directory and
// "\" put there. A text without a known macro stays as it is.
std::string ResolveLaunchProgram(std::string launch, const std::vector<ResolvedDirectory>& table);

// field with a leading directory macro resolved: when the text up to and
// including its first ">", upper-cased, equals dir.Macro, that part becomes
// dir.Path + "\". Otherwise field unchanged (a field without ">" has the empty
// macro).
std::string ResolveDirMacro(const std::string& field, const ResolvedDirectory& dir);

// An [INI - Setup] item with its target and value resolved against one
// directory (section and key are taken literally).
RegIniItem ResolveRegIniItem(const RegIniItem& item, const ResolvedDirectory& dir);

// The same against every directory of the table, in order.
RegIniItem ResolveRegIniItem(RegIniItem item, const std::vector<ResolvedDirectory>& table);

// The key below HKEY_CURRENT_USER that a registry item's target names. Every
// registry item is written there; a target that spells that root out in front
// ("HKEY_CURRENT_USER\Software\X", "HKCU\Software\X") means the key below it,
// not a key with that name.
std::string RegistryKeyOfTarget(const std::string& target);

// The INI file an INI item writes: the target, or windowsDir + "\" + target
// when it names no folder (the profile functions put such a file there).
std::string IniFileOfTarget(const std::string& target, const std::string& windowsDir);

}  // namespace zub
