// Which uninstaller a distribution ships: a script that installs a file named
// uninstaller.exe gets the project's own when the payload has none (or the
// one --uninstaller names).
#pragma once

#include <string>
#include <vector>

#include "script/install_settings.h"

namespace zub {

inline constexpr char kUninstallerName[] = "uninstaller.exe";

// True when a [Files] or [WorkStation] item installs a file named uninstaller.exe.
bool ScriptInstallsUninstaller(const InstallSettings& settings);

// The file to add to the payload as uninstaller.exe, or "" when none is to be
// added. given: the --uninstaller argument ("" when none); setupExe: the setup
// program being shipped (its build's uninstaller is looked for beside it).
// Raises EUsage when one is needed and none is found, or when the payload has
// its own and --uninstaller names another; adds a warning when --uninstaller
// is given for a script that installs none.
std::string UninstallerToShip(const InstallSettings& settings, bool payloadHasOne, const std::string& given,
                              const std::string& setupExe, std::vector<std::string>& warnings);

}  // namespace zub
