// The install run: everything that happens after Install is pressed on the
// wizard's ready page. It works on plain values so that the wizard, the silent
// mode and the tests can all drive it:
//
//   WizardChoices choices = ...;               // what the wizard pages gathered
//   InstallPaths paths;                         // RootDir, WindowsDir, ..., SourceDir, WorkDir, Shell
//   InstallView view;                           // the install page's labels and bar
//   InstallOutcome outcome = RunInstall(settings, choices, paths, title, view, dialogs, app);
//
// The component object library must be initialised on the calling thread
// (the shell links are written through the shell link object).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "script/install_rules.h"
#include "script/install_settings.h"
#include "win/environment_path.h"
#include "win/shell_folders.h"

namespace zub {

// One line of the wizard's desktop or Start-menu check list.
struct CheckedItem {
  std::string Text;
  bool Checked = false;
};

// The user's choices from the wizard pages.
struct WizardChoices {
  std::string Destination;  // the install directory
  bool WorkStation = false;  // WorkStationList is installed in place of FileList
  std::string ProgramFolder;
  bool FolderStartMenu = false;  // the program folder goes in the Start Menu
  bool FolderDesktop = false;    // the program folder goes on the desktop
  // The shortcuts offered, with their ticks.
  std::vector<CheckedItem> DesktopShortcuts;
  std::vector<CheckedItem> StartMenuShortcuts;
  bool LaunchSelected = false;  // start the program after the install
  // False: nothing is started at the end, not even a setup program named as
  // the launch program (a silent run whose answers do not say launch).
  bool LaunchAllowed = true;
};

// The places of one run: those the script's rules resolve against (the
// root of the Windows drive, the Windows and Program Files folders), and where
// the payload comes from and the links and PATH entries go.
struct InstallPaths : InstallPlaces {
  std::string SourceDir;   // where install.exe, install.cfg and the segments came from (ends in "\")
  std::string WorkDir;     // the work folder holding the expanded payload (no trailing "\")
  ShellFolders Shell;      // the desktop, Start Menu and Programs folder the links go into
  PathEnvironment Environment;  // where the AUTOEXEC.BAT block's PATH lines take effect (none: nowhere else)
};

// What the install page shows. Every member may be left empty.
struct InstallView {
  // Hide the button strip, make the wizard 120 pixels high and put its top at
  // the main screen's height - 120 - 30.
  std::function<void()> ShowStrip;
  std::function<void(const std::string&)> SetStatus;  // what is being done
  std::function<void(const std::string&)> SetDest;    // where it goes
  std::function<void(int)> SetProgressMax;
  std::function<void(int)> SetProgressPosition;
  // Closes the wizard; asked once the run has ended (not after a failure).
  std::function<void()> Close;
  // Shows the text of a failure that ended the run; the dialogs' plain
  // message box when empty.
  std::function<void(const std::string&)> ShowError;
  // Asks whether a file that exists is replaced (question is the box's
  // text); the dialogs' confirmation box when empty.
  std::function<bool(const std::string& question)> ConfirmOverwrite;
  // Starts the installed program (file name, working directory with its
  // trailing "\"); the shell's open with SW_SHOW when empty.
  std::function<void(const std::string& file, const std::string& directory)> Launch;
};

enum class InstallOutcome {
  Installed,  // every phase ran; the wizard was asked to close
  Cancelled,  // the run did not start (no install directory); the wizard was asked to close
  Failed,     // a failure ended the run; its text was shown, the wizard stays open
};

// The box shown when [Directories] names no "<INSTALLDIR>".
extern const char* const kNoInstallDirMessage;

// The line that follows "Stream write error" when the setup program's own copy
// finds the destination disk full: says so and names the file.
std::string DiskFullLine(const std::string& file);

// Runs the installation. settings.LaunchProgram is rewritten to the full path
// of the program and settings.RegIniList to its resolved items. title is the
// product title (the main screen's header caption). Nothing is rolled back
// after a failure: what was done stays, and uninstall.cfg holds the records
// written so far.
InstallOutcome RunInstall(InstallSettings& settings, const WizardChoices& choices, const InstallPaths& paths,
                          const std::string& title, const InstallView& view, Dialogs& dialogs, Application& app);

// True when the upper-cased name occurs in the upper-cased text of an item of
// list other than the one at index. An empty name gives false.
bool IsUsedElsewhere(const std::string& name, size_t index, const std::vector<std::string>& list);

}  // namespace zub
