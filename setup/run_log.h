// The /LOG file of a run, silent or not: one line for each box shown (with
// its answer), each status text, and each file, link, INI key and registry
// value written, then the exit code.
#pragma once

#include <cstdio>
#include <string>

#include "setup/setup_outcome.h"
#include "ui/dialogs.h"
#include "ui/headless_dialogs.h"

namespace zub {

class MainScreen;

// One line per event, appended. Without a file it writes nothing.
class RunLog {
 public:
  RunLog() = default;
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  // Opens path for appending; false when it cannot be opened.
  bool Open(const std::string& path);
  // Line breaks inside text (message boxes use CR) become " | ".
  void Line(const std::string& text);

 private:
  std::FILE* file_ = nullptr;
};

// The line for a box and its answer; value: what an input box returned.
std::string BoxLogLine(ui::BoxKind kind, const std::string& text, ui::BoxAnswer answer,
                       const std::string* value = nullptr);

// Logs how the run ended and returns its exit code.
int LogExit(RunLog& log, SetupResult result);

// Puts the log into the run that the main screen drives: failures, the
// wizard's turn, what the install run does and what it left in uninstall.cfg.
// Call once the windows exist.
void LogRun(MainScreen& mainScreen, RunLog& log);

// The boxes of a run with windows: shown by other dialogs, each logged with
// the answer the person gave.
class LoggedDialogs : public ui::Dialogs {
 public:
  LoggedDialogs(ui::Dialogs& shown, RunLog& log) : shown_(shown), log_(log) {}
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool ErrorOkCancel(const std::string& text) override;
  bool WarningNoAbort(const std::string& text) override;
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override;
  void ShowException(const std::string& text) override;

 private:
  ui::Dialogs& shown_;
  RunLog& log_;
};

}  // namespace zub
