#include "setup/program.h"

#include "setup/main_screen.h"
#include "setup/unzip.h"
#include "setup/wizard_hook.h"
#include "ui/application.h"

namespace zub {

const char* const kApplicationTitle = "Zub - Setup";

void RunSetupProgram(const std::vector<std::string>& args, const std::function<void(TMainSetup&)>& configure) {
  ui::App().SetTitle(kApplicationTitle);
  // The main screen first: it becomes the main window. The wizard's forms
  // follow, then the preparing window.
  TMainSetup& mainSetup = ui::App().CreateForm<TMainSetup>(args);
  mainSetup.Wizard = &CreateWizardForms(mainSetup);
  mainSetup.Unzip = &ui::App().CreateForm<TUnzip>(mainSetup);
  if (configure) configure(mainSetup);
  ui::App().Run();
  ui::App().DestroyForms();
}

}  // namespace zub
