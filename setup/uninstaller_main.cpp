// uninstaller.exe: started from the Windows list of installed software with
// the product title after its path, or by hand from the install directory.
// Real windows, or none with /SILENT; the copy of itself that removes its
// file at the end runs without any (/CLEANUP).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/ansi_string.h"
#include "script/uninstall_command_line.h"
#include "setup/resources.h"
#include "setup/self_removal.h"
#include "setup/uninstaller.h"
#include "ui/application.h"
#include "ui/headless_backend.h"
#include "ui/win32_backend.h"

namespace {

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string OwnPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Started through a short (8.3) path, the records still name the long one.
  char full[MAX_PATH * 4];
  DWORD n = GetLongPathNameA(path.c_str(), full, sizeof full);
  return n > 0 && n < sizeof full ? std::string(full, n) : path;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  zub::UninstallCommandLine commandLine;
  try {
    commandLine = zub::ParseUninstallCommandLine(GetCommandLineA(), IsFile);
  } catch (const zub::EUninstallOption& e) {
    std::fprintf(stderr, "uninstaller: %s\n", e.what());
    if (zub::PosText("/SILENT", GetCommandLineA()) == 0)
      MessageBoxA(nullptr, e.what(), zub::kUninstallerTitle, MB_OK | MB_ICONERROR);
    return zub::kUninstallRefused;
  }
  if (commandLine.Cleanup) return zub::RunSelfRemoval(commandLine.CleanupProcess, commandLine.CleanupPaths);

  zub::RunLog log;
  if (commandLine.HasLog && !log.Open(commandLine.LogFile))
    std::fprintf(stderr, "uninstaller: cannot open log file %s\n", commandLine.LogFile.c_str());
  if (commandLine.Silent) {
    zub::ui::App().SetBackend(std::make_unique<zub::ui::HeadlessBackend>());
  } else {
    auto backend = std::make_unique<zub::ui::Win32Backend>();
    backend->SetApplicationIcon(zub::ProgramIcon());
    zub::ui::App().SetBackend(std::move(backend));
  }
  zub::UninstallerSeams seams;
  seams.Uninstaller = OwnPath();
  seams.RemoveSelf = [&log](const std::string& uninstaller, const std::vector<std::string>& folders) {
    std::string reason;
    if (!zub::StartSelfRemoval(uninstaller, folders, reason))
      log.Line("the uninstaller could not remove itself now (" + reason + "); it goes when Windows restarts");
  };
  const int code = zub::RunUninstaller(commandLine, seams, log);
  zub::ui::App().DestroyForms();
  return code;
}
