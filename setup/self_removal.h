// Removing the uninstaller's own file. A running program cannot delete the
// file it runs from, so the uninstaller copies itself into the temporary
// folder and starts the copy with /CLEANUP=its process id, its own path and
// the folders that can go once that file is gone. The copy waits for the
// original to end, removes them, and marks itself for deletion at the next
// restart: by then nothing of the uninstall is left in the temporary folder.
#pragma once

#include <string>
#include <vector>

namespace zub {

// Starts the copy. When that is not possible, the uninstaller and the folders
// are marked for deletion at the next restart instead; false then, with why
// in reason.
bool StartSelfRemoval(const std::string& uninstaller, const std::vector<std::string>& folders, std::string& reason);

// The copy's work. It acts only when it runs from the temporary folder and
// paths[0] is a file with its own bytes (an uninstaller it was copied from);
// it never shows anything. Returns the exit code: 0 done, 1 nothing done.
int RunSelfRemoval(unsigned long processId, const std::vector<std::string>& paths);

}  // namespace zub
