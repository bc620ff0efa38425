// The silent mode: install.exe /SILENT [/ANSWERS=file] [/LOG=file] [SourceDir]
// runs the whole program on the headless backend. Nothing is drawn and no box
// waits for a person: the wizard is driven from an answers file and every box
// is answered by a fixed rule. The exit code tells the outcome.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "script/answers_file.h"
#include "script/profile_source.h"
#include "setup/run_log.h"
#include "setup/setup_outcome.h"
#include "ui/headless_dialogs.h"

namespace zub {

class MainScreen;

// An argument that starts with "/" but names no option we know.
ZUB_DECLARE_EXCEPTION(EUnknownOption, Exception);

struct SetupCommandLine {
  // /?, /HELP or --help: show the usage and do nothing else.
  bool Help = false;
  bool Silent = false;
  bool HasAnswers = false;
  std::string AnswersFile;
  bool HasLog = false;
  std::string LogFile;
  // Everything that is not an option, in order; the first is the source
  // directory the program changes to.
  std::vector<std::string> ProgramArgs;
};

// Options are matched without regard to case. Throws EUnknownOption naming
// the argument; a request for the usage wins over every other argument.
SetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& args);

// The rule by which a silent run answers boxes: nobody is there to insert a
// disk or to type a directory, and the overwrite question is answered from
// the answers file. It decides nothing about the outcome.
class SilentAnswerSource : public ui::AnswerSource {
 public:
  SilentAnswerSource(const SilentAnswers& answers, RunLog& log) : answers_(answers), log_(log) {}
  ui::BoxAnswer Answer(const ui::BoxRecord& box, std::string& value) override;
  // The next confirmation box asks whether a file is replaced.
  void ExpectOverwriteQuestion() { overwriteQuestion_ = true; }

 private:
  const SilentAnswers& answers_;
  RunLog& log_;
  bool overwriteQuestion_ = false;
};

// Runs the program silently and returns the exit code of its outcome. The
// caller has initialised COM. configure runs once the windows exist, before
// the silent mode puts its hooks in (tests move the Windows directory and
// count restarts there).
int RunSilentSetup(const SetupCommandLine& commandLine,
                   const std::function<void(MainScreen&)>& configure = nullptr);

// The text for a refused option, also shown by the interactive program.
std::string UnknownOptionMessage(const std::string& option);

// What install.exe /? shows: the options and where the rest is told.
std::string SetupUsage();

}  // namespace zub
