// The folders where the user sees links (desktop, Start Menu, its Programs
// folder) and where programs are installed, as the shell of this system
// names them. The folders below the Windows directory ("Desktop",
// "Start Menu") are only the last resort: since Windows NT the shell looks
// elsewhere.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zub {

// Where links go. Full paths without a trailing "\" (a drive root keeps it).
struct ShellFolders {
  std::string Desktop;
  std::string StartMenu;
  std::string Programs;  // the Start Menu's Programs folder, which holds the program folders

  bool operator==(const ShellFolders& o) const {
    return Desktop == o.Desktop && StartMenu == o.StartMenu && Programs == o.Programs;
  }
};

// What the system answers about its folders. A function left empty stands
// for a system that lacks it; one that gives nothing has no such folder.
// Folders are CSIDL numbers.
struct ShellAnswers {
  std::function<std::optional<std::string>(int folder)> FolderPath;         // SHGetFolderPathA
  std::function<std::optional<std::string>(int folder)> SpecialFolderPath;  // SHGetSpecialFolderPathA
  std::function<std::optional<std::string>()> ProgramFilesDirValue;        // ProgramFilesDir in the registry
  bool Administrator = false;  // the process runs with administrator rights
  std::string WindowsDir;      // the Windows directory, no trailing "\"
};

// With administrator rights, on a system that has all three all-users
// folders, the all-users desktop, Start Menu and Programs folder (the install
// is per machine); otherwise the user's, each one asked of SHGetFolderPathA,
// then SHGetSpecialFolderPathA, and finally the Windows directory's
// "Desktop", "Start Menu" and "Start Menu\Programs".
ShellFolders ChooseShellFolders(const ShellAnswers& shell);

// The Program Files folder: the shell's (which for a 32-bit program on 64-bit
// Windows is "Program Files (x86)", and localised where the system is), else
// ProgramFilesDir from the registry, else "Program Files" on the Windows drive.
std::string ChooseProgramFilesFolder(const ShellAnswers& shell);

// This system's answers.
ShellAnswers SystemShellAnswers();

// ChooseShellFolders and ChooseProgramFilesFolder on this system's answers.
ShellFolders SystemShellFolders();
std::string ProgramFilesFolder();

}  // namespace zub
