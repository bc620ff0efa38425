#include "setup/program.h"

#include "setup/main_screen.h"
#include "setup/preparing_window.h"
#include "setup/wizard_hook.h"
#include "ui/application.h"

namespace zub {

const char* const kApplicationTitle = "Zub - Setup";

void RunSetupProgram(const std::vector<std::string>& args, const std::function<void(MainScreen&)>& configure) {
  ui::App().SetTitle(kApplicationTitle);
  // The main screen first: it becomes the main window. The wizard's forms
  // follow, then the preparing window.
  MainScreen& mainScreen = ui::App().CreateForm<MainScreen>(args);
  mainScreen.Wizard = &CreateWizardForms(mainScreen);
  mainScreen.Preparing = &ui::App().CreateForm<PreparingWindow>(mainScreen);
  if (configure) configure(mainScreen);
  ui::App().Run();
  ui::App().DestroyForms();
}

}  // namespace zub
