// The removal itself: takes back, step by step, what the plan drawn from an
// install's records names, then the Windows uninstall entry and uninstall.cfg.
// It works on plain values, so that the window, the silent mode and the tests
// can all drive it:
//
//   RemovalPlan plan = PlanRemoval(records, uninstaller, FileSys());
//   UninstallReport report = RunUninstall(plan, title, uninstaller, view, app);
//
// The uninstaller's own file is left to the caller (see self_removal.h): a
// running program cannot delete it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "script/uninstall_plan.h"

namespace zub {

// What the progress window shows. Every member may be left empty.
struct UninstallView {
  std::function<void(const std::string&)> SetStep;  // the step under way
  std::function<void(const std::string&)> SetItem;  // the item being removed
  std::function<void(int)> SetProgressMax;
  std::function<void(int)> SetProgressPosition;
};

// How long a file in use is waited for before it is marked for deletion at
// the next restart.
struct InUseRetries {
  int Tries = 10;
  int PauseMs = 300;
};

struct UninstallReport {
  // One line per item removed or kept, in order (the /LOG file).
  std::vector<std::string> Lines;
  // What could not be removed, each with why ("path: reason").
  std::vector<std::string> Failures;
  // What stays because it holds what the install did not put there.
  std::vector<std::string> Kept;
  // Whether the uninstaller's file is the install's to remove, and the
  // folders that can go once it is gone (deepest first).
  bool RemoveSelf = false;
  std::vector<std::string> FoldersAfterSelf;
};

// The step texts of the progress window.
extern const char* const kStepFiles;
extern const char* const kStepIni;
extern const char* const kStepRegistry;
extern const char* const kStepAutoexec;
extern const char* const kStepEnvironment;
extern const char* const kStepFolders;
extern const char* const kStepEntry;

// Removes what plan names, then the uninstall entry of title and the
// uninstall.cfg beside the uninstaller. Nothing stops the run: what cannot be
// removed is reported and the rest goes on.
UninstallReport RunUninstall(const RemovalPlan& plan, const std::string& title, const std::string& uninstaller,
                             const UninstallView& view, Application& app, const InUseRetries& retries = {});

// The closing message: that title was removed, and what could not be removed
// or was kept, and why.
std::string ClosingMessage(const std::string& title, const UninstallReport& report);

}  // namespace zub
