/*
 * Writes the run's log lines and hooks them into the main screen, the wizard and the message
 * boxes. LogRun replaces each handler with a lambda that keeps the previous handler by value and
 * calls it, so handlers installed earlier still run. Those lambdas hold the RunLog and the main
 * screen by reference, so both must outlive the run. LoggedDialogs wraps other dialogs the same
 * way, showing each box before it logs the answer.
 */
#include "setup/run_log.h"

#include <cstdint>
#include <limits>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/profile_reader.h"
#include "setup/main_screen.h"
#include "setup/wizard.h"
#include "win/autoexec.h"

namespace zub {

RunLog::~RunLog() {
  if (file_) std::fclose(file_);
}

bool RunLog::Open(const std::string& path) {
  if (file_) std::fclose(file_);
  // Binary append mode writes the CRLF from Line unchanged and keeps earlier runs' lines. An open
  // file is closed first, so a failed reopen leaves nothing to write to.
  file_ = std::fopen(path.c_str(), "ab");
  return file_ != nullptr;
}

void RunLog::Line(const std::string& text) {
  if (!file_) return;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // CR, LF and CRLF each become one separator: a CRLF between a and b gives "a | b", while two
    // LFs give "a |  | b".
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += " | ";
    } else {
      line += c;
    }
  }
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushed after every line, so the file holds each line as soon as it is written.
  std::fflush(file_);
}

std::string BoxLogLine(ui::BoxKind kind, const std::string& text, ui::BoxAnswer answer, const std::string* value) {
  std::string line = std::string("box ") + ui::BoxKindName(kind) + " \"" + text + "\" -> " + ui::BoxAnswerName(answer);
  if (value) line += " (value \"" + *value + "\")";
  return line;
}

int LogExit(RunLog& log, SetupResult result) {
  const int code = ExitCodeOf(result);
  log.Line("exit " + std::to_string(code) + " (" + ResultName(result) + ")");
  return code;
}

namespace {

void LogUninstallRecords(const std::string& destination, RunLog& log) {
  std::string path = IncludeTrailingBackslash(destination) + "uninstall.cfg";
  if (!FileSys().FileExists(path)) return;
  // The install run never leaves the file empty: empty means unreadable. It
  // is our own record, which lists every file of the install, however many.
  const std::string text = ReadWholeFile(path, std::numeric_limits<uint64_t>::max());
  if (text.empty()) {
    log.Line("uninstall.cfg could not be read back");
    return;
  }
  // Each non-blank line is logged with the last [section] header seen before it; lines before any
  // header get an empty section.
  std::string section;
  for (const std::string& raw : SplitTextLines(text)) {
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    if (line[0] == '[') {
      section = line;
      continue;
    }
    log.Line("written " + section + " " + line);
  }
}

}  // namespace

void LogRun(MainScreen& m, RunLog& log) {
  // The previous OnShow runs first, then the note about a distribution carried inside the program.
  m.OnShow = [&log, &m, show = m.OnShow] {
    if (show) show();
    if (m.SourceIsProgram()) log.Line("distribution carried by the program itself: " + m.SourceDir);
  };
  // The cause is logged before the previous failure handler runs.
  m.OnFailure = [&log, failed = m.OnFailure](const std::string& cause) {
    log.Line(cause);
    if (failed) failed(cause);
  };
  WizardForms* forms = CurrentWizardForms();
  // Without wizard forms, only the main screen's handlers are hooked.
  if (!forms || !forms->Wizard) return;
  InstallWizard* wizard = forms->Wizard;
  wizard->OnShow = [&log, show = wizard->OnShow] {
    if (show) show();
    log.Line("wizard shown");
  };
  wizard->Runner = [&log, runner = wizard->Runner](InstallSettings& settings, const WizardChoices& choices,
                                                   const InstallPaths& paths, const std::string& title,
                                                   const InstallView& view, zub::Dialogs& dialogs,
                                                   zub::Application& app) {
    log.Line("install: destination \"" + choices.Destination + "\"");
    InstallView logged = view;
    // Only the view copy handed to the runner logs status and destination texts; an empty
    // destination is still forwarded but not logged.
    logged.SetStatus = [&log, f = view.SetStatus](const std::string& t) {
      log.Line("status: " + t);
      if (f) f(t);
    };
    logged.SetDest = [&log, f = view.SetDest](const std::string& t) {
      if (!t.empty()) log.Line("to: " + t);
      if (f) f(t);
    };
    InstallOutcome result = runner(settings, choices, paths, title, logged, dialogs, app);
    // Read back only when the runner returns, after the install run has written uninstall.cfg into
    // the destination.
    LogUninstallRecords(choices.Destination, log);
    return result;
  };
}

// ---- boxes ----

void LoggedDialogs::ShowMessage(const std::string& text) {
  // Each box is shown first and logged afterwards, with the answer given.
  shown_.ShowMessage(text);
  log_.Line(BoxLogLine(ui::BoxKind::Message, text, ui::BoxAnswer::Ok));
}

bool LoggedDialogs::Confirm(const std::string& text) {
  bool yes = shown_.Confirm(text);
  log_.Line(BoxLogLine(ui::BoxKind::Confirm, text, yes ? ui::BoxAnswer::Yes : ui::BoxAnswer::No));
  return yes;
}

bool LoggedDialogs::ErrorOkCancel(const std::string& text) {
  bool ok = shown_.ErrorOkCancel(text);
  log_.Line(BoxLogLine(ui::BoxKind::ErrorOkCancel, text, ok ? ui::BoxAnswer::Ok : ui::BoxAnswer::Cancel));
  return ok;
}

bool LoggedDialogs::WarningNoAbort(const std::string& text) {
  bool abort = shown_.WarningNoAbort(text);
  log_.Line(BoxLogLine(ui::BoxKind::WarningNoAbort, text, abort ? ui::BoxAnswer::Abort : ui::BoxAnswer::No));
  return abort;
}

bool LoggedDialogs::InputBox(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = shown_.InputBox(caption, prompt, value);
  // The prompt, not the caption, is logged, together with the value as the box left it.
  log_.Line(BoxLogLine(ui::BoxKind::InputBox, prompt, ok ? ui::BoxAnswer::Ok : ui::BoxAnswer::Cancel, &value));
  return ok;
}

void LoggedDialogs::ShowException(const std::string& text) {
  shown_.ShowException(text);
  log_.Line(BoxLogLine(ui::BoxKind::Exception, text, ui::BoxAnswer::Ok));
}

}  // namespace zub
