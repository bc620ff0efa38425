// The uninstaller's command line, as Windows hands it over: the program path
// (quoted or not), a blank, the product title (blanks inside, perhaps quoted),
// and options before or after the title:
//
//   "C:\Program Files\Demo\uninstaller.exe" Demo Tool 1.0
//   C:\Program Files\Demo\uninstaller.exe /SILENT "Demo Tool 1.0" /LOG=C:\un.log
//
// The temporary copy that removes the uninstaller itself gets
// /CLEANUP=process-id followed by the paths it is to remove.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"

namespace zub {

// An argument that begins with "/" but names no option of the uninstaller.
ZUB_DECLARE_EXCEPTION(EUninstallOption, Exception);

struct UninstallCommandLine {
  std::string Program;  // the program path as written, without quotes
  bool Silent = false;
  bool HasLog = false;
  std::string LogFile;
  // The title exactly as written between the options, a pair of quotes
  // around it taken off; empty when none was given (started by hand).
  std::string Title;
  bool Cleanup = false;
  unsigned long CleanupProcess = 0;
  std::vector<std::string> CleanupPaths;
};

// isFile answers whether a path names an existing file: an unquoted program
// path with blanks ends, as Windows decides, at the first blank before which
// the text (or the text and ".exe") names a file. Raises EUninstallOption
// naming an unknown option.
UninstallCommandLine ParseUninstallCommandLine(const std::string& commandLine,
                                               const std::function<bool(const std::string&)>& isFile);

// The text shown for an unknown option.
std::string UninstallOptionMessage(const std::string& option);

}  // namespace zub
