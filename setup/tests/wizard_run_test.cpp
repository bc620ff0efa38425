// The wizard inside a whole run of the program: the script load presets it,
// the payload brings the licence, and the way it ends decides the last box.
#include <string>

#include "setup/tests/setup_fixture.h"
#include "setup/wizard.h"

namespace zub::testing {
namespace {

struct RunCase {
  const char* Name;
  std::string Presses;  // N next, A accept, C cancel, D decline, X close box, I install
  std::string Expected;
  int Restarts;
  SetupResult Result;
};

class WizardRun : public SetupRunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(WizardRun, EndsWithTheRightBox) {
  const RunCase& c = GetParam();
  // No launch program and "Show Re-Boot" on: the restart option is preselected.
  WriteDistribution("[Setup - Main]\r\nHeader=My Product\r\nFolder=\r\n",
                    {{"c:\\app", {{"license.txt", "Terms\r\nMore terms\r\n"}, {"app.exe", Filler(3000, 1)}}}});
  int installs = 0;
  bool shown = false;
  configure = [&](MainScreen& m) {
    WizardForms* forms = CurrentWizardForms();
    m.Wizard = forms;
    InstallWizard& z = *forms->Wizard;
    z.Runner = [&](InstallSettings&, const WizardChoices&, const InstallPaths&, const std::string&,
                   const InstallView& view, zub::Dialogs&, zub::Application&) {
      ++installs;
      view.Close();
      return InstallOutcome::Installed;
    };
    auto show = z.OnShow;
    z.OnShow = [&, show] {
      show();
      shown = true;
      backend_->At(backend_->Now(), [&] {
        EXPECT_TRUE(z.rebootChoice.Checked());
        for (char p : c.Presses) {
          if (p == 'N') z.nextButton.Click();
          if (p == 'A') z.acceptButton.Click();
          if (p == 'C') z.cancelButton.Click();
          if (p == 'D') z.declineButton.Click();
          if (p == 'X') z.Close();
          if (p == 'I') z.installButton.Click();
        }
      });
    };
  };
  EXPECT_EQ(Run().Result, c.Result);
  EXPECT_TRUE(shown);
  EXPECT_EQ(installs, c.Presses.find('I') != std::string::npos ? 1 : 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.Expected});
  EXPECT_EQ(restarts, c.Restarts);
}

const char kRestart[] =
    "Zubcraft is about to RE-BOOT your PC\r\rPlease Remove any floppies from drive.\r\rClick on OK when ready.";

INSTANTIATE_TEST_SUITE_P(Wizard, WizardRun,
                         ::testing::Values(RunCase{"Cancel", "C", kCanceled, 0, SetupResult::Cancelled},
                                           RunCase{"DeclineLicence", "ND", kCanceled, 0, SetupResult::Cancelled},
                                           RunCase{"CloseBoxOnDestination", "NAX", kCanceled, 0,
                                                   SetupResult::Cancelled},
                                           RunCase{"InstallWithRestart", "NANI", kRestart, 1, SetupResult::Installed}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zub::testing
