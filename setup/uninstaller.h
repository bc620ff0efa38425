// The uninstaller program, without the process around it: reads the
// uninstall.cfg beside itself, refuses records that are missing or belong to
// another product, asks, removes with its progress window and says what it
// could not remove. The caller has set the window backend (real windows, or
// none for /SILENT).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script/uninstall_command_line.h"
#include "setup/run_log.h"
#include "setup/uninstall_run.h"

namespace zub {

enum UninstallExitCode { kUninstallRemoved = 0, kUninstallRefused = 1, kUninstallFailures = 2 };

// The application title: the caption of the uninstaller's message boxes.
extern const char* const kUninstallerTitle;

struct UninstallerSeams {
  // The uninstaller's own path, long form; uninstall.cfg is looked for beside it.
  std::string Uninstaller;
  InUseRetries Retries;
  // Removes the uninstaller's file and then the folders (deepest first).
  std::function<void(const std::string& uninstaller, const std::vector<std::string>& folders)> RemoveSelf;
};

// Runs the uninstall and returns the exit code. The question, the refusals
// and the closing message are boxes of the application's dialogs; the log
// gets one line for each box, each item removed or kept, and the outcome.
int RunUninstaller(const UninstallCommandLine& commandLine, const UninstallerSeams& seams, RunLog& log);

// The refusals' texts.
std::string UnreadableRecordsMessage(const std::string& file, const std::string& given, const std::string& reason);
std::string NoTitleMessage(const std::string& file);
std::string TitleMismatchMessage(const std::string& file, const std::string& recorded, const std::string& given);
std::string RemoveQuestion(const std::string& title);

}  // namespace zub
