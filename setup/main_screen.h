// The main screen: the full-screen branded background and the spine of one
// installation (start-up, the two modal windows in turn, the close).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "script/install_settings.h"
#include "setup/setup_outcome.h"
#include "ui/form.h"
#include "win/win_reboot.h"

namespace zub {

class PreparingWindow;
class WizardHook;
class OneFileView;

// The command-line directory cannot be made current; carries the system's text.
ZUB_DECLARE_EXCEPTION(EStartDirectoryError, Exception);
// The program carries a distribution that cannot be read (a one-file program
// cut short or otherwise damaged); says what is wrong.
ZUB_DECLARE_EXCEPTION(EDamagedProgramError, Exception);

// Boxes of the setup program. Once the application is terminating (after an
// Abort) nothing more is shown: message boxes are skipped and questions
// answered with their negative button.
class SetupDialogs : public Dialogs {
 public:
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool ErrorOkCancel(const std::string& text) override;
  bool WarningNoAbort(const std::string& text) override;
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override;
};
SetupDialogs& SetupBoxes();

// The built-in texts of the main screen's lines.
extern const char* const kCopyrightLine;

// The boxes that end a run, each text written once. A main screen holds its
// own copy: a test may change one to show that only the text changes.
struct EndingTexts {
  // The completion message, around the product title.
  std::string CompletedBefore = "Your installation of \r";
  std::string CompletedAfter = "\rhas be completed.\r\rPlease Remove any floppies from drive.";
  std::string Cancelled = "Your installation was canceled!";
  std::string Restart =
      "Zubcraft is about to RE-BOOT your PC\r\rPlease Remove any floppies from drive.\r\rClick on OK when ready.";
  // The preparing window's box when the expansion fails; it names no cause.
  std::string ExpansionFailed = "Error Expanding Files!!";
};

class MainScreen : public ui::TForm {
 public:
  // args: the command-line arguments after the program name.
  explicit MainScreen(std::vector<std::string> args);
  ~MainScreen() override;

  // ---- controls ----
  ui::GradientFill background{this};
  ui::ShadowLabel header{this};
  ui::ShadowLabel secondHeader{this};
  ui::TImage programIcon{this};
  ui::TLabel copyrightLine{this};
  ui::TPanel pictureFrame{this};
  ui::AnimatedImage animatedPicture{&pictureFrame};
  ui::TImage stillPicture{&pictureFrame};
  ui::TTimer startTimer{1000};
  TWinReboot winReboot;

  // ---- state shared with the other windows ----
  std::string SourceDir;
  std::string WorkDir;
  std::string RootDir;
  std::string ParamDir;
  // Exist from the script load to the close.
  std::unique_ptr<zub::InstallSettings> InstallSettings;
  // SourceDir is the program's own file: a one-file program, which carries
  // its script and segments. Nothing can be asked for then.
  bool SourceIsProgram() const { return oneFile_ != nullptr; }
  EndingTexts Texts;

  // The other windows, set by the program entry.
  PreparingWindow* Preparing = nullptr;
  WizardHook* Wizard = nullptr;

  // ---- handlers ----
  void FormShow();
  void StartTimerTick();
  void FormResize();
  void FormClose(ui::TCloseAction& action);
  void ProgramIconDblClick();

  // ---- how the run ends ----
  // The first end recorded is the outcome: a failure that follows the user's
  // Abort is its consequence, a cancellation after a failure changes nothing.

  // Nothing has ended the run yet: the expansion may go on, the wizard may come.
  bool Running() const { return !ended_; }
  // The outcome so far; a run that nothing ended counts as cancelled.
  const SetupOutcome& Outcome() const { return outcome_; }
  // The install run completed.
  void Installed();
  // The user stopped the run.
  void Cancel();
  // A failure stopped the run; told to OnFailure.
  void Fail(const std::string& cause);
  std::function<void(const std::string& cause)> OnFailure;

  // Empties WorkDir (files deleted, the folder removed when empty).
  void ClearWorkFolder();
  // A distribution file found in the command-line directory; only these are
  // deleted from it at the end.
  void NoteDistributionFile(const std::string& path);

  // ---- seams for tests ----
  // The Windows directory (GetWindowsDir).
  std::function<std::string()> WindowsDir;
  // The Program Files folder that the proposed destination lies in (ProgramFilesFolder).
  std::function<std::string()> ProgramFilesDir;
  // Asks Windows to restart (TWinReboot with the restart flag).
  std::function<void()> RequestRestart;
  // The program's own file (GetModuleFileName).
  std::function<std::string()> ProgramFile;

 private:
  void OpenOwnDistribution();
  std::string SelectSourceDir();
  void LoadScript();
  void RemoveParamDir();
  // Whoever stops the run clears the wizard's restart choice.
  void ClearReboot();
  std::vector<std::string> args_;
  bool timerStepStarted_ = false;
  bool ended_ = false;
  SetupOutcome outcome_;
  std::vector<std::string> distributionFiles_;
  // A one-file program's stored files, in place of the process's file system
  // from the start to the close.
  std::unique_ptr<OneFileView> oneFile_;
  std::unique_ptr<ScopedFileSys> oneFileInPlace_;
};

}  // namespace zub
