// Shell links (".lnk" files) for one program on the desktop, in the Start Menu
// and in a program folder, written through the shell link object. The shell
// folders are fixed paths below the Windows directory: "\Desktop\",
// "\Start Menu\" and "\Start Menu\Programs\". The component object library must
// be initialised on the calling thread.
#pragma once

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "win/profile_writer.h"

namespace zub {

// The shell link object could not be created or did not give its interfaces.
ZUB_DECLARE_EXCEPTION(EShortcutError, Exception);

class TShortcuts {
 public:
  // Reads the Windows directory and fills FolderList from it.
  TShortcuts();

  std::string RunProgram;  // full path of the program that the link starts
  std::string Folder;      // name of the program folder
  std::string ProgramName;  // name of the link: ProgramName + ".lnk"
  bool Desktop = false;      // also a link directly on the desktop
  bool StartMenu = false;    // also a link directly in the Start Menu
  bool FolderDesktop = false;    // program folder on the desktop (and under Programs)
  bool FolderStartMenu = false;  // program folder in the Start Menu itself
  std::vector<std::string> FolderList;  // names found in the Start Menu's Programs folder
  std::string IconFile;  // file whose first icon the link shows

  // Where the shell folders are looked for: the Windows directory unless a
  // caller (a test) points the component elsewhere.
  std::string WindowsDir;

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
// information lists them. The Programs folder and its link are always recorded.
// Raises EIniFileError when the file refuses a record.
void RecordShortcuts(const TShortcuts& s, TUninstallFile& uninstall);

}  // namespace zub
