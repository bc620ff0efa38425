#include "setup/silent_mode.h"

#include <exception>
#include <memory>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/stream.h"
#include "script/profile_reader.h"
#include "setup/main_screen.h"
#include "setup/program.h"
#include "setup/preparing_window.h"
#include "setup/wizard.h"
#include "ui/application.h"
#include "ui/headless_backend.h"

namespace zub {

namespace {

const char kAnswers[] = "Answers";
const char kOverwritePrefix[] = "File Already Exists (";
const char kCancelledText[] = "Your installation was canceled!";
const char kCompletedPrefix[] = "Your installation of \r";
const char kRebootPrefix[] = "Zubcraft is about to RE-BOOT your PC";

bool OptionValue(const std::string& arg, const char* name, std::string& value) {
  std::string prefix = std::string(name) + "=";
  if (arg.size() < prefix.size() || !SameText(arg.substr(0, prefix.size()), prefix)) return false;
  value = arg.substr(prefix.size());
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A key's value, lower-cased and trimmed; empty when the key is missing.
std::string Choice(ProfileFile& file, const char* key) { return Lower(Trim(file.ReadString(kAnswers, key, ""))); }

[[noreturn]] void BadValue(const char* key, const std::string& value, const char* allowed) {
  throw EAnswersError("Answers file: " + std::string(key) + "=" + value + " is not one of " + allowed);
}

bool Flag(ProfileFile& file, const char* key) {
  std::string v = Choice(file, key);
  if (v.empty() || v == "0") return false;
  if (v == "1") return true;
  BadValue(key, v, "0, 1");
}

std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string name = Trim(list.substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

const char* AnswerName(ui::BoxAnswer a) { return ui::BoxAnswerName(a); }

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

SilentAnswers ParseAnswers(ProfileFile& file) {
  SilentAnswers a;
  std::string v = Choice(file, "Licence");
  if (v == "accept")
    a.AcceptLicence = true;
  else if (!v.empty() && v != "decline")
    BadValue("Licence", v, "accept, decline");

  a.Destination = Trim(file.ReadString(kAnswers, "Destination", ""));

  v = Choice(file, "InstallType");
  if (v == "full")
    a.InstallType = InstallTypeAnswer::Full;
  else if (v == "workstation")
    a.InstallType = InstallTypeAnswer::Workstation;
  else if (!v.empty())
    BadValue("InstallType", v, "full, workstation");

  a.FolderStartMenu = Flag(file, "FolderStartMenu");
  a.FolderDesktop = Flag(file, "FolderDesktop");

  // A key present with nothing after "=" ticks no shortcut at all.
  const char kUnset[] = "\x01unset";
  std::string desktop = file.ReadString(kAnswers, "Desktop", kUnset);
  if (desktop != kUnset) {
    a.HasDesktop = true;
    a.Desktop = Names(desktop);
  }
  std::string startMenu = file.ReadString(kAnswers, "StartMenu", kUnset);
  if (startMenu != kUnset) {
    a.HasStartMenu = true;
    a.StartMenu = Names(startMenu);
  }

  v = Choice(file, "Finish");
  if (v == "launch")
    a.Finish = FinishAnswer::Launch;
  else if (v == "return")
    a.Finish = FinishAnswer::Return;
  else if (v == "reboot")
    a.Finish = FinishAnswer::Reboot;
  else if (!v.empty())
    BadValue("Finish", v, "launch, return, reboot");

  v = Choice(file, "Overwrite");
  if (v == "no")
    a.Overwrite = false;
  else if (!v.empty() && v != "yes")
    BadValue("Overwrite", v, "yes, no");
  return a;
}

SilentAnswers LoadAnswers(const std::string& path) {
  if (!FileSys().FileExists(path)) throw EAnswersError("Cannot open answers file " + path);
  std::unique_ptr<ProfileFile> file = ProfileReaderSource().Open(path);
  return ParseAnswers(*file);
}

bool AnswerNamesShortcut(const std::vector<std::string>& names, const std::string& shortcut) {
  for (const std::string& n : names)
    if (SameText(n, Trim(shortcut))) return true;
  return false;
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
      if (box.Text.rfind(kOverwritePrefix, 0) == 0) answer = answers_.Overwrite ? ui::BoxAnswer::Yes : ui::BoxAnswer::No;
      break;
    case ui::BoxKind::ErrorOkCancel:
      // A segment that is not there, or the wrong one: nobody can insert a disk.
      answer = ui::BoxAnswer::Cancel;
      failed_ = true;
      break;
    case ui::BoxKind::InputBox:
      answer = ui::BoxAnswer::Cancel;
      failed_ = true;
      break;
    case ui::BoxKind::WarningNoAbort:
      answer = ui::BoxAnswer::No;
      break;
    case ui::BoxKind::Exception:
      failed_ = true;
      if (OnErrorShown) OnErrorShown();
      break;
    case ui::BoxKind::Message:
      if (box.Text == "Error Expanding Files!!") failed_ = true;
      if (box.Text == kCancelledText) cancelledMessage_ = true;
      if (box.Text.rfind(kCompletedPrefix, 0) == 0 || box.Text.rfind(kRebootPrefix, 0) == 0) completedMessage_ = true;
      break;
  }
  std::string line = std::string("box ") + ui::BoxKindName(box.Kind) + " \"" + box.Text + "\" -> " + AnswerName(answer);
  if (box.Kind == ui::BoxKind::InputBox) line += " (value \"" + value + "\")";
  log_.Line(line);
  return answer;
}

// ---- the run ----

namespace {

// Plays the user on the wizard: walks its pages with Next, sets each page's
// controls from the answers and presses Install on the last one.
class WizardDriver {
 public:
  WizardDriver(InstallWizard& zub, const SilentAnswers& answers, SilentLog& log) : z_(zub), a_(answers), log_(log) {}

  // False when the run ends without installing (the licence declined).
  void Drive() {
    for (int step = 0; step < 32; ++step) {
      int page = z_.pages.PageIndex();
      if (page == 1 && !z_.nextButton.Enabled()) {
        if (!a_.AcceptLicence) {
          log_.Line("licence declined: the distribution has a licence and the answers file does not say "
                    "Licence=accept; installation cancelled");
          std::fprintf(stderr, "install: the licence was not accepted (Licence=accept in the answers file); "
                               "installation cancelled\n");
          z_.declineButton.Click();
          return;
        }
        log_.Line("licence accepted");
        z_.acceptButton.Click();
        continue;
      }
      if (page == 2) Destination();
      if (page == 3) Folders();
      if (page == 4) InstallType();
      if (page == 5) {
        Finish();
        log_.Line("install: destination \"" + z_.destinationLabel.Caption() + "\"");
        z_.installButton.Click();
        return;
      }
      if (page > 5) return;
      z_.nextButton.Click();
    }
    log_.Line("the wizard did not reach its last page; cancelled");
    z_.cancelButton.Click();
  }

 private:
  void Destination() {
    if (!a_.Destination.empty()) z_.destinationLabel.SetCaption(a_.Destination);
  }

  void Folders() {
    z_.folderInStartMenu.SetChecked(a_.FolderStartMenu);
    z_.folderOnDesktop.SetChecked(a_.FolderDesktop);
    Tick(z_.desktopShortcuts, a_.HasDesktop, a_.Desktop, "desktop");
    Tick(z_.startMenuShortcuts, a_.HasStartMenu, a_.StartMenu, "Start menu");
  }

  void Tick(ui::CheckListBox& list, bool given, const std::vector<std::string>& names, const char* where) {
    for (int i = 0; i < list.Items.Count(); ++i) {
      bool on = !given || AnswerNamesShortcut(names, list.Items[i]);
      list.SetChecked(i, on);
      log_.Line(std::string(where) + " shortcut \"" + list.Items[i] + "\": " + (on ? "yes" : "no"));
    }
    for (const std::string& n : names) {
      bool offered = false;
      for (int i = 0; i < list.Items.Count(); ++i) offered = offered || SameText(n, list.Items[i]);
      if (!offered) log_.Line(std::string("answers name a ") + where + " shortcut that is not offered: " + n);
    }
  }

  void InstallType() {
    if (a_.InstallType == InstallTypeAnswer::Full) z_.fullInstall.SetChecked(true);
    if (a_.InstallType == InstallTypeAnswer::Workstation) z_.workstationInstall.SetChecked(true);
    log_.Line(std::string("install type: ") + (z_.workstationInstall.Checked() ? "workstation" : "full"));
  }

  void Finish() {
    FinishAnswer f = a_.Finish;
    if (f == FinishAnswer::Launch && !z_.launchChoice.Enabled()) {
      log_.Line("Finish=launch: no program to launch is offered; returning instead");
      f = FinishAnswer::Return;
    }
    if (f == FinishAnswer::Reboot && !z_.rebootChoice.Visible()) {
      log_.Line("Finish=reboot: the restart option is not offered; returning instead");
      f = FinishAnswer::Return;
    }
    // Preselected restart is not taken: only Finish=reboot restarts.
    if (f == FinishAnswer::Preselected && z_.rebootChoice.Checked()) f = FinishAnswer::Return;
    if (f == FinishAnswer::Launch) z_.launchChoice.SetChecked(true);
    if (f == FinishAnswer::Return) z_.returnChoice.SetChecked(true);
    if (f == FinishAnswer::Reboot) z_.rebootChoice.SetChecked(true);
    if (f != FinishAnswer::Reboot) z_.rebootChoice.SetChecked(false);
    const char* chosen = z_.launchChoice.Checked() ? "launch" : z_.rebootChoice.Checked() ? "reboot" : "return";
    log_.Line(std::string("finish: ") + chosen);
  }

  InstallWizard& z_;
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

  bool runnerCalled = false;
  InstallOutcome outcome = InstallOutcome::Cancelled;
  try {
    RunSetupProgram(commandLine.ProgramArgs, [&](MainScreen& m) {
      auto restart = m.RequestRestart;
      m.RequestRestart = [&log, restart, finish = answers.Finish] {
        if (finish != FinishAnswer::Reboot) {
          log.Line("restart not requested (a silent run restarts only with Finish=reboot)");
          return;
        }
        log.Line("restart requested");
        if (restart) restart();
      };
      if (configure) configure(m);
      if (m.Preparing)
        m.Preparing->OnExpansionError = [&log](const std::string& why) { log.Line("expansion failed: " + why); };
      // A failed start leaves the main screen up for a person to close it.
      source.OnErrorShown = [&headless, &m] { headless.At(headless.Now(), [&m] { m.Close(); }); };
      WizardForms* forms = CurrentWizardForms();
      if (!forms || !forms->Wizard) return;
      InstallWizard& z = *forms->Wizard;
      auto show = z.OnShow;
      z.OnShow = [&, show, zp = &z] {
        if (show) show();
        log.Line("wizard shown");
        headless.At(headless.Now(), [&, zp] { WizardDriver(*zp, answers, log).Drive(); });
      };
      auto runner = z.Runner;
      z.Runner = [&, runner](InstallSettings& settings, const WizardChoices& choices, const InstallPaths& paths,
                             const std::string& title, const InstallView& view, zub::Dialogs& dialogs,
                             zub::Application& app) {
        runnerCalled = true;
        InstallView logged = view;
        logged.SetStatus = [&log, f = view.SetStatus](const std::string& t) {
          log.Line("status: " + t);
          if (f) f(t);
        };
        logged.SetDest = [&log, f = view.SetDest](const std::string& t) {
          if (!t.empty()) log.Line("to: " + t);
          if (f) f(t);
        };
        logged.ShowError = [&log, &source, f = view.ShowError, &dialogs](const std::string& t) {
          source.MarkFailed();
          log.Line("install failed: " + t);
          if (f)
            f(t);
          else
            dialogs.ShowMessage(t);
        };
        outcome = runner(settings, choices, paths, title, logged, dialogs, app);
        LogUninstallRecords(choices.Destination, log);
        if (outcome == InstallOutcome::Failed) {
          source.MarkFailed();
          // The wizard stays open after a failure; nobody is there to close it.
          headless.At(headless.Now(), [&z] { z.Close(); });
        }
        return outcome;
      };
    });
  } catch (const std::exception& e) {
    log.Line(std::string("run ended by an error: ") + e.what());
    source.MarkFailed();
  }
  headless.Boxes().SetAnswerSource(nullptr);

  int code;
  if (source.Failed())
    code = kExitFailed;
  else if (runnerCalled && outcome == InstallOutcome::Installed && source.SawCompletedMessage())
    code = kExitInstalled;
  else if (source.SawCancelledMessage())
    code = kExitCancelled;
  else
    code = kExitFailed;
  log.Line(code == kExitInstalled ? "exit 0 (installed)" : code == kExitCancelled ? "exit 1 (cancelled)" : "exit 2 (failed)");
  return code;
}

}  // namespace zub
