// How a run of the setup program ended. The main screen records it as the run
// goes; the silent mode and install.exe's exit code read it, so that neither
// depends on the wording of a box.
#pragma once

#include <string>

namespace zub {

enum class SetupResult {
  Installed,  // the install run completed
  Cancelled,  // the user stopped it: Cancel, Decline, Abort, the close box
  Failed,     // a failure stopped it
};

struct SetupOutcome {
  SetupResult Result = SetupResult::Cancelled;
  // What failed, for the log ("expansion failed: ..."); empty unless Failed.
  std::string Cause;
};

// The exit codes of install.exe, silent or not.
enum SetupExitCode { kExitInstalled = 0, kExitCancelled = 1, kExitFailed = 2 };

inline int ExitCodeOf(SetupResult result) {
  switch (result) {
    case SetupResult::Installed: return kExitInstalled;
    case SetupResult::Cancelled: return kExitCancelled;
    case SetupResult::Failed: break;
  }
  return kExitFailed;
}

inline const char* ResultName(SetupResult result) {
  switch (result) {
    case SetupResult::Installed: return "installed";
    case SetupResult::Cancelled: return "cancelled";
    case SetupResult::Failed: break;
  }
  return "failed";
}

}  // namespace zub
