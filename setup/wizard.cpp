/*
 * Builds the install wizard's seven pages and takes a user through them, either by button clicks
 * or, for a user who never sees the wizard, through Walk. The pages come in a fixed order:
 * warning, licence, destination, folders, install type, ready and progress. NextClick and
 * BackClick skip the pages that the settings make pointless. InstallClick gathers the choices and
 * paths and passes them to Runner; the outcome decides whether closing the wizard counts as a
 * cancel. WizardForms owns the wizard and its destination dialog, applies the script's finishing
 * choices and keeps the reboot choice after the wizard is released.
 */
#include "setup/wizard.h"

#include "base/file_system.h"
#include "base/path.h"
#include "script/install_rules.h"
#include "script/script_items.h"
#include "setup/caption_colors.h"
#include "setup/destination_dialog.h"
#include "setup/main_screen.h"
#include "setup/resources.h"
#include "setup/wizard_pictures.h"
#include "ui/application.h"
#include "win/shell_folders.h"

namespace zub {

using namespace ui;

// Never seen by a user: FormShow replaces it. It has several lines so that a
// Next pressed before the wizard is shown stops on the licence page.
const char* const kBuiltInLicence =
    "Licence agreement\r\n"
    "\r\n"
    "The licence text of this software is shown here when the installation starts.";

namespace {

// Only the name and the size are set; everything else keeps TFont's defaults.
TFont TimesFont(int size) {
  TFont f;
  f.Name = "Times New Roman";
  f.Size = size;
  return f;
}

// Each strip button is 25 high and sits 3 pixels down in the 30-high strip, below the 2-pixel top
// line.
void StripButton(FlatButton& b, int left, int width, const std::string& caption, WizardGlyph glyph) {
  b.SetBounds(left, 3, width, 25);
  b.SetCaption(caption);
  b.SetFlat(true);
  b.SetGlyph(ButtonGlyph(glyph));
}

// Every page icon is a transparent 32 by 32 image at the given place.
void Picture(TImage& image, int left, int top, TPicture picture) {
  image.SetBounds(left, top, 32, 32);
  image.SetTransparent(true);
  image.SetPicture(std::move(picture));
}

}  // namespace

InstallWizard::InstallWizard(MainScreen& mainScreen, DestinationDialog& dialog) : main_(mainScreen), dialog_(dialog) {
  SetCaption("Zub32 - Setup");
  SetBorderStyle(TFormBorderStyle::ToolWindow);
  SetPosition(TPosition::ScreenCenter);
  SetClientSize(433, 263);

  // ---- the button strip ----
  buttonStrip.SetBounds(0, 233, 433, 30);
  buttonStrip.SetBevelOuter(TBevelCut::None);
  stripLine.SetBounds(0, 0, 433, 2);
  stripLine.SetShape(TBevelShape::TopLine);
  StripButton(cancelButton, 8, 73, "&Cancel", WizardGlyph::Cancel);
  StripButton(backButton, 232, 64, "&Back", WizardGlyph::Back);
  StripButton(nextButton, 296, 64, "&Next", WizardGlyph::Next);
  StripButton(installButton, 360, 68, "&Install", WizardGlyph::Install);
  installButton.SetVisible(false);

  pages.SetBounds(0, 0, 433, 225);
  for (TPage* p : pages.Pages()) p->SetBounds(0, 0, 433, 225);
  // Only the warning page starts visible; GoTo shows the other pages as they are reached.
  for (TPage* p : pages.Pages()) p->SetVisible(p == &warningPage);

  // ---- 0: warning ----
  Picture(warningIcon, 12, 16, WarningPicture());
  warningText.SetBounds(52, 16, 378, 200);
  warningText.SetBorderStyle(TBorderStyle::None);
  warningText.SetColor(clBtnFace);
  warningText.SetReadOnly(true);
  warningText.SetWordWrap(false);
  warningText.Lines.Assign({"", "It is strongly recommended that you exit all windows programs",
                            "before running this Setup program.", "",
                            "Click Cancel to quit Setup and then close any programs you have",
                            "running ( Re-Boot if Necessary ). Click Next continue with Setup", "Program.", "", "", "",
                            "", "", "", "", ""});

  // ---- 1: licence ----
  licenceHint.SetBounds(8, 4, 417, 13);
  licenceHint.SetCaption(
      "Click on Accept to continue with install process. pgdn/pgup to view License information.");
  licenceText.SetBounds(8, 20, 417, 161);
  licenceText.SetScrollBars(TScrollStyle::Vertical);
  licenceText.Lines.SetText(kBuiltInLicence);
  licenceStrip.SetBounds(0, 184, 433, 41);
  licenceStrip.SetBevelOuter(TBevelCut::None);
  licenceQuestion.SetBounds(8, 4, 260, 30);
  licenceQuestion.SetAutoSize(false);
  licenceQuestion.SetWordWrap(true);
  licenceQuestion.SetCaption(
      "You must select Accept or Decline to Continue with installation. if you accept License then click "
      "Accept!");
  declineButton.SetBounds(276, 8, 70, 25);
  declineButton.SetCaption("Decline");
  acceptButton.SetBounds(354, 8, 70, 25);
  acceptButton.SetCaption("Accept");

  // ---- 2: destination ----
  destinationSide.SetBounds(0, 0, 56, 225);
  destinationSide.SetBevelOuter(TBevelCut::Lowered);
  Picture(destinationIcon, 12, 16, FolderPicture());
  destinationText.SetBounds(64, 8, 362, 125);
  destinationText.SetBorderStyle(TBorderStyle::None);
  destinationText.SetColor(clBtnFace);
  destinationText.SetReadOnly(true);
  destinationText.SetWordWrap(false);
  destinationText.Lines.Assign({"Setup will now install Software into the following directory", "",
                                "To install to this directory, click next.", "",
                                "To install to different directory, click browse and select ", "another", "directory.", "",
                                "you can choose not to install by clicking cancel."});
  destinationFrame.SetBounds(64, 150, 362, 60);
  destinationFrame.SetCaption(" Destination  Directory ");
  destinationLabel.SetBounds(10, 24, 0, 0);
  browseButton.SetBounds(276, 20, 75, 25);
  browseButton.SetCaption("Browse");

  // ---- 3: folders and shortcuts ----
  Picture(foldersIcon, 12, 12, FolderPicture());
  foldersHeading.SetBounds(56, 8, 0, 0);
  foldersHeading.SetFont(TimesFont(16));
  foldersHeading.SetCaption("Create Folder's and Shortcuts.");
  programFolderCaption.SetBounds(56, 44, 0, 0);
  programFolderCaption.SetCaption("Main Folder:");
  programFolderLabel.SetBounds(132, 41, 0, 0);
  programFolderLabel.SetFont(TimesFont(12));
  folderInStartMenu.SetBounds(56, 66, 180, 17);
  folderInStartMenu.SetCaption("Add Folder to Start Menu");
  folderOnDesktop.SetBounds(244, 66, 180, 17);
  folderOnDesktop.SetCaption("Add Folder to Desktop");
  desktopListCaption.SetBounds(56, 92, 0, 0);
  desktopListCaption.SetCaption("Add Shortcut to Desktop?");
  startMenuListCaption.SetBounds(244, 92, 0, 0);
  startMenuListCaption.SetCaption("Add Shortcut to Startmenu?");
  desktopShortcuts.SetBounds(56, 108, 180, 65);
  startMenuShortcuts.SetBounds(244, 108, 180, 65);

  // ---- 4: install type ----
  Picture(installTypeIcon, 12, 12, ComputerPicture());
  installTypeHeading.SetBounds(56, 12, 0, 0);
  installTypeHeading.SetFont(TimesFont(16));
  installTypeHeading.SetCaption("What type of install to Execute");
  fullInstall.SetBounds(56, 64, 360, 17);
  fullInstall.SetCaption("Full Install ( All Files will be installed )");
  workstationInstall.SetBounds(56, 92, 360, 17);
  workstationInstall.SetCaption("Only Files need to run from Network will be installed");

  // ---- 5: finishing choice ----
  Picture(readyIcon, 12, 12, ProgramIcon());
  readyHeading.SetBounds(56, 8, 0, 0);
  readyHeading.SetFont(TimesFont(16));
  readyHeading.SetCaption("Ready to Start Installing Software");
  launchChoice.SetBounds(56, 40, 300, 17);
  launchChoice.SetCaption("Launch Program after installed");
  launchProgramLabel.SetBounds(74, 58, 0, 0);
  returnChoice.SetBounds(56, 76, 300, 17);
  returnChoice.SetCaption("Return to Windows after installed");
  rebootChoice.SetBounds(56, 96, 300, 17);
  rebootChoice.SetCaption("Re Boot Windows After installed");
  summary.SetBounds(16, 124, 401, 81);
  summary.SetScrollBars(TScrollStyle::Vertical);
  summary.SetReadOnly(true);

  // ---- 6: progress ----
  Picture(progressIcon, 12, 12, ProgramIcon());
  statusLabel.SetBounds(56, 16, 0, 0);
  statusLabel.SetCaption("Copy Source");
  copyToLabel.SetBounds(56, 36, 0, 0);
  copyToLabel.SetCaption("Copy to");
  progressBar.SetBounds(56, 60, 360, 16);

  // ---- events ----
  pages.OnPageChanged = [this] { PageChanged(); };
  nextButton.OnClick = [this] { NextClick(); };
  backButton.OnClick = [this] { BackClick(); };
  acceptButton.OnClick = [this] { AcceptClick(); };
  declineButton.OnClick = [this] { DeclineClick(); };
  cancelButton.OnClick = [this] { CancelClick(); };
  browseButton.OnClick = [this] { BrowseClick(); };
  installButton.OnClick = [this] { InstallClick(); };
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnClose = [this](TCloseAction& a) { FormClose(a); };

  // Runner is the single call InstallClick makes to install, and it starts out as a direct call to
  // RunInstall with the same arguments.
  Runner = [](InstallSettings& settings, const WizardChoices& choices, const InstallPaths& paths,
              const std::string& title, const InstallView& view, zub::Dialogs& dialogs, zub::Application& app) {
    return RunInstall(settings, choices, paths, title, view, dialogs, app);
  };
}

InstallWizard::~InstallWizard() = default;

// Without loaded settings the wizard reads a default-constructed InstallSettings that lives for
// the whole program, so callers always get a reference.
const InstallSettings& InstallWizard::Settings() const {
  static const InstallSettings defaults;
  return main_.InstallSettings ? *main_.InstallSettings : defaults;
}

void InstallWizard::GoTo(int index) { pages.SetPageIndex(index); }

// Whatever page the designer left selected, the wizard opens on the warning page.
void InstallWizard::FormCreate() {
  GoTo(kWarningPage);
  UseMainScreenCaption(*this, main_);
}

InstallPlaces InstallWizard::Places() const {
  InstallPlaces places;
  places.RootDir = main_.RootDir;
  places.WindowsDir = main_.WindowsDir();
  places.ProgramFilesDir = main_.ProgramFilesDir();
  return places;
}

void InstallWizard::FormShow() {
  const InstallSettings& s = Settings();
  programFolderLabel.SetCaption(s.ProgramFolder);

  // A license.txt in the work folder replaces the built-in text. When the file is missing, the
  // memo is left empty, and NextClick then passes over the licence page.
  std::string licence = main_.WorkDir + "\\license.txt";
  if (FileSys().FileExists(licence)) {
    try {
      licenceText.Lines.LoadFromFile(licence);
    } catch (const std::exception&) {
      // Present but unreadable (locked, no access): show no licence.
      licenceText.Lines.Clear();
    }
  } else {
    licenceText.Lines.Clear();
  }

  // WorkStationPrompt preselects the workstation install; without it the full install is
  // preselected.
  if (s.WorkStationPrompt)
    workstationInstall.SetChecked(true);
  else
    fullInstall.SetChecked(true);

  // The proposed destination is worked out from the settings together with the root, Windows and
  // Program Files folders.
  destinationLabel.SetCaption(ProposedDestination(s, Places()));

  Update();
  main_.Update();
  main_.Repaint();
  App().ProcessMessages();
}

// Back is disabled only on the warning page. Entering the folders page rebuilds the summary and
// the shortcut lists from the destination chosen just before. Entering the ready page shows the
// launch program's text after its macro.
void InstallWizard::PageChanged() {
  int page = pages.PageIndex();
  backButton.SetEnabled(page != kWarningPage);
  if (page == kFoldersPage) BuildSummaryAndLists();
  if (page == kReadyPage) launchProgramLabel.SetCaption(TextAfterMacro(Settings().LaunchProgram));
}

// The summary and both lists are rebuilt from scratch and every shortcut is ticked again, so
// returning to the folders page undoes any earlier unticks.
void InstallWizard::BuildSummaryAndLists() {
  summary.Lines.Clear();
  summary.Lines.Add("Install to:");
  summary.Lines.Add("  " + destinationLabel.Caption());
  summary.Lines.Add("");
  summary.Lines.Add("File / Folder : ");
  summary.Lines.Add("  " + programFolderLabel.Caption());

  desktopShortcuts.Items.Clear();
  startMenuShortcuts.Items.Clear();
  for (const std::string& item : Settings().ShortcutList) {
    // A shortcut marked for both the desktop and the Start menu appears in both lists but only
    // once in the summary, with both places named on its line.
    const ShortcutItem shortcut = ParseShortcutItem(item);
    std::string line = TextAfterMacro(shortcut.Program) + " / " + shortcut.Folder;
    if (shortcut.Desktop) {
      desktopShortcuts.Items.Add(shortcut.Name);
      line += " / Desktop";
    }
    if (shortcut.StartMenu) {
      startMenuShortcuts.Items.Add(shortcut.Name);
      line += " / Start Meuu";
    }
    summary.Lines.Add("  " + line);
  }
  for (int i = 0; i < desktopShortcuts.Items.Count(); ++i) desktopShortcuts.SetChecked(i, true);
  for (int i = 0; i < startMenuShortcuts.Items.Count(); ++i) startMenuShortcuts.SetChecked(i, true);
}

// Moves one page forward, resets the buttons, and then lets the new page correct itself. For
// example, with no ProgramFolder and no WorkStationPrompt, Next on the destination page goes past
// folders and install type and lands on the ready page, with Install shown and Next disabled.
void InstallWizard::NextClick() {
  const InstallSettings& s = Settings();
  GoTo(pages.PageIndex() + 1);
  backButton.SetEnabled(true);
  nextButton.SetEnabled(true);
  installButton.SetVisible(false);
  switch (pages.PageIndex()) {
    case kLicencePage:
      // More than one line counts as a licence to accept, so Next stays disabled until Accept is
      // pressed; Walk relies on this.
      if (licenceText.Lines.Count() > 1) {
        backButton.SetEnabled(true);
        nextButton.SetEnabled(false);
      } else {
        GoTo(kDestinationPage);
      }
      break;
    case kFoldersPage:
      // The folders page is kept whenever a program folder is set and is skipped only when there
      // is none.
      if (!s.ProgramFolder.empty()) break;
      if (s.WorkStationPrompt) {
        GoTo(kInstallTypePage);
      } else {
        GoTo(kReadyPage);
        installButton.SetVisible(true);
        nextButton.SetEnabled(false);
      }
      break;
    case kInstallTypePage:
      // The install-type page is kept only with WorkStationPrompt; otherwise Next goes on to the
      // ready page.
      if (s.WorkStationPrompt) break;
      GoTo(kReadyPage);
      installButton.SetVisible(true);
      nextButton.SetEnabled(false);
      break;
    case kReadyPage:
      installButton.SetVisible(true);
      nextButton.SetEnabled(false);
      break;
    default:
      break;
  }
}

// Works like NextClick in reverse: one page back, then the pages a forward walk would skip are
// skipped again. On the ready page, with a program folder but no workstation prompt, Back reaches
// install type and jumps from there to the folders page.
void InstallWizard::BackClick() {
  const InstallSettings& s = Settings();
  GoTo(pages.PageIndex() - 1);
  backButton.SetEnabled(true);
  nextButton.SetEnabled(true);
  installButton.SetVisible(false);
  switch (pages.PageIndex()) {
    case kLicencePage:
      // A licence with text keeps its page and disables Next, so it has to be accepted again.
      if (licenceText.Lines.Count() > 1) {
        backButton.SetEnabled(true);
        nextButton.SetEnabled(false);
      } else {
        GoTo(kWarningPage);
      }
      break;
    case kFoldersPage:
      if (s.ProgramFolder.empty()) GoTo(kDestinationPage);
      break;
    case kInstallTypePage:
      if (!s.WorkStationPrompt) GoTo(s.ProgramFolder.empty() ? kDestinationPage : kFoldersPage);
      break;
    default:
      break;
  }
}

// Turns Next back on, since the licence page had disabled it, and moves one page forward without
// any skipping, so from the licence page Accept always reaches the destination page.
void InstallWizard::AcceptClick() {
  backButton.SetEnabled(true);
  nextButton.SetEnabled(true);
  GoTo(pages.PageIndex() + 1);
}

// Reboot is unticked before the main screen is told, so a cancel does not carry a reboot choice
// with it.
void InstallWizard::Cancelled() {
  rebootChoice.SetChecked(false);
  main_.Cancel();
}

void InstallWizard::DeclineClick() {
  Cancelled();
  Close();
}

void InstallWizard::CancelClick() {
  Cancelled();
  Close();
}

// The dialog opens on the current destination. A new path is taken only on OK, only if it differs,
// and only after the user confirms; this changes the label but creates no directory here.
void InstallWizard::BrowseClick() {
  std::string remembered = destinationLabel.Caption();
  dialog_.locationEdit.SetText(remembered);
  if (dialog_.ShowModal() != mrOk) return;
  std::string chosen = dialog_.locationEdit.Text();
  if (chosen == remembered) return;
  if (SetupBoxes().Confirm("Create New Directory for Installation [" + chosen + "] ?"))
    destinationLabel.SetCaption(chosen);
}

// Each shortcut is paired with its tick in list order; Tick depends on that order when Walk writes
// the user's answers back.
WizardChoices InstallWizard::Choices() const {
  WizardChoices c;
  c.Destination = destinationLabel.Caption();
  c.WorkStation = workstationInstall.Checked();
  c.ProgramFolder = programFolderLabel.Caption();
  c.FolderStartMenu = folderInStartMenu.Checked();
  c.FolderDesktop = folderOnDesktop.Checked();
  for (int i = 0; i < desktopShortcuts.Items.Count(); ++i)
    c.DesktopShortcuts.push_back({desktopShortcuts.Items[i], desktopShortcuts.Checked(i)});
  for (int i = 0; i < startMenuShortcuts.Items.Count(); ++i)
    c.StartMenuShortcuts.push_back({startMenuShortcuts.Items[i], startMenuShortcuts.Checked(i)});
  c.LaunchSelected = launchChoice.Checked();
  return c;
}

// ShowStrip hides the buttons and shrinks the wizard to a band 120 high whose bottom sits 30 above
// the main screen's height: with a main screen 480 high, the band's top is at 330.
InstallView InstallWizard::MakeView() {
  InstallView view;
  view.ShowStrip = [this] {
    buttonStrip.SetVisible(false);
    SetBounds(Left(), main_.Height() - 120 - 30, Width(), 120);
    App().ProcessMessages();
  };
  view.SetStatus = [this](const std::string& text) { statusLabel.SetCaption(text); };
  view.SetDest = [this](const std::string& text) { copyToLabel.SetCaption(text); };
  view.SetProgressMax = [this](int max) { progressBar.SetMax(max); };
  view.SetProgressPosition = [this](int position) { progressBar.SetPosition(position); };
  view.Close = [this] { Close(); };
  // The error is recorded on the main screen as a failure before the box shows it.
  view.ShowError = [this](const std::string& text) {
    main_.Fail("install failed: " + text);
    SetupBoxes().ShowMessage(text);
  };
  return view;
}

// Moves to the progress page even when there are no settings. In that case nothing runs and
// runStarted_ stays false, so closing the wizard counts as a cancel.
void InstallWizard::InstallClick() {
  GoTo(kProgressPage);
  if (!main_.InstallSettings) return;
  runStarted_ = true;
  InstallPaths paths;
  // The root, Windows and Program Files folders fill the InstallPlaces base first, and the
  // remaining paths are added after them.
  static_cast<InstallPlaces&>(paths) = Places();
  paths.SourceDir = main_.SourceDir;
  paths.WorkDir = main_.WorkDir;
  paths.Shell = SystemShellFolders();
  paths.Environment = SystemPathEnvironment();
  InstallView view = MakeView();
  // The main screen's header caption is the title passed to the run.
  InstallOutcome outcome = Runner(*main_.InstallSettings, Choices(), paths, main_.header.Caption(), view,
                                  SetupBoxes(), App());
  // A run that failed (the wizard stays open on its progress page) or
  // refused to start installed nothing: closing the wizard then must not be
  // reported as a completed installation.
  runFailed_ = outcome != InstallOutcome::Installed;
  if (outcome == InstallOutcome::Installed) main_.Installed();
  // Only Installed and Failed are reported to the main screen here; any other outcome reaches it
  // only through the cancel that FormClose makes.
  if (outcome == InstallOutcome::Failed) main_.Fail("install failed");
}

// Closing before a run, or after a run that did not install, cancels setup; after a successful run
// it does not. Either way the form is freed on close.
void InstallWizard::FormClose(TCloseAction& action) {
  if (!runStarted_ || runFailed_) Cancelled();
  action = TCloseAction::Free;
  App().ProcessMessages();
}

// ---- a user who does not see the wizard ----

InstallWizard::WalkEnd InstallWizard::Walk(WizardUser& user) {
  // Forward, each page is met once (the licence twice: shown, then accepted);
  // a wizard that still has not reached its ready page then never will.
  for (int step = 0; step < 2 * kProgressPage; ++step) {
    // Each page sets its controls from the user's answers and then breaks to the Next click below;
    // the licence and ready pages finish their own turn.
    switch (pages.PageIndex()) {
      case kLicencePage:
        // A licence page whose Next is enabled needs no answer and is passed with Next like any
        // other page.
        if (nextButton.Enabled()) break;
        if (!user.AcceptLicence()) {
          declineButton.Click();
          return WalkEnd::Declined;
        }
        acceptButton.Click();
        // continue leaves out the Next click, because Accept has already moved on to the
        // destination page.
        continue;
      case kDestinationPage:
        // The user is given the proposed destination and returns the one to use; the Browse dialog
        // plays no part here.
        destinationLabel.SetCaption(user.Destination(destinationLabel.Caption()));
        break;
      case kFoldersPage: {
        bool startMenu = folderInStartMenu.Checked(), desktop = folderOnDesktop.Checked();
        user.Folders(startMenu, desktop);
        folderInStartMenu.SetChecked(startMenu);
        folderOnDesktop.SetChecked(desktop);
        WizardChoices offered = Choices();
        user.Shortcuts(offered.DesktopShortcuts, offered.StartMenuShortcuts);
        // The answers are written back by position, and entries beyond the shorter of the two
        // lists are ignored.
        Tick(desktopShortcuts, offered.DesktopShortcuts);
        Tick(startMenuShortcuts, offered.StartMenuShortcuts);
        break;
      }
      case kInstallTypePage:
        (user.Workstation(workstationInstall.Checked()) ? workstationInstall : fullInstall).SetChecked(true);
        break;
      case kReadyPage: {
        FinishOffer offer;
        offer.LaunchOffered = launchChoice.Enabled();
        offer.RebootOffered = rebootChoice.Visible();
        offer.Preselected = launchChoice.Checked()   ? FinishChoice::Launch
                            : rebootChoice.Checked() ? FinishChoice::Reboot
                                                     : FinishChoice::Return;
        FinishChoice chosen = user.Finish(offer);
        // An answer the wizard does not offer falls back to Return, for example Launch while
        // launch is disabled, or Reboot while reboot is hidden.
        if (chosen == FinishChoice::Launch && offer.LaunchOffered) launchChoice.SetChecked(true);
        else if (chosen == FinishChoice::Reboot && offer.RebootOffered) rebootChoice.SetChecked(true);
        else returnChoice.SetChecked(true);
        installButton.Click();
        return WalkEnd::InstallPressed;
      }
      default:
        break;
    }
    nextButton.Click();
  }
  // Giving up goes through the Cancel button, so the main screen is told that setup was cancelled.
  cancelButton.Click();
  return WalkEnd::GaveUp;
}

void InstallWizard::Tick(CheckListBox& list, const std::vector<CheckedItem>& items) {
  for (int i = 0; i < list.Items.Count() && i < static_cast<int>(items.size()); ++i) list.SetChecked(i, items[i].Checked);
}

// ---- the hook ----

WizardForms::WizardForms(MainScreen& mainScreen) : main_(mainScreen) {
  // The dialog is created first because the wizard holds a reference to it.
  Dialog = &App().CreateForm<DestinationDialog>(mainScreen);
  Wizard = &App().CreateForm<InstallWizard>(mainScreen, *Dialog);
}

void WizardForms::ApplyScript(const InstallScript& script) {
  if (!Wizard) return;
  const FinishingChoice& f = script.Finish;
  Wizard->rebootChoice.SetVisible(f.RebootVisible);
  Wizard->launchChoice.SetEnabled(f.LaunchEnabled);
  if (f.LaunchSelected) Wizard->launchChoice.SetChecked(true);
  if (f.ReturnSelected) Wizard->returnChoice.SetChecked(true);
  if (f.RebootSelected) Wizard->rebootChoice.SetChecked(true);
  // Skipping the warning page goes through NextClick, so the licence and page-skipping rules apply
  // just as they do for a click.
  if (script.SkipWarningPage) Wizard->NextClick();
}

// After the modal run the reboot choice is copied into reboot_ before the wizard is released, so
// RebootSelected and ClearReboot keep working without the wizard.
void WizardForms::ShowWizard() {
  if (!Wizard) return;
  Wizard->ShowModal();
  reboot_ = Wizard->rebootChoice.Checked();
  InstallWizard* done = Wizard;
  Wizard = nullptr;
  App().ReleaseForm(*done);
}

bool WizardForms::RebootSelected() const { return Wizard ? Wizard->rebootChoice.Checked() : reboot_; }

void WizardForms::ClearReboot() {
  reboot_ = false;
  if (Wizard) Wizard->rebootChoice.SetChecked(false);
}

namespace {
// A single WizardForms serves the whole program; calling CreateWizardForms again replaces the
// earlier one and destroys it.
std::unique_ptr<WizardForms>& TheForms() {
  static std::unique_ptr<WizardForms> forms;
  return forms;
}
}  // namespace

WizardHook& CreateWizardForms(MainScreen& mainScreen) {
  TheForms() = std::make_unique<WizardForms>(mainScreen);
  return *TheForms();
}

// Returns null until CreateWizardForms has run.
WizardForms* CurrentWizardForms() { return TheForms().get(); }

}  // namespace zub
