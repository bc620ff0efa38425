// Pieces shared by the commands of the zub tool.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "script/script_lint.h"

namespace zub {

// Exit status: 0 success, 1 bad or damaged data, 2 wrong usage.
constexpr int kExitOk = 0;
constexpr int kExitBadData = 1;
constexpr int kExitUsage = 2;

// Wrong usage: reported with a hint to --help and exit status 2.
ZUB_DECLARE_EXCEPTION(EUsage, Exception);

// A progress line on stderr, only when stderr is a terminal and not --quiet.
class Progress {
 public:
  explicit Progress(bool quiet);
  ~Progress();
  void Show(const std::string& text);  // throttled
  void Clear();

 private:
  bool on_;
  bool shown_ = false;
  int64_t last_ = 0;
};

// A name or text from a distribution (ANSI bytes) as the terminal shows it:
// UTF-8, with control characters written as \xNN, so that no name can move
// the cursor, clear the screen or pose as another line.
std::string Printable(const std::string& ansi);
// A host name or path (UTF-8 bytes as the system gives them) with control
// bytes written as \xNN in the same way.
std::string PrintableHost(const std::string& host);

// A path given on the command line (a host path, relative to the current
// directory or absolute) as an absolute core path. A backslash in it would be
// taken for a separator and a leading "C:" for a drive, so both are refused
// (what names the path in messages).
std::string ArgumentPath(const std::string& hostPath, const std::string& what);

// The system's reason for the last failure of the file-system seam.
std::string LastSystemError();

// Warnings or problems gathered during a walk: all are counted, the first
// kKept are kept, so that no input can make the list grow without bound.
class MessageList {
 public:
  static constexpr size_t kKept = 1000;
  void push_back(std::string message) {
    if (kept_.size() < kKept) kept_.push_back(std::move(message));
    ++count_;
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::vector<std::string>::const_iterator begin() const { return kept_.begin(); }
  std::vector<std::string>::const_iterator end() const { return kept_.end(); }
  // Prints the kept messages to stderr, each after prefix, then how many more there were.
  void Print(const char* prefix, const char* kind) const;

 private:
  std::vector<std::string> kept_;
  size_t count_ = 0;
};

// The command's arguments after its name; options may stand anywhere.
struct Args {
  std::vector<std::string> Positional;
  std::vector<std::pair<std::string, std::string>> Options;  // name (with dashes), value
  bool Has(const std::string& name) const;
  std::string Value(const std::string& name, const std::string& fallback = "") const;
};
// valueOptions take a value (next argument or after "="); flagOptions take none.
Args ParseArgs(const std::vector<std::string>& argv, const std::vector<std::string>& valueOptions,
               const std::vector<std::string>& flagOptions);

// The commands, each in a file of its own; argv holds what follows the command's name.
int RunPack(const std::vector<std::string>& argv);
int RunList(const std::vector<std::string>& argv);
int RunTest(const std::vector<std::string>& argv);
int RunExtract(const std::vector<std::string>& argv);
int RunScript(const std::vector<std::string>& argv);

// Where the install script is described, for messages that send a reader there.
extern const char* const kScriptReference;

// Prints script findings as FILE:LINE: LEVEL: TEXT, one a line, then how
// many more there were.
void PrintFindings(std::FILE* out, const std::string& file, const ScriptFindings& findings);

// The text of the install script or answers file at core (a core path), named
// shownName in messages. One over the size a script may have is refused.
std::string ReadScriptText(const std::string& core, const std::string& shownName);

}  // namespace zub
