// Shell links (".lnk" files) for one program on the desktop, in the Start Menu
// and in a program folder, written through the shell link object into the
// folders the shell names (shell_folders.h). The component object library
// must be initialised on the calling thread.
#pragma once

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "win/profile_writer.h"
#include "win/shell_folders.h"

namespace zub {

// The shell link object could not be created or did not give its interfaces.
ZUB_DECLARE_EXCEPTION(EShortcutError, Exception);

class TShortcuts {
 public:
  // Asks the shell for its folders and fills FolderList from them.
  TShortcuts();
  // The same for the given folders.
  explicit TShortcuts(ShellFolders shell);

  std::string RunProgram;  // full path of the program that the link starts
  std::string Folder;      // name of the program folder
  std::string ProgramName;  // name of the link: ProgramName + ".lnk"
  bool Desktop = false;      // also a link directly on the desktop
  bool StartMenu = false;    // also a link directly in the Start Menu
  bool FolderDesktop = false;    // program folder on the desktop (and under Programs)
  bool FolderStartMenu = false;  // program folder in the Start Menu itself
  std::vector<std::string> FolderList;  // names found in the Start Menu's Programs folder
  std::string IconFile;  // file whose first icon the link shows

  // The desktop, the Start Menu and its Programs folder that the links go into.
  ShellFolders Shell;

  // Lists the entries of the Programs folder: folders and plain files, without
  // hidden or system entries, names beginning with "." or containing ".lnk".
  void FillFolderList();

  // Writes the link into every place the properties name: the program folder
  // (desktop and Programs, Start Menu, or Programs alone), then the desktop and
  // the Start Menu. Program folders are created as needed; a link that cannot be
  // saved is simply missing. Raises EShortcutError when there is no shell link object.
  void CreateShortcuts();
};

// Records the folders ("Folders") and links ("UNINS", name + ".*" for any
// extension) that CreateShortcuts will write for s, in the order the uninstall
// information lists them. The Programs folder and its link are always recorded;
// an empty Folder records the links alone, never a shell folder itself.
// Raises EIniFileError when the file refuses a record.
void RecordShortcuts(const TShortcuts& s, TUninstallFile& uninstall);

}  // namespace zub
