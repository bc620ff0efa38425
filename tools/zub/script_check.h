// What the install maker is told about a script: its directory table as the
// install run would resolve it, and the problems that stop a pack or that the
// setup program would silently pass over.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "script/install_settings.h"

namespace zub {

struct ResolvedDirectory {
  std::string Macro;  // upper-cased, as the install run keeps it
  std::string Path;
};

struct RunPlaces {
  std::string RootDir = "C:\\";          // ends with a backslash
  std::string WindowsDir = "C:\\WINDOWS"; // no trailing backslash
  std::string Destination;               // the install directory the user chose
};

// The destination the wizard proposes: RootDir + ["Program Files\"] + InstallDir.
std::string ProposedDestination(const InstallSettings& s, const RunPlaces& places);

// The directory table of the run, in list order.
std::vector<ResolvedDirectory> ResolveDirectories(const InstallSettings& s, const RunPlaces& places);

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
