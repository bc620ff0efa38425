/*
 * Runs the setup program without windows. ParseSetupCommandLine turns the arguments into a
 * SetupCommandLine. RunSilentSetup opens the log, loads the answers, puts a headless backend on
 * the application with SilentAnswerSource answering its boxes, and runs RunSetupProgram with a
 * configure step that rewires the main screen and the wizard. Through those hooks, a SilentUser
 * built from the answers walks the wizard once it is shown, and the install runner sees the
 * answers' launch and overwrite choices. Both ways out of RunSilentSetup end in LogExit, so the
 * exit code is the last line logged.
 */
#include "setup/silent_mode.h"

#include <exception>
#include <memory>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/stream.h"
#include "setup/main_screen.h"
#include "setup/program.h"
#include "setup/wizard.h"
#include "ui/application.h"
#include "ui/headless_backend.h"

namespace zub {

std::string UnknownOptionMessage(const std::string& option) {
  return "Unknown option " + option +
         " (known options: /SILENT, /ANSWERS=file, /LOG=file, /?; the source directory is given without \"/\")";
}

std::string SetupUsage() {
  // One line per option and no columns: a message box wraps the lines in a
  // proportional font.
  return "Usage: install.exe [/SILENT] [/ANSWERS=file] [/LOG=file] [SourceDir]\n"
         "\n"
         "/SILENT: install without windows; the answers file makes the choices.\n"
         "/ANSWERS=file: the answers of a silent run (section [Answers]).\n"
         "/LOG=file: append a line for every box, status text and item written.\n"
         "SourceDir: the folder with install.cfg and disk.001 ...; the distribution's files in it are deleted "
         "at the end. Without it: the current folder, or this program's folder when the current one holds no "
         "install.cfg.\n"
         "/? or /HELP: this text.\n"
         "\n"
         "Exit code: 0 installed, 1 cancelled or declined, 2 failed.\n"
         "The README (Installing: install.exe) lists the answers keys and the exit codes.\n";
}

namespace {

bool IsHelpRequest(const std::string& arg) {
  return SameText(arg, "/?") || SameText(arg, "/HELP") || SameText(arg, "--help");
}

}  // namespace

// The first pass looks only for help and /SILENT, so a help request returns with Silent set if it
// was given, whatever else is on the line.
SetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& args) {
  SetupCommandLine c;
  for (const std::string& a : args) {
    if (IsHelpRequest(a)) c.Help = true;
    if (SameText(a, "/SILENT")) c.Silent = true;
  }
  // Nothing else is looked at: a help request is never a source folder, and
  // an option beside it that we do not know does not hide the usage.
  if (c.Help) return c;
  for (const std::string& a : args) {
    // Anything not starting with '/', an empty argument included, is passed on to the program in
    // order.
    if (a.empty() || a[0] != '/') {
      c.ProgramArgs.push_back(a);
      continue;
    }
    std::string value;
    if (SameText(a, "/SILENT")) {
      c.Silent = true;
    } else if (OptionValue(a, "/ANSWERS", value)) {
      c.HasAnswers = true;
      c.AnswersFile = value;
    } else if (OptionValue(a, "/LOG", value)) {
      c.HasLog = true;
      c.LogFile = value;
    } else {
      // Any other option stops the parse with EUnknownOption, which names the option.
      throw EUnknownOption(UnknownOptionMessage(a));
    }
  }
  return c;
}

// ---- boxes ----

ui::BoxAnswer SilentAnswerSource::Answer(const ui::BoxRecord& box, std::string& value) {
  // Message and exception boxes keep the default answer for their kind.
  ui::BoxAnswer answer = ui::DefaultAnswer(box.Kind);
  switch (box.Kind) {
    case ui::BoxKind::Confirm:
      // Only the Confirm right after ExpectOverwriteQuestion gets the answers' Overwrite choice.
      // Any Confirm clears the flag, so one expectation covers one box and other questions keep
      // the default.
      if (overwriteQuestion_) answer = answers_.Overwrite ? ui::BoxAnswer::Yes : ui::BoxAnswer::No;
      overwriteQuestion_ = false;
      break;
    case ui::BoxKind::ErrorOkCancel:
    case ui::BoxKind::InputBox:
      // A segment that is not there, or the wrong one: nobody can insert a disk.
      answer = ui::BoxAnswer::Cancel;
      break;
    case ui::BoxKind::WarningNoAbort:
      // The abort question is always answered No, so a silent run is never aborted through it.
      answer = ui::BoxAnswer::No;
      break;
    case ui::BoxKind::Exception:
    case ui::BoxKind::Message:
      break;
  }
  // The value is logged only for input boxes.
  log_.Line(BoxLogLine(box.Kind, box.Text, answer, box.Kind == ui::BoxKind::InputBox ? &value : nullptr));
  return answer;
}

