// The install wizard: seven pages in one page book (warning, licence,
// destination, folders and shortcuts, install type, finishing choice, progress)
// above a strip of four buttons. Its controls carry the user's choices to the
// install run and to the main screen's close.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup/install_run.h"
#include "setup/wizard_hook.h"
#include "ui/form.h"

namespace zub {

class MainScreen;
class DestinationDialog;

// The wizard's pages, in the page book's order.
enum WizardPage : int {
  kWarningPage,
  kLicencePage,
  kDestinationPage,
  kFoldersPage,
  kInstallTypePage,
  kReadyPage,
  kProgressPage,
};

enum class FinishChoice { Launch, Return, Reboot };

// What the ready page offers.
struct FinishOffer {
  bool LaunchOffered = false;
  bool RebootOffered = false;
  FinishChoice Preselected = FinishChoice::Return;
};

// Someone who makes the wizard's choices without seeing it (the silent mode).
// InstallWizard::Walk asks on each page the wizard shows, in the order shown.
class WizardUser {
 public:
  virtual ~WizardUser() = default;
  // The licence page, when the distribution has a licence: true accepts,
  // false declines (the installation is cancelled).
  virtual bool AcceptLicence() = 0;
  // The destination page: the directory to install to.
  virtual std::string Destination(const std::string& proposed) = 0;
  // The folders page, when the script names a program folder: whether it
  // goes in the Start menu and on the desktop, then the shortcuts offered
  // (ticked at first), ticked as wanted.
  virtual void Folders(bool& startMenu, bool& desktop) = 0;
  virtual void Shortcuts(std::vector<CheckedItem>& desktop, std::vector<CheckedItem>& startMenu) = 0;
  // The install type page, when the script asks: true for a workstation install.
  virtual bool Workstation(bool preselected) = 0;
  // The ready page: how the installation ends. A choice that is not offered
  // returns to Windows.
  virtual FinishChoice Finish(const FinishOffer& offer) = 0;
};

class InstallWizard : public ui::TForm {
 public:
  InstallWizard(MainScreen& mainScreen, DestinationDialog& dialog);
  ~InstallWizard() override;

  // ---- the button strip ----
  ui::TPanel buttonStrip{this};
  ui::TBevel stripLine{&buttonStrip};
  ui::FlatButton cancelButton{&buttonStrip};
  ui::FlatButton backButton{&buttonStrip};
  ui::FlatButton nextButton{&buttonStrip};
  ui::FlatButton installButton{&buttonStrip};

  ui::TNotebook pages{this};
  // 0: warning
  ui::TPage warningPage{&pages};
  ui::TImage warningIcon{&warningPage};
  ui::TMemo warningText{&warningPage};
  // 1: licence
  ui::TPage licencePage{&pages};
  ui::TLabel licenceHint{&licencePage};
  ui::TMemo licenceText{&licencePage};
  ui::TPanel licenceStrip{&licencePage};
  ui::TLabel licenceQuestion{&licenceStrip};
  ui::TButton declineButton{&licenceStrip};
  ui::TButton acceptButton{&licenceStrip};
  // 2: destination
  ui::TPage destinationPage{&pages};
  ui::TPanel destinationSide{&destinationPage};
  ui::TImage destinationIcon{&destinationSide};
  ui::TMemo destinationText{&destinationPage};
  ui::TGroupBox destinationFrame{&destinationPage};
  ui::TLabel destinationLabel{&destinationFrame};
  ui::TButton browseButton{&destinationFrame};
  // 3: folders and shortcuts
  ui::TPage foldersPage{&pages};
  ui::TImage foldersIcon{&foldersPage};
  ui::TLabel foldersHeading{&foldersPage};
  ui::TLabel programFolderCaption{&foldersPage};
  ui::TLabel programFolderLabel{&foldersPage};
  ui::TCheckBox folderInStartMenu{&foldersPage};
  ui::TCheckBox folderOnDesktop{&foldersPage};
  ui::TLabel desktopListCaption{&foldersPage};
  ui::TLabel startMenuListCaption{&foldersPage};
  ui::CheckListBox desktopShortcuts{&foldersPage};
  ui::CheckListBox startMenuShortcuts{&foldersPage};
  // 4: install type
  ui::TPage installTypePage{&pages};
  ui::TImage installTypeIcon{&installTypePage};
  ui::TLabel installTypeHeading{&installTypePage};
  ui::TRadioButton fullInstall{&installTypePage};
  ui::TRadioButton workstationInstall{&installTypePage};
  // 5: finishing choice and summary
  ui::TPage readyPage{&pages};
  ui::TImage readyIcon{&readyPage};
  ui::TLabel readyHeading{&readyPage};
  ui::TRadioButton launchChoice{&readyPage};
  ui::TRadioButton returnChoice{&readyPage};
  ui::TRadioButton rebootChoice{&readyPage};
  ui::TLabel launchProgramLabel{&readyPage};
  ui::TMemo summary{&readyPage};
  // 6: progress
  ui::TPage progressPage{&pages};
  ui::TImage progressIcon{&progressPage};
  ui::TLabel statusLabel{&progressPage};
  ui::TLabel copyToLabel{&progressPage};
  ui::TProgressBar progressBar{&progressPage};

  // ---- handlers ----
  void FormCreate();
  void FormShow();
  void PageChanged();
  void NextClick();
  void BackClick();
  void AcceptClick();
  void DeclineClick();
  void CancelClick();
  void BrowseClick();
  void InstallClick();
  void FormClose(ui::TCloseAction& action);

  // The install run behind InstallClick; tests put their own in.
  std::function<InstallOutcome(InstallSettings&, const WizardChoices&, const InstallPaths&, const std::string&,
                               const InstallView&, Dialogs&, Application&)>
      Runner;
  // The user's choices as the controls hold them now.
  WizardChoices Choices() const;
  // Plays the user on the wizard from the page it shows: Next on every page,
  // the user's choices where it has some, Install on the ready page.
  enum class WalkEnd { InstallPressed, Declined, GaveUp };
  WalkEnd Walk(WizardUser& user);

 private:
  const InstallSettings& Settings() const;
  // The places the script's rules resolve against on this PC.
  InstallPlaces Places() const;
  // Moves to index (the page-change handler runs before it returns).
  void GoTo(int index);
  void BuildSummaryAndLists();
  void Cancelled();
  InstallView MakeView();
  // Ticks the list's items as items (the same items, in the same order) says.
  static void Tick(ui::CheckListBox& list, const std::vector<CheckedItem>& items);
  MainScreen& main_;
  DestinationDialog& dialog_;
  bool runStarted_ = false;
  bool runFailed_ = false;
};

// The wizard's side of the main screen's hook: owns nothing the application
// does not; keeps the restart choice once the wizard has been released.
class WizardForms : public WizardHook {
 public:
  explicit WizardForms(MainScreen& mainScreen);
  void ApplyScript(const InstallScript& script) override;
  void ShowWizard() override;
  bool RebootSelected() const override;
  void ClearReboot() override;

  DestinationDialog* Dialog = nullptr;
  // Released (and null) once it has closed.
  InstallWizard* Wizard = nullptr;

 private:
  MainScreen& main_;
  bool reboot_ = false;
};

// The forms the last CreateWizardForms made (null before the first).
WizardForms* CurrentWizardForms();

// The built-in licence text, replaced when the wizard is shown.
extern const char* const kBuiltInLicence;

}  // namespace zub
