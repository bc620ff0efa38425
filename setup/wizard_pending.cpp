// Stand-in for the wizard until it exists: it shows nothing and installs
// nothing, so a run that reaches it ends as cancelled rather than claiming an
// installation that never took place.
#include "setup/main_screen.h"
#include "setup/wizard_hook.h"

namespace zub {

namespace {

class PendingWizard : public WizardHook {
 public:
  explicit PendingWizard(TMainSetup& main) : main_(main) {}
  void ApplyScript(const InstallScript& script) override { reboot_ = script.Finish.RebootSelected; }
  void ShowWizard() override {
    main_.InstallCancelled = true;
    reboot_ = false;
  }
  bool RebootSelected() const override { return reboot_; }
  void ClearReboot() override { reboot_ = false; }

 private:
  TMainSetup& main_;
  bool reboot_ = false;
};

}  // namespace

WizardHook& CreateWizardForms(TMainSetup& mainSetup) {
  static PendingWizard* wizard = nullptr;
  delete wizard;
  wizard = new PendingWizard(mainSetup);
  return *wizard;
}

}  // namespace zub
