/*
 * TShortcuts holds a link's properties; its constructor takes the shell folders and lists the
 * Programs folder. CreateShortcuts reads the public properties as they stand. It builds one shell
 * link object, gives it a target, working directory and icon once, and saves that same object
 * under each file name the flags call for. RecordShortcuts writes uninstall records from the same
 * properties and folders.
 */
#include "win/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <utility>

#include "base/ansi_string.h"
#include "base/path.h"
#include "win/routines.h"

namespace zub {

TShortcuts::TShortcuts() : TShortcuts(SystemShellFolders()) {}

TShortcuts::TShortcuts(ShellFolders shell) : Shell(std::move(shell)) { FillFolderList(); }

void TShortcuts::FillFolderList() {
  // Cleared first, so a repeated call lists the folder afresh instead of adding to the list.
  FolderList.clear();
  if (Shell.Programs.empty()) return;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((IncludeTrailingBackslash(Shell.Programs) + "*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    const std::string name = data.cFileName;
    if (name.empty() || name[0] == '.' || Pos(".LNK", UpperCase(name)) != 0) continue;
    FolderList.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

namespace {

std::wstring Wide(const std::string& ansi) {
  // With length -1 the count includes the terminator: "abc" gives 4, and the resize drops the
  // terminator again. A failed count of 0 still leaves a one-character string, which the resize
  // empties.
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? n : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], n);
  wide.resize(wide.size() - 1);
  return wide;
}

// Releases the interface when the scope ends, also when CreateShortcuts throws after the object
// was made.
template <class T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

}  // namespace

void TShortcuts::CreateShortcuts() {
  Released<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link.p))))
    throw EShortcutError("Unable to create a shell link object");
  Released<IPersistFile> file;
  if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))))
    throw EShortcutError("Unable to create a shell link object");

  link.p->SetPath(RunProgram.c_str());
  link.p->SetWorkingDirectory(ExtractFilePath(RunProgram).c_str());
  link.p->SetIconLocation(IconFile.c_str(), 0);

  auto save = [&](const std::string& dir, bool isFolder) {
    if (isFolder) CreatePath(dir);  // leaves an existing directory alone
    // IPersistFile::Save takes a wide name, hence Wide; its result is not looked at. With Folder
    // "Tool" and ProgramName "Tool", the Programs link becomes "...\Programs\Tool\Tool.lnk".
    file.p->Save(Wide(dir + ProgramName + ".lnk").c_str(), FALSE);
  };
  const std::string desktop = IncludeTrailingBackslash(Shell.Desktop);
  const std::string startMenu = IncludeTrailingBackslash(Shell.StartMenu);
  const std::string programs = IncludeTrailingBackslash(Shell.Programs);
  if (FolderDesktop || FolderStartMenu) {
    if (FolderDesktop) {
      save(desktop + Folder + "\\", true);
      save(programs + Folder + "\\", true);
    }
    if (FolderStartMenu) save(startMenu + Folder + "\\", true);
  } else {
    save(programs + Folder + "\\", true);
  }
  if (Desktop) save(desktop, false);
  if (StartMenu) save(startMenu, false);
}

void RecordShortcuts(const TShortcuts& s, TUninstallFile& uninstall) {
  // "\Tool.*" covers the link whatever its extension. With Folder "Tool", ProgramName "Tool" and a
  // desktop "C:\D", recordFolder records the folder "C:\D\Tool" and the link "C:\D\Tool\Tool.*".
  const std::string link = "\\" + s.ProgramName + ".*";
  // Without a folder name the link goes straight into the shell folder, which
  // is not the install's to remove: only the link is recorded.
  const bool ownFolder = !s.Folder.empty();
  const std::string folder = ownFolder ? "\\" + s.Folder : std::string();
  auto recordFolder = [&](const std::string& shellFolder) {
    if (ownFolder) uninstall.Record("Folders", shellFolder + folder);
    uninstall.Record("UNINS", shellFolder + folder + link);
  };
  const std::string desktop = ExcludeTrailingBackslash(s.Shell.Desktop);
  const std::string startMenu = ExcludeTrailingBackslash(s.Shell.StartMenu);
  if (s.FolderDesktop) recordFolder(desktop);
  if (s.Desktop) uninstall.Record("UNINS", desktop + link);
  if (s.StartMenu) uninstall.Record("UNINS", startMenu + link);
  if (s.FolderStartMenu) recordFolder(startMenu);
  recordFolder(ExcludeTrailingBackslash(s.Shell.Programs));
}

}  // namespace zub
