// install.exe: COM for the program's one thread around the whole run, real
// windows, and the program. The exit code tells how the run ended, silent or
// not: 0 installed, 1 cancelled or declined, 2 failed.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/program.h"
#include "setup/resources.h"
#include "setup/silent_mode.h"
#include "ui/application.h"
#include "ui/win32_backend.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::vector<std::string> rawArgs(__argv + 1, __argv + __argc);
  zub::SetupCommandLine commandLine;
  try {
    commandLine = zub::ParseSetupCommandLine(rawArgs);
  } catch (const zub::EUnknownOption& e) {
    std::fprintf(stderr, "install: %s\n", e.what());
    bool silent = false;
    for (const std::string& a : rawArgs) silent = silent || lstrcmpiA(a.c_str(), "/SILENT") == 0;
    if (!silent) MessageBoxA(nullptr, e.what(), "Zub - Setup", MB_OK | MB_ICONERROR);
    return zub::kExitFailed;
  }
  CoInitialize(nullptr);
  if (commandLine.Silent) {
    int code = zub::RunSilentSetup(commandLine);
    zub::ui::App().DestroyForms();
    CoUninitialize();
    return code;
  }
  int code;
  {
    auto backend = std::make_unique<zub::ui::Win32Backend>();
    backend->SetApplicationIcon(zub::ProgramIcon());
    zub::ui::App().SetBackend(std::move(backend));
    code = zub::ExitCodeOf(zub::RunSetupProgram(commandLine.ProgramArgs).Result);
    zub::ui::App().DestroyForms();
  }
  CoUninitialize();
  return code;
}
