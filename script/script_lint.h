// What `zub script` and `zub pack` tell an install maker about a script: every
// place where the setup program will read it differently from what it
// evidently means, with its line and what the setup program does instead.
// The checks read the script through the same reader and rules as the setup
// program (install_settings.h, install_rules.h), so they cannot disagree
// with it.
#pragma once

#include <set>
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

// Payload file names as the work folder holds them (flat), upper-cased.
using PayloadNames = std::set<std::string>;

// The findings for an install script's text, in line order. With payload
// set, what the script takes from the payload is checked too.
std::vector<ScriptFinding> LintInstallScript(const std::string& content, const PayloadNames* payload = nullptr);

// The findings for the text of an answers file (install.exe /SILENT /ANSWERS=file).
std::vector<ScriptFinding> LintAnswersFile(const std::string& content);

// "note", "warning" or "error".
const char* FindingLevelName(FindingLevel level);

// The name of known nearest to name when one is near enough to be a
// misspelling (letter case, blanks, "-" and "_" ignored); empty otherwise.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);

}  // namespace zub
