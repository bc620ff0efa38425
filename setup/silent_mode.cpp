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

namespace {

bool OptionValue(const std::string& arg, const char* name, std::string& value) {
  std::string prefix = std::string(name) + "=";
  if (arg.size() < prefix.size() || !SameText(arg.substr(0, prefix.size()), prefix)) return false;
  value = arg.substr(prefix.size());
  return true;
}

}  // namespace

std::string UnknownOptionMessage(const std::string& option) {
  return "Unknown option " + option +
         " (known options: /SILENT, /ANSWERS=file, /LOG=file; the source directory is given without \"/\")";
}

SetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& args) {
  SetupCommandLine c;
  for (const std::string& a : args) {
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
      throw EUnknownOption(UnknownOptionMessage(a));
    }
  }
  return c;
}

// ---- log ----

SilentLog::~SilentLog() {
  if (file_) std::fclose(file_);
}

bool SilentLog::Open(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "ab");
  return file_ != nullptr;
}

void SilentLog::Line(const std::string& text) {
  if (!file_) return;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += " | ";
    } else {
      line += c;
    }
  }
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

// ---- boxes ----

ui::BoxAnswer SilentAnswerSource::Answer(const ui::BoxRecord& box, std::string& value) {
  ui::BoxAnswer answer = ui::DefaultAnswer(box.Kind);
  switch (box.Kind) {
    case ui::BoxKind::Confirm:
      if (overwriteQuestion_) answer = answers_.Overwrite ? ui::BoxAnswer::Yes : ui::BoxAnswer::No;
      overwriteQuestion_ = false;
      break;
    case ui::BoxKind::ErrorOkCancel:
    case ui::BoxKind::InputBox:
      // A segment that is not there, or the wrong one: nobody can insert a disk.
      answer = ui::BoxAnswer::Cancel;
      break;
    case ui::BoxKind::WarningNoAbort:
      answer = ui::BoxAnswer::No;
      break;
    case ui::BoxKind::Exception:
    case ui::BoxKind::Message:
      break;
  }
  std::string line =
      std::string("box ") + ui::BoxKindName(box.Kind) + " \"" + box.Text + "\" -> " + ui::BoxAnswerName(answer);
  if (box.Kind == ui::BoxKind::InputBox) line += " (value \"" + value + "\")";
  log_.Line(line);
  return answer;
}

// ---- the run ----

namespace {

// The user of a silent run: the answers file's choices, each logged.
class SilentUser : public WizardUser {
 public:
  SilentUser(const SilentAnswers& answers, SilentLog& log) : a_(answers), log_(log) {}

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
    bool workstation = a_.InstallType == InstallTypeAnswer::Preselected
                           ? preselected
                           : a_.InstallType == InstallTypeAnswer::Workstation;
    log_.Line(std::string("install type: ") + (workstation ? "workstation" : "full"));
    return workstation;
  }

  FinishChoice Finish(const FinishOffer& offer) override {
    FinishChoice chosen = offer.Preselected;
    if (a_.Finish == FinishAnswer::Launch) chosen = FinishChoice::Launch;
    if (a_.Finish == FinishAnswer::Return) chosen = FinishChoice::Return;
    if (a_.Finish == FinishAnswer::Reboot) chosen = FinishChoice::Reboot;
    // Preselected restart is not taken: only Finish=reboot restarts.
    if (a_.Finish == FinishAnswer::Preselected && chosen == FinishChoice::Reboot) chosen = FinishChoice::Return;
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
  SilentLog& log_;
};

void LogUninstallRecords(const std::string& destination, SilentLog& log) {
  std::string path = IncludeTrailingBackslash(destination) + "uninstall.cfg";
  if (!FileSys().FileExists(path)) return;
  try {
    std::unique_ptr<FileStream> in = FileSys().OpenRead(path, ShareMode::DenyNone);
    std::string text(static_cast<size_t>(in->Size()), '\0');
    if (!text.empty()) in->Read(&text[0], static_cast<int32_t>(text.size()));
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      std::string line = Trim(text.substr(start, end - start));
      start = end + 1;
      if (line.empty()) continue;
      if (line[0] == '[') {
        section = line;
        continue;
      }
      log.Line("written " + section + " " + line);
    }
  } catch (const std::exception&) {
    log.Line("uninstall.cfg could not be read back");
  }
}

}  // namespace

int RunSilentSetup(const SetupCommandLine& commandLine, const std::function<void(MainScreen&)>& configure) {
  SilentLog log;
  if (commandLine.HasLog && !log.Open(commandLine.LogFile))
    std::fprintf(stderr, "install: cannot open log file %s\n", commandLine.LogFile.c_str());
  log.Line("silent run" + std::string(commandLine.ProgramArgs.empty() ? "" : " from " + commandLine.ProgramArgs[0]));

  SilentAnswers answers;
  if (commandLine.HasAnswers) {
    try {
      answers = LoadAnswers(commandLine.AnswersFile);
    } catch (const std::exception& e) {
      log.Line(e.what());
      log.Line("exit 2 (failed)");
      std::fprintf(stderr, "install: %s\n", e.what());
      return kExitFailed;
    }
  }

  auto backend = std::make_unique<ui::HeadlessBackend>();
  ui::HeadlessBackend& headless = *backend;
  ui::App().SetBackend(std::move(backend));
  SilentAnswerSource source(answers, log);
  headless.Boxes().SetAnswerSource(&source);

  SetupOutcome outcome;
  try {
    outcome = RunSetupProgram(commandLine.ProgramArgs, [&](MainScreen& m) {
      if (configure) configure(m);
      auto restart = m.RequestRestart;
      m.RequestRestart = [&log, restart, finish = answers.Finish] {
        if (finish != FinishAnswer::Reboot) {
          log.Line("restart not requested (a silent run restarts only with Finish=reboot)");
          return;
        }
        log.Line("restart requested");
        if (restart) restart();
      };
      m.OnFailure = [&log](const std::string& cause) { log.Line(cause); };
      // After an error box the main screen stays up for a person to close it;
      // nobody is there.
      auto failed = ui::App().OnException;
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
        log.Line("wizard shown");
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
        log.Line("install: destination \"" + choices.Destination + "\"");
        InstallView logged = view;
        logged.SetStatus = [&log, f = view.SetStatus](const std::string& t) {
          log.Line("status: " + t);
          if (f) f(t);
        };
        logged.SetDest = [&log, f = view.SetDest](const std::string& t) {
          if (!t.empty()) log.Line("to: " + t);
          if (f) f(t);
        };
        logged.ConfirmOverwrite = [&source, &dialogs](const std::string& question) {
          source.ExpectOverwriteQuestion();
          return dialogs.Confirm(question);
        };
        InstallOutcome result = runner(settings, choices, paths, title, logged, dialogs, app);
        LogUninstallRecords(choices.Destination, log);
        return result;
      };
    });
  } catch (const std::exception& e) {
    log.Line(std::string("run ended by an error: ") + e.what());
    outcome = {SetupResult::Failed, e.what()};
  }
  headless.Boxes().SetAnswerSource(nullptr);

  int code = ExitCodeOf(outcome.Result);
  log.Line("exit " + std::to_string(code) + " (" + ResultName(outcome.Result) + ")");
  return code;
}

}  // namespace zub
