// What `zub script` and `zub pack` tell an install maker about a script: every
// place where the setup program will read it differently from what it
// evidently means, with its line and what the setup program does instead.
// The checks read the script through the same reader and rules as the setup
// program (install_settings.h, install_rules.h), so they cannot disagree
// with it.
#pragma once

#include <string>
#include <vector>

namespace zub {

enum class FindingLevel {
  Note,     // read as meant, but worth knowing
  Warning,  // the setup program does something other than the text seems to say
  Error,    // the installation cannot do what the script asks
};

struct ScriptFinding {
  int Line = 0;  // counting from 1; 0 for the file as a whole
  FindingLevel Level = FindingLevel::Warning;
  std::string Text;
};

// The payload's file names as the work folder holds them (flat): whether a
// name is among them, letter case ignored.
class PayloadNames {
 public:
  virtual ~PayloadNames() = default;
  virtual bool Holds(const std::string& name) const = 0;
};

// The findings of one file: every one is counted, and the first kListed of
// them in line order are kept with their texts, so that no file can make the
// list grow without bound.
struct ScriptFindings {
  static constexpr size_t kListed = 1000;
  std::vector<ScriptFinding> Listed;  // in line order
  size_t Errors = 0, Warnings = 0, Notes = 0;
  size_t Count() const { return Errors + Warnings + Notes; }
  bool empty() const { return Count() == 0; }
  std::string Summary() const;  // "1 error, 2 warnings, 0 notes"
};

// The findings for an install script's text. With payload set, what the
// script takes from the payload is checked too.
ScriptFindings LintInstallScript(const std::string& content, const PayloadNames* payload = nullptr);

// The findings for the text of an answers file (install.exe /SILENT /ANSWERS=file).
ScriptFindings LintAnswersFile(const std::string& content);

// "note", "warning" or "error".
const char* FindingLevelName(FindingLevel level);

// The name of known nearest to name when one is near enough to be a
// misspelling (letter case, blanks, "-" and "_" ignored); empty otherwise.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);

}  // namespace zub
