// The program itself, without the process around it: creates the four windows
// in order and runs the message loop until the main screen has closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setup/setup_outcome.h"

namespace zub {

class MainScreen;

// The application title: the caption of plain message boxes.
extern const char* const kApplicationTitle;

// args: the command-line arguments after the program name. configure runs
// after the windows exist and before the loop (tests put their seams in).
// The backend must already be set on the application. Returns how the run
// ended.
SetupOutcome RunSetupProgram(const std::vector<std::string>& args,
                             const std::function<void(MainScreen&)>& configure = nullptr);

}  // namespace zub
