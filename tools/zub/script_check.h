// What the install maker is told about a script: its directory table as the
// install run would resolve it, and the problems that stop a pack or that the
// setup program would silently pass over.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "script/install_rules.h"

namespace zub {

struct ScriptFindings {
  std::vector<std::string> Problems;  // stop a pack
  std::vector<std::string> Warnings;  // reported only
};

// Payload file names as the work folder holds them (flat), upper-cased.
using PayloadNames = std::set<std::string>;

// Checks the script; with payload set it also checks what the script takes
// from the payload. Without a payload the payload checks are skipped and the
// rest are warnings of the same texts.
ScriptFindings CheckScript(const InstallSettings& s, const PayloadNames* payload);

}  // namespace zub
