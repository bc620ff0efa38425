#include "setup/program.h"

#include "setup/main_screen.h"
#include "setup/preparing_window.h"
#include "setup/wizard_hook.h"
#include "ui/application.h"

namespace zub {

const char* const kApplicationTitle = "Zub - Setup";

SetupOutcome RunSetupProgram(const std::vector<std::string>& args,
                             const std::function<void(MainScreen&)>& configure) {
  ui::App().SetTitle(kApplicationTitle);
  // The main screen first: it becomes the main window. The wizard's forms
  // follow, then the preparing window.
  MainScreen& mainScreen = ui::App().CreateForm<MainScreen>(args);
  mainScreen.Wizard = &CreateWizardForms(mainScreen);
  mainScreen.Preparing = &ui::App().CreateForm<PreparingWindow>(mainScreen);
  // An error that reached a box (a start that failed, say) fails the run.
  ui::App().OnException = [&mainScreen](const std::exception& e) {
    mainScreen.Fail(std::string("error: ") + e.what());
  };
  if (configure) configure(mainScreen);
  struct Unhook {
    ~Unhook() { ui::App().OnException = nullptr; }
  } unhook;
  ui::App().Run();
  SetupOutcome outcome = mainScreen.Outcome();
  ui::App().DestroyForms();
  return outcome;
}

}  // namespace zub