// ---- the run ----

namespace {

// The user of a silent run: the answers file's choices, each logged.
class SilentUser : public WizardUser {
 public:
  SilentUser(const SilentAnswers& answers, RunLog& log) : a_(answers), log_(log) {}

  bool AcceptLicence() override {
    if (!a_.AcceptLicence) {
      log_.Line("licence declined: the distribution has a licence and the answers file does not say "
                "Licence=accept under [Answers]; installation cancelled");
      std::fprintf(stderr, "install: the licence was not accepted (Licence=accept under [Answers] in the "
                           "answers file); installation cancelled\n");
      return false;
    }
    log_.Line("licence accepted");
    return true;
  }

  std::string Destination(const std::string& proposed) override {
    // An empty Destination in the answers takes the proposed folder.
    return a_.Destination.empty() ? proposed : a_.Destination;
  }

  void Folders(bool& startMenu, bool& desktop) override {
    startMenu = a_.FolderStartMenu;
    desktop = a_.FolderDesktop;
  }

  void Shortcuts(std::vector<CheckedItem>& desktop, std::vector<CheckedItem>& startMenu) override {
    Tick(desktop, a_.HasDesktop, a_.Desktop, "desktop");
    Tick(startMenu, a_.HasStartMenu, a_.StartMenu, "Start menu");
  }

  bool Workstation(bool preselected) override {
    // Preselected follows what the script proposes; any answer other than Workstation means a full
    // install.
    bool workstation = a_.InstallType == InstallTypeAnswer::Preselected
                           ? preselected
                           : a_.InstallType == InstallTypeAnswer::Workstation;
    log_.Line(std::string("install type: ") + (workstation ? "workstation" : "full"));
    return workstation;
  }

  FinishChoice Finish(const FinishOffer& offer) override {
    // What the script preselects is not taken: only Finish=reboot restarts,
    // and only Finish=launch starts a program that nobody may be there to use.
    FinishChoice chosen = a_.Finish == FinishAnswer::Launch   ? FinishChoice::Launch
                          : a_.Finish == FinishAnswer::Reboot ? FinishChoice::Reboot
                                                              : FinishChoice::Return;
    // A choice the finish page does not offer falls back to Return, with a line saying why.
    if (chosen == FinishChoice::Launch && !offer.LaunchOffered) {
      log_.Line("Finish=launch: no program to launch is offered; returning instead");
      chosen = FinishChoice::Return;
    }
    if (chosen == FinishChoice::Reboot && !offer.RebootOffered) {
      log_.Line("Finish=reboot: the restart option is not offered; returning instead");
      chosen = FinishChoice::Return;
    }
    log_.Line(std::string("finish: ") + (chosen == FinishChoice::Launch   ? "launch"
                                         : chosen == FinishChoice::Reboot ? "reboot"
                                                                          : "return"));
    return chosen;
  }

 private:
  void Tick(std::vector<CheckedItem>& offered, bool given, const std::vector<std::string>& names, const char* where) {
    for (CheckedItem& item : offered) {
      // Without a list in the answers, every offered shortcut stays checked; with one, only those
      // AnswerNamesShortcut finds in it. Offered A and B with names B and C: A gets no, B gets
      // yes, and C is logged as not offered.
      item.Checked = !given || AnswerNamesShortcut(names, item.Text);
      log_.Line(std::string(where) + " shortcut \"" + item.Text + "\": " + (item.Checked ? "yes" : "no"));
    }
    for (const std::string& n : names) {
      bool isOffered = false;
      for (const CheckedItem& item : offered) isOffered = isOffered || SameText(n, item.Text);
      if (!isOffered) log_.Line(std::string("answers name a ") + where + " shortcut that is not offered: " + n);
    }
  }

  const SilentAnswers& a_;
  RunLog& log_;
};

}  // namespace

