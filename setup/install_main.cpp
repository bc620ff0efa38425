// install.exe: COM for the program's one thread around the whole run, real
// windows, and the program.
#include <objbase.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "setup/program.h"
#include "setup/resources.h"
#include "ui/application.h"
#include "ui/win32_backend.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CoInitialize(nullptr);
  {
    auto backend = std::make_unique<zub::ui::Win32Backend>();
    backend->SetApplicationIcon(zub::ProgramIcon());
    zub::ui::App().SetBackend(std::move(backend));
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(__argv[i]);
    zub::RunSetupProgram(args);
    zub::ui::App().DestroyForms();
  }
  CoUninitialize();
  return 0;
}
