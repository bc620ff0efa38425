// install.exe: COM for the program's one thread around the whole run, real
// windows, and the program. The exit code tells how the run ended, silent or
// not: 0 installed, 1 cancelled or declined, 2 failed.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "setup/program.h"
#include "setup/resources.h"
#include "setup/run_log.h"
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
    if (!silent) MessageBoxA(nullptr, e.what(), zub::kApplicationTitle, MB_OK | MB_ICONERROR);
    return zub::kExitFailed;
  }
  if (commandLine.Help) {
    const std::string usage = zub::SetupUsage();
    if (commandLine.Silent)
      std::fputs(usage.c_str(), stderr);
    else
      MessageBoxA(nullptr, usage.c_str(), zub::kApplicationTitle, MB_OK | MB_ICONINFORMATION);
    return 0;  // the usage was asked for and shown
  }
  CoInitialize(nullptr);
  if (commandLine.Silent) {
    int code = zub::RunSilentSetup(commandLine);
    zub::ui::App().DestroyForms();
    CoUninitialize();
    return code;
  }
  // The log and its boxes outlive the run: the backend keeps a pointer to them.
  static zub::RunLog log;
  static std::unique_ptr<zub::LoggedDialogs> loggedBoxes;
  int code;
  {
    auto backend = std::make_unique<zub::ui::Win32Backend>();
    backend->SetApplicationIcon(zub::ProgramIcon());
    if (commandLine.HasLog) {
      if (!log.Open(commandLine.LogFile)) {
        const std::string text = "Cannot open log file " + commandLine.LogFile;
        std::fprintf(stderr, "install: %s\n", text.c_str());
        MessageBoxA(nullptr, text.c_str(), zub::kApplicationTitle, MB_OK | MB_ICONWARNING);
      }
      loggedBoxes = std::make_unique<zub::LoggedDialogs>(backend->GetDialogs(), log);
      backend->SetDialogs(loggedBoxes.get());
    }
    const std::vector<std::string>& args = commandLine.ProgramArgs;
    log.Line("run with windows" + std::string(args.empty() ? "" : " from " + args[0]));
    zub::ui::App().SetBackend(std::move(backend));
    zub::SetupOutcome outcome = zub::RunSetupProgram(args, [](zub::MainScreen& m) { zub::LogRun(m, log); });
    code = zub::LogExit(log, outcome.Result);
    zub::ui::App().DestroyForms();
  }
  CoUninitialize();
  return code;
}
