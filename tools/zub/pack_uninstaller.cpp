/*
 * Decides which file, if any, a distribution adds to its payload as uninstaller.exe.
 * ScriptInstallsUninstaller looks for that file name among the FileList and WorkStationList items,
 * and UninstallerToShip uses it first. When the script names no uninstaller, or the payload
 * already has one, nothing is added. Otherwise the file comes from --uninstaller, then
 * ZUB_UNINSTALLER_EXE, then the first existing candidate beside the setup program or in the build
 * tree.
 */
#include "tools/zub/pack_uninstaller.h"

#include <unistd.h>

#include <cstdlib>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "tools/zub/cli_common.h"

namespace zub {

namespace {

// Each item is split at '~' and stripped of its directory before the name comparison, so a file
// list item matches on its file name alone.
bool NamesUninstaller(const std::vector<std::string>& items) {
  for (std::string item : items)
    if (SameText(ExtractFileName(SplitAtChar(item, '~')), kUninstallerName)) return true;
  return false;
}

// Expands a host path to its core form and returns it only when that file exists; what labels the
// path in the EUsage message.
std::string Existing(const std::string& hostPath, const std::string& what) {
  FileSystem& fs = FileSys();
  const std::string p = fs.ExpandFileName(CorePath(hostPath));
  if (!fs.FileExists(p)) throw EUsage(what + ": no such file");
  return p;
}

}  // namespace

bool ScriptInstallsUninstaller(const InstallSettings& settings) {
  return NamesUninstaller(settings.FileList) || NamesUninstaller(settings.WorkStationList);
}

std::string UninstallerToShip(const InstallSettings& settings, bool payloadHasOne, const std::string& given,
                              const std::string& setupExe, std::vector<std::string>& warnings) {
  if (!ScriptInstallsUninstaller(settings)) {
    if (!given.empty()) warnings.push_back("--uninstaller: the script installs no uninstaller.exe, so none is shipped");
    return "";
  }
  if (payloadHasOne) {
    if (!given.empty())
      throw EUsage("the payload holds its own uninstaller.exe and --uninstaller names another: keep one of them");
    return "";
  }
  // Precedence: an explicit --uninstaller wins over the environment variable, which wins over the
  // searched locations; a named source that does not exist is an error, with no fallback.
  if (!given.empty()) return Existing(given, "--uninstaller " + given);
  if (const char* env = std::getenv("ZUB_UNINSTALLER_EXE"))
    return Existing(env, std::string("ZUB_UNINSTALLER_EXE=") + env);
  FileSystem& fs = FileSys();
  // The uninstaller built with the setup program, then the 32-bit build of this tree.
  std::vector<std::string> candidates{ExtractFilePath(setupExe) + kUninstallerName};
  char self[4096];
  // readlink does not terminate the text, so one byte is held back for the '\0' written below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // When readlink fails (-1) or returns nothing, only the candidate beside the setup program is
  // searched.
  if (n > 0) {
    self[n] = '\0';
    const std::string dir = ExtractFilePath(CorePath(self));  // the build tree's tools\zub directory
    for (const char* rel : {"..\\..\\..\\win32\\setup\\", "..\\..\\win32\\setup\\"})
      candidates.push_back(fs.ExpandFileName(dir + rel + kUninstallerName));
  }
  // Candidates are tried in the order they were pushed, so the setup program's own build is
  // preferred.
  for (const std::string& c : candidates)
    if (fs.FileExists(c)) return c;
  throw EUsage(
      "the script installs uninstaller.exe and the payload has none: build the win32 preset, set "
      "ZUB_UNINSTALLER_EXE or give --uninstaller FILE");
}

}  // namespace zub