int RunSilentSetup(const SetupCommandLine& commandLine, const std::function<void(MainScreen&)>& configure) {
  RunLog log;
  // A log that cannot be opened is reported on stderr and the run goes on; its lines then go
  // nowhere.
  if (commandLine.HasLog && !log.Open(commandLine.LogFile))
    std::fprintf(stderr, "install: cannot open log file %s\n", commandLine.LogFile.c_str());
  log.Line("silent run" + std::string(commandLine.ProgramArgs.empty() ? "" : " from " + commandLine.ProgramArgs[0]));

  SilentAnswers answers;
  if (commandLine.HasAnswers) {
    try {
      answers = LoadAnswers(commandLine.AnswersFile);
    } catch (const std::exception& e) {
      log.Line(e.what());
      std::fprintf(stderr, "install: %s\n", e.what());
      // An answers file that cannot be loaded fails the run with exit code 2 before any form is
      // created.
      return LogExit(log, SetupResult::Failed);
    }
  }

  auto backend = std::make_unique<ui::HeadlessBackend>();
  ui::HeadlessBackend& headless = *backend;
  // The backend goes on the application before RunSetupProgram creates any form; headless keeps a
  // reference into it after the move.
  ui::App().SetBackend(std::move(backend));
  SilentAnswerSource source(answers, log);
  headless.Boxes().SetAnswerSource(&source);

  SetupOutcome outcome;
  try {
    outcome = RunSetupProgram(commandLine.ProgramArgs, [&](MainScreen& m) {
      if (configure) configure(m);
      // The caller's configure runs before these hooks. The earlier RequestRestart is kept but
      // called only when the answers say Finish=reboot.
      auto restart = m.RequestRestart;
      m.RequestRestart = [&log, restart, finish = answers.Finish] {
        if (finish != FinishAnswer::Reboot) {
          log.Line("restart not requested (a silent run restarts only with Finish=reboot)");
          return;
        }
        log.Line("restart requested");
        if (restart) restart();
      };
      LogRun(m, log);
      // After an error box the main screen stays up for a person to close it;
      // nobody is there.
      auto failed = ui::App().OnException;
      // After the earlier handler, which fails the run, the main screen's Close is scheduled on
      // the headless clock at the current time as a separate step.
      ui::App().OnException = [&headless, main = &m, failed](const std::exception& e) {
        if (failed) failed(e);
        headless.At(headless.Now(), [main] { main->Close(); });
      };
      WizardForms* forms = CurrentWizardForms();
      if (!forms || !forms->Wizard) return;
      InstallWizard* wizard = forms->Wizard;
      auto show = wizard->OnShow;
      wizard->OnShow = [&, wizard, show] {
        if (show) show();
        // The walk is scheduled rather than run inside OnShow, so it starts once the show has
        // finished.
        headless.At(headless.Now(), [&, wizard] {
          SilentUser user(answers, log);
          if (wizard->Walk(user) == InstallWizard::WalkEnd::GaveUp)
            log.Line("the wizard did not reach its last page; cancelled");
          // A run that failed leaves the wizard open; nobody is there to close it.
          if (wizard->ModalResult() == ui::mrNone) wizard->Close();
        });
      };
      auto runner = wizard->Runner;
      wizard->Runner = [&, runner](InstallSettings& settings, const WizardChoices& choices, const InstallPaths& paths,
                                   const std::string& title, const InstallView& view, zub::Dialogs& dialogs,
                                   zub::Application& app) {
        InstallView answered = view;
        // Setting the expectation right before asking ties the answers' Overwrite choice to this
        // one Confirm box.
        answered.ConfirmOverwrite = [&source, &dialogs](const std::string& question) {
          source.ExpectOverwriteQuestion();
          return dialogs.Confirm(question);
        };
        WizardChoices chosen = choices;
        // The launch program may start only with Finish=launch, whatever the wizard chose.
        chosen.LaunchAllowed = answers.Finish == FinishAnswer::Launch;
        if (!chosen.LaunchAllowed && !settings.LaunchProgram.empty())
          log.Line("launch program not started (a silent run starts it only with Finish=launch)");
        return runner(settings, chosen, paths, title, answered, dialogs, app);
      };
    });
  } catch (const std::exception& e) {
    log.Line(std::string("run ended by an error: ") + e.what());
    // An exception out of the run becomes a Failed outcome with its message as the cause, giving
    // exit code 2.
    outcome = {SetupResult::Failed, e.what()};
  }
  // source is a local of this function, so the boxes stop using it before it goes out of scope.
  headless.Boxes().SetAnswerSource(nullptr);

  return LogExit(log, outcome.Result);
}

}  // namespace zub
