// What the pages show: the proposed destination, the licence, the summary and
// the shortcut lists, the launch label, the finishing presets, and what
// Install hands to the install run.
#include <windows.h>

#include <string>
#include <vector>

#include "setup/tests/wizard_fixture.h"
#include "win/shell_folders.h"

namespace zub::testing {
namespace {

// Fields are split by ~: name, target, desktop mark, start menu mark, icon and folder. The summary
// drops the <INSTALLDIR> and <SUB1> prefixes. Neither has no mark, so it is in neither list, and
// its summary line is "plain.exe / icon.ico".
const char* const kShortcuts =
    "[Desktop]\r\n"
    "1=Editor~<INSTALLDIR>bin\\edit.exe~X~~<INSTALLDIR>edit.ico~My Tools\r\n"
    "2=Viewer~<INSTALLDIR>view.exe~~X~<INSTALLDIR>view.ico~Viewers\r\n"
    "3=Both~<SUB1>both.exe~X~X~<SUB1>both.ico~Both Folder\r\n"
    "4=Neither~plain.exe~~~icon.ico\r\n";

TEST_F(WizardTest, SummaryAndListsAreRebuiltAndRetickedOnEachVisit) {
  Load(std::string("[Setup - Main]\r\nInstall Dir=MyApp\r\nAdd to Program Files=1\r\nFolder=Zub Tools\r\n") +
       kShortcuts);
  std::vector<std::string> firstSummary, secondSummary;
  Show([&](InstallWizard& z) {
    // With Add to Program Files=1, the destination is built on the fixture's shell folder
    // D:\Programme and not on the root.
    EXPECT_EQ(z.destinationLabel.Caption(), "D:\\Programme\\MyApp");
    EXPECT_EQ(z.programFolderLabel.Caption(), "Zub Tools");
    z.nextButton.Click();  // no licence: destination
    z.nextButton.Click();  // folders
    // Page 3 is the folders page; the two Next presses pass the skipped licence page.
    ASSERT_EQ(z.pages.PageIndex(), 3);
    firstSummary = z.summary.Lines.Lines();
    // Each list holds only the shortcuts marked for that place, in script order.
    EXPECT_EQ(z.desktopShortcuts.Items.Lines(), (std::vector<std::string>{"Editor", "Both"}));
    EXPECT_EQ(z.startMenuShortcuts.Items.Lines(), (std::vector<std::string>{"Viewer", "Both"}));
    EXPECT_TRUE(z.desktopShortcuts.Checked(0) && z.desktopShortcuts.Checked(1) && z.startMenuShortcuts.Checked(0) &&
                z.startMenuShortcuts.Checked(1));
    z.desktopShortcuts.SetChecked(1, false);
    z.startMenuShortcuts.SetChecked(0, false);
    // Back to the destination, change it, forward again.
    z.backButton.Click();
    z.destinationLabel.SetCaption("D:\\Elsewhere");
    z.nextButton.Click();
    secondSummary = z.summary.Lines.Lines();
    // The test expects both lists rebuilt on the second visit, with every item ticked again.
    EXPECT_TRUE(z.desktopShortcuts.Checked(1)) << "ticks come back";
    EXPECT_TRUE(z.startMenuShortcuts.Checked(0));
    EXPECT_EQ(z.desktopShortcuts.Items.Count(), 2);
  });
  std::vector<std::string> expected = {"Install to:",
                                       "  D:\\Programme\\MyApp",
                                       "",
                                       "File / Folder : ",
                                       "  Zub Tools",
                                       "  bin\\edit.exe / My Tools / Desktop",
                                       "  view.exe / Viewers / Start Meuu",
                                       "  both.exe / Both Folder / Desktop / Start Meuu",
                                       "  plain.exe / icon.ico"};
  EXPECT_EQ(firstSummary, expected);
  // Only the destination line follows the change made on the destination page.
  expected[1] = "  D:\\Elsewhere";
  EXPECT_EQ(secondSummary, expected);
}

// A full path as "Install Dir" is the destination: the root in front of it
// could only make a path that does not exist (C:\C:\XsltDocs).
TEST_F(WizardTest, FullPathAsInstallDirIsProposedAsItStands) {
  Load("[Setup - Main]\r\nInstall Dir=C:\\XsltDocs\r\nAdd to Program Files=1\r\n");
  Show([&](InstallWizard& z) { EXPECT_EQ(z.destinationLabel.Caption(), "C:\\XsltDocs"); });
}

TEST_F(WizardTest, SummaryIsBuiltEvenWhenTheFoldersPageIsSkipped) {
  Load(std::string("[Setup - Main]\r\nInstall Dir=App\r\nFolder=\r\n") + kShortcuts);
  Show([&](InstallWizard& z) {
    z.nextButton.Click();
    z.nextButton.Click();
    // With an empty Folder and no workstation prompt, two presses lead from the warning page
    // through the destination page to the ready page 5.
    ASSERT_EQ(z.pages.PageIndex(), 5);
    ASSERT_GE(z.summary.Lines.Count(), 5);
    EXPECT_EQ(z.summary.Lines[1], "  C:\\App");
    // The empty program folder still leaves its line, as two spaces.
    EXPECT_EQ(z.summary.Lines[4], "  ");
    EXPECT_EQ(z.desktopShortcuts.Items.Count(), 2);
  });
}

// The expected state of the ready page: whether the launch choice is enabled and ticked, whether
// return and restart are ticked, whether the restart is shown, and the launch label.
struct FinishCase {
  const char* Name;
  std::string Keys;
  bool LaunchEnabled, Launch, Return, Reboot, RebootVisible;
  const char* LaunchProgram;
};

class Finishing : public WizardTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(Finishing, PresetAndLaunchLabel) {
  const FinishCase& c = GetParam();
  // An empty Folder makes two Next presses reach the ready page, as checked below.
  Load("[Setup - Main]\r\nFolder=\r\n" + c.Keys);
  std::string label;
  Show([&](InstallWizard& z) {
    z.nextButton.Click();
    z.nextButton.Click();
    ASSERT_EQ(z.pages.PageIndex(), 5);
    label = z.launchProgramLabel.Caption();
    EXPECT_EQ(z.launchChoice.Enabled(), c.LaunchEnabled);
    EXPECT_EQ(z.launchChoice.Checked(), c.Launch);
    EXPECT_EQ(z.returnChoice.Checked(), c.Return);
    EXPECT_EQ(z.rebootChoice.Checked(), c.Reboot);
    EXPECT_EQ(z.rebootChoice.Visible(), c.RebootVisible);
  });
  EXPECT_EQ(label, c.LaunchProgram);
}

// A launch target offers and ticks the launch, and the label drops <INSTALLDIR>. setup.exe is
// shown but not offered. Without a launch the restart is ticked, unless Show Re-Boot=0 hides it
// and ticks Return instead.
INSTANTIATE_TEST_SUITE_P(
    Wizard, Finishing,
    ::testing::Values(FinishCase{"LaunchProgram", "Launch=<INSTALLDIR>bin\\prog.exe\r\n", true, true, false, false,
                                 true, "bin\\prog.exe"},
                      FinishCase{"SetupIsNotLaunched", "Launch=<INSTALLDIR>setup.exe\r\n", false, false, false, true,
                                 true, "setup.exe"},
                      FinishCase{"EmptyLaunch", "", false, false, false, true, true, ""},
                      FinishCase{"EmptyLaunchNoReboot", "Show Re-Boot=0\r\n", false, false, true, false, false, ""},
                      FinishCase{"NoMacro", "Launch=tool.exe\r\nShow Re-Boot=0\r\n", true, true, false, false, false,
                                 "tool.exe"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WizardTest, InstallTypeFollowsTheWorkstationPrompt) {
  // TearDown and SetUp are rerun by hand, so each value gets a fresh backend, main screen and
  // wizard.
  for (bool ws : {false, true}) {
    SCOPED_TRACE(ws);
    TearDown();
    SetUp();
    // Work Station Prompt=1 presets the workstation install, and 0 presets the full install.
    Load(std::string("[Setup - Main]\r\nWork Station Prompt=") + (ws ? "1" : "0") + "\r\n");
    Show([&](InstallWizard& z) {
      EXPECT_EQ(z.workstationInstall.Checked(), ws);
      EXPECT_EQ(z.fullInstall.Checked(), !ws);
    });
  }
}

TEST_F(WizardTest, CaptionColoursAreTakenBeforeTheScriptIsLoaded) {
  // What a script does to the main screen later does not reach the title bars.
  main->background.SetStartColor(ui::clRed);
  main->background.SetEndColor(ui::clLime);
  main->header.SetFontColor(ui::clWhite);
  Load("[Setup - Main]\r\n");
  // The colours asserted below stay as they are despite the main screen's red, lime and white. The
  // destination dialog's painter must equal the wizard's.
  const ui::GradientCaption& c = Wizard().CaptionPainter();
  EXPECT_TRUE(c.Enabled);
  EXPECT_EQ(c.ActiveStart, ui::clBlue);
  EXPECT_EQ(c.ActiveEnd, ui::clBlack);
  EXPECT_EQ(c.ActiveText, ui::clBlack);
  EXPECT_EQ(c.InactiveStart, ui::clGray);
  EXPECT_EQ(c.InactiveEnd, ui::clSilver);
  EXPECT_EQ(c.Steps, 64);
  EXPECT_EQ(forms->Dialog->CaptionPainter(), c);
}

// No script is loaded, so these are the wizard's controls as created.
TEST_F(WizardTest, InitialControls) {
  InstallWizard& z = Wizard();
  EXPECT_EQ(z.Caption(), "Zub32 - Setup");
  EXPECT_EQ(z.ClientWidth(), 433);
  EXPECT_EQ(z.ClientHeight(), 263);
  EXPECT_EQ(z.buttonStrip.Height(), 30);
  // The button strip ends at the client's bottom, so with a height of 30 its top is 233.
  EXPECT_EQ(z.buttonStrip.Top() + z.buttonStrip.Height(), 263);
  EXPECT_FALSE(z.installButton.Visible());
  EXPECT_EQ(z.pages.Pages().size(), 7u);
  EXPECT_EQ(z.warningText.Lines.Count(), 15);
  EXPECT_EQ(z.warningText.Lines[1], "It is strongly recommended that you exit all windows programs");
  EXPECT_EQ(z.destinationText.Lines.Count(), 9);
  EXPECT_EQ(z.destinationText.Lines[4], "To install to different directory, click browse and select ");
  EXPECT_GT(z.licenceText.Lines.Count(), 1);
  EXPECT_EQ(z.statusLabel.Caption(), "Copy Source");
  EXPECT_EQ(z.copyToLabel.Caption(), "Copy to");
  EXPECT_FALSE(z.folderInStartMenu.Checked());
  EXPECT_FALSE(z.folderOnDesktop.Checked());
}

TEST_F(WizardTest, UnreadableLicenceLeavesTheMemoEmptyAndTheRestOfShowHappens) {
  Load("[Setup - Main]\r\nInstall Dir=Locked\r\nWork Station Prompt=1\r\n", "Line one\r\nLine two\r\n");
  // Held open without sharing: it exists but cannot be read.
  HANDLE h = CreateFileA((main->WorkDir + "\\license.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // ASSERT, because the test means nothing if the file could not be held.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  Show([&](InstallWizard& z) {
    // The unreadable licence leaves the memo empty and shows no box, while the destination and the
    // workstation preset are still set.
    EXPECT_EQ(z.licenceText.Lines.Count(), 0);
    EXPECT_EQ(z.destinationLabel.Caption(), "C:\\Locked");
    EXPECT_TRUE(z.workstationInstall.Checked());
    z.nextButton.Click();
    EXPECT_EQ(z.pages.PageIndex(), 2) << "the empty licence page is skipped";
  });
  // Closed only after the wizard has ended, so the licence stays unreadable for the whole showing.
  CloseHandle(h);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(WizardTest, ProposedDestinationInAProgramFilesFolderOnADriveRoot) {
  main->ProgramFilesDir = [] { return std::string("E:\\"); };
  Load("[Setup - Main]\r\nInstall Dir=MyApp\r\nAdd to Program Files=1\r\n");
  Show([&](InstallWizard& z) { EXPECT_EQ(z.destinationLabel.Caption(), "E:\\MyApp"); });
}

TEST_F(WizardTest, LicenceLinesComeFromTheWorkFolder) {
  Load("[Setup - Main]\r\n", "First\r\nSecond\r\nThird");
  Show([&](InstallWizard& z) {
    // The last line has no line break and is still kept.
    EXPECT_EQ(z.licenceText.Lines.Lines(), (std::vector<std::string>{"First", "Second", "Third"}));
  });
}

TEST_F(WizardTest, InstallHandsTheChoicesToTheRun) {
  Load(std::string("[Setup - Main]\r\nInstall Dir=App\r\nLaunch=<INSTALLDIR>app.exe\r\nWork Station Prompt=1\r\n"
                   "Folder=Apps\r\n") +
       kShortcuts);
  WizardChoices got;
  int runs = 0;
  int pageDuringRun = -1;
  std::string title;
  InstallPaths gotPaths;
  // The header caption set after loading is what reaches the run as its title.
  main->header.SetCaption("My Product");
  // Replaces the real installation. It records what it is handed, drives the progress view, and
  // checks what the view does to the wizard.
  Wizard().Runner = [&](InstallSettings&, const WizardChoices& c, const InstallPaths& p, const std::string& t,
                        const InstallView& view, zub::Dialogs&, zub::Application&) {
    ++runs;
    got = c;
    gotPaths = p;
    title = t;
    pageDuringRun = Wizard().pages.PageIndex();
    view.ShowStrip();
    view.SetStatus("Copying");
    view.SetProgressMax(10);
    view.SetProgressPosition(4);
    // Once the run shows the strip, the button strip is hidden and the wizard is 120 high.
    EXPECT_FALSE(Wizard().buttonStrip.Visible());
    EXPECT_EQ(Wizard().Height(), 120);
    EXPECT_EQ(Wizard().statusLabel.Caption(), "Copying");
    EXPECT_EQ(Wizard().progressBar.Position(), 4);
    // Closing the view ends the wizard; the run then reports success.
    view.Close();
    return InstallOutcome::Installed;
  };
  Show([&](InstallWizard& z) {
    z.nextButton.Click();  // destination
    z.nextButton.Click();  // folders
    z.folderOnDesktop.SetChecked(true);
    // Unticks the second start menu shortcut, Both, while the desktop's Both stays ticked.
    z.startMenuShortcuts.SetChecked(1, false);
    z.nextButton.Click();  // install type
    // Overrides the workstation preset from the script, so WorkStation is false below.
    z.fullInstall.Click();
    z.nextButton.Click();  // ready
    z.launchChoice.Click();
    z.installButton.Click();
  });
  EXPECT_EQ(runs, 1);
  // The run happens on page 6, the progress page.
  EXPECT_EQ(pageDuringRun, 6);
  EXPECT_EQ(got.Destination, "C:\\App");
  EXPECT_FALSE(got.WorkStation);
  EXPECT_EQ(got.ProgramFolder, "Apps");
  EXPECT_FALSE(got.FolderStartMenu);
  EXPECT_TRUE(got.FolderDesktop);
  ASSERT_EQ(got.DesktopShortcuts.size(), 2u);
  EXPECT_EQ(got.DesktopShortcuts[1].Text, "Both");
  EXPECT_TRUE(got.DesktopShortcuts[1].Checked);
  ASSERT_EQ(got.StartMenuShortcuts.size(), 2u);
  EXPECT_FALSE(got.StartMenuShortcuts[1].Checked);
  EXPECT_TRUE(got.LaunchSelected);
  EXPECT_EQ(title, "My Product");
  EXPECT_EQ(gotPaths.WorkDir, main->WorkDir);
  EXPECT_EQ(gotPaths.WindowsDir, root / "win");
  EXPECT_EQ(gotPaths.Shell, SystemShellFolders()) << "the links go where the shell shows them";
  EXPECT_EQ(gotPaths.Environment.RecordName, "HKLM") << "Wine is of the NT family; the run has administrator rights";
  EXPECT_EQ(main->Outcome().Result, SetupResult::Installed) << "a finished run is no cancellation";
}

TEST_F(WizardTest, CloseBoxDuringTheRunIsNoCancellationButARunThatInstalledNothingIs) {
  const std::pair<InstallOutcome, SetupResult> cases[] = {{InstallOutcome::Installed, SetupResult::Installed},
                                                          {InstallOutcome::Failed, SetupResult::Failed},
                                                          {InstallOutcome::Cancelled, SetupResult::Cancelled}};
  // Each outcome gets a fresh fixture, as in InstallTypeFollowsTheWorkstationPrompt.
  for (auto [outcome, result] : cases) {
    SCOPED_TRACE(ResultName(result));
    TearDown();
    SetUp();
    Load("[Setup - Main]\r\nFolder=\r\n");
    Wizard().Runner = [&](InstallSettings&, const WizardChoices&, const InstallPaths&, const std::string&,
                          const InstallView& view, zub::Dialogs&, zub::Application&) {
      // The close box comes while the run is working. The Failed case then leaves the view open.
      Wizard().Close();  // the close box while the run works
      if (outcome != InstallOutcome::Failed) view.Close();
      return outcome;
    };
    Show([&](InstallWizard& z) {
      z.nextButton.Click();
      z.nextButton.Click();
      z.installButton.Click();
    });
    // The outcome follows what the run returned, not the close box: Installed stays Installed,
    // Failed stays Failed, and only Cancelled counts as a cancellation.
    EXPECT_EQ(main->Outcome().Result, result);
    // The restart preselected by the script stays only for a real installation.
    EXPECT_EQ(forms->RebootSelected(), outcome == InstallOutcome::Installed);
  }
}

}  // namespace
}  // namespace zub::testing
