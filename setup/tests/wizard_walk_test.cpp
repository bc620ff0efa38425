// A user who does not see the wizard (the silent mode's kind): which pages ask
// it what, and what its answers make of the choices handed to the install run.
#include <string>
#include <vector>

#include "setup/tests/wizard_fixture.h"

namespace zub::testing {
namespace {

// Answers each wizard question from its public fields and appends one line per question to asked,
// in the order the wizard asks, so a test can check which pages asked and what they proposed.
class ScriptedUser : public WizardUser {
 public:
  std::vector<std::string> asked;
  bool accept = true;
  std::string destination;  // empty: the proposed one
  bool workstation = false;
  FinishChoice finish = FinishChoice::Return;
  // The last offer the finish page made, kept so a test can check what it offered and which choice
  // it preselected.
  FinishOffer offered;

  bool AcceptLicence() override {
    asked.push_back("licence");
    return accept;
  }
  std::string Destination(const std::string& proposed) override {
    asked.push_back("destination " + proposed);
    return destination.empty() ? proposed : destination;
  }
  void Folders(bool& startMenu, bool& desktop) override {
    asked.push_back("folders");
    startMenu = false;
    desktop = true;
  }
  void Shortcuts(std::vector<CheckedItem>& desktop, std::vector<CheckedItem>& startMenu) override {
    std::string line = "shortcuts";
    // Desktop entries come first as d:Text, then start-menu entries as s:Text, with + for checked
    // and - for unchecked; with kShortcuts the first test expects "shortcuts d:Editor+ d:Viewer+
    // s:Editor+".
    for (const CheckedItem& i : desktop) line += std::string(" d:") + i.Text + (i.Checked ? "+" : "-");
    for (const CheckedItem& i : startMenu) line += std::string(" s:") + i.Text + (i.Checked ? "+" : "-");
    asked.push_back(line);
    // Only the first desktop shortcut is unchecked, so the run should get Editor off and Viewer
    // still on.
    if (!desktop.empty()) desktop[0].Checked = false;
  }
  bool Workstation(bool preselected) override {
    asked.push_back(std::string("workstation ") + (preselected ? "preselected" : "not preselected"));
    return workstation;
  }
  FinishChoice Finish(const FinishOffer& offer) override {
    asked.push_back("finish");
    offered = offer;
    return finish;
  }
};

// Two desktop shortcuts with ~-separated fields; as the first test's expected line shows, both
// appear in the desktop list and only Editor appears in the start-menu list.
const char kShortcuts[] =
    "[Desktop]\r\n"
    "1=Editor~<INSTALLDIR>edit.exe~X~X~<INSTALLDIR>edit.ico~Tools\r\n"
    "2=Viewer~<INSTALLDIR>view.exe~X~~<INSTALLDIR>view.ico~Tools\r\n";

class WalkTest : public WizardTest {
 protected:
  // Walks the wizard; the choices the install run got, if it ran.
  InstallWizard::WalkEnd Walk(ScriptedUser& user) {
    // Stays GaveUp unless the shown wizard's Walk returns another end.
    InstallWizard::WalkEnd end = InstallWizard::WalkEnd::GaveUp;
    // Stands in for the install: it counts calls, copies the choices it was handed and closes the
    // view, reporting Installed without copying anything.
    Wizard().Runner = [this](InstallSettings&, const WizardChoices& c, const InstallPaths&, const std::string&,
                             const InstallView& view, zub::Dialogs&, zub::Application&) {
      ++runs;
      got = c;
      view.Close();
      return InstallOutcome::Installed;
    };
    Show([&](InstallWizard& z) { end = z.Walk(user); });
    return end;
  }
  int runs = 0;
  WizardChoices got;
};

// Every page is present here: a licence text, a folder, the workstation prompt and a Launch
// program, so the finish page offers launching and preselects it.
TEST_F(WalkTest, EveryPageAsksInTurnAndTheAnswersReachTheRun) {
  Load(std::string("[Setup - Main]\r\nInstall Dir=App\r\nFolder=Tools\r\nWork Station Prompt=1\r\n"
                   "Launch=<INSTALLDIR>edit.exe\r\n") +
           kShortcuts,
       "Terms\r\nMore terms\r\n");
  ScriptedUser user;
  user.destination = "D:\\Elsewhere";
  user.workstation = false;
  user.finish = FinishChoice::Launch;
  EXPECT_EQ(Walk(user), InstallWizard::WalkEnd::InstallPressed);
  // The proposed destination comes from Install Dir=App; the user's D:\Elsewhere replaces it in
  // what the run gets.
  EXPECT_EQ(user.asked, (std::vector<std::string>{"licence", "destination C:\\App", "folders",
                                                  "shortcuts d:Editor+ d:Viewer+ s:Editor+", "workstation preselected",
                                                  "finish"}));
  EXPECT_TRUE(user.offered.LaunchOffered);
  EXPECT_EQ(user.offered.Preselected, FinishChoice::Launch);
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(got.Destination, "D:\\Elsewhere");
  EXPECT_FALSE(got.WorkStation);
  EXPECT_FALSE(got.FolderStartMenu);
  EXPECT_TRUE(got.FolderDesktop);
  ASSERT_EQ(got.DesktopShortcuts.size(), 2u);
  EXPECT_FALSE(got.DesktopShortcuts[0].Checked);
  EXPECT_TRUE(got.DesktopShortcuts[1].Checked);
  EXPECT_TRUE(got.LaunchSelected);
  EXPECT_EQ(main->Outcome().Result, SetupResult::Installed);
}

TEST_F(WalkTest, PagesTheScriptLeavesOutAskNothing) {
  // No licence text, an empty Folder and no workstation prompt, so only the destination and finish
  // pages ask anything.
  Load("[Setup - Main]\r\nInstall Dir=App\r\nFolder=\r\nWork Station Prompt=0\r\nShow Re-Boot=0\r\n");
  ScriptedUser user;
  // Neither a program to launch nor a restart is offered: the user returns to Windows.
  user.finish = FinishChoice::Launch;
  EXPECT_EQ(Walk(user), InstallWizard::WalkEnd::InstallPressed);
  EXPECT_EQ(user.asked, (std::vector<std::string>{"destination C:\\App", "finish"}));
  EXPECT_FALSE(user.offered.LaunchOffered);
  EXPECT_FALSE(user.offered.RebootOffered);
  ASSERT_EQ(runs, 1);
  EXPECT_FALSE(got.LaunchSelected);
}

TEST_F(WalkTest, ADeclinedLicenceCancelsBeforeAnythingElseIsAsked) {
  // Show Re-Boot=1 would preselect a restart, so the last check shows that a declined licence
  // leaves none chosen.
  Load("[Setup - Main]\r\nInstall Dir=App\r\nShow Re-Boot=1\r\n", "Terms\r\nMore terms\r\n");
  ScriptedUser user;
  user.accept = false;
  EXPECT_EQ(Walk(user), InstallWizard::WalkEnd::Declined);
  EXPECT_EQ(user.asked, std::vector<std::string>{"licence"});
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(main->Outcome().Result, SetupResult::Cancelled);
  EXPECT_FALSE(forms->RebootSelected());
}

}  // namespace
}  // namespace zub::testing
