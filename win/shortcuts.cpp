#include "win/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/ansi_string.h"
#include "base/path.h"
#include "win/routines.h"

namespace zub {

TShortcuts::TShortcuts() : WindowsDir(GetWindowsDir()) { FillFolderList(); }

void TShortcuts::FillFolderList() {
  FolderList.clear();
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((WindowsDir + "\\Start Menu\\Programs\\*.*").c_str(), &data);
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
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? n : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], n);
  wide.resize(wide.size() - 1);
  return wide;
}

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
    file.p->Save(Wide(dir + ProgramName + ".lnk").c_str(), FALSE);
  };
  const std::string w = WindowsDir;
  if (FolderDesktop || FolderStartMenu) {
    if (FolderDesktop) {
      save(w + "\\Desktop\\" + Folder + "\\", true);
      save(w + "\\Start Menu\\Programs\\" + Folder + "\\", true);
    }
    if (FolderStartMenu) save(w + "\\Start Menu\\" + Folder + "\\", true);
  } else {
    save(w + "\\Start Menu\\Programs\\" + Folder + "\\", true);
  }
  if (Desktop) save(w + "\\Desktop\\", false);
  if (StartMenu) save(w + "\\Start Menu\\", false);
}

void RecordShortcuts(const TShortcuts& s, TUninstallFile& uninstall) {
  const std::string w = s.WindowsDir;
  const std::string link = "\\" + s.ProgramName + ".*";
  if (s.FolderDesktop) {
    uninstall.Record("Folders", w + "\\Desktop\\" + s.Folder);
    uninstall.Record("UNINS", w + "\\Desktop\\" + s.Folder + link);
  }
  if (s.Desktop) uninstall.Record("UNINS", w + "\\Desktop" + link);
  if (s.StartMenu) uninstall.Record("UNINS", w + "\\Start Menu" + link);
  if (s.FolderStartMenu) {
    uninstall.Record("Folders", w + "\\Start Menu\\" + s.Folder);
    uninstall.Record("UNINS", w + "\\Start Menu\\" + s.Folder + link);
  }
  uninstall.Record("Folders", w + "\\Start Menu\\Programs\\" + s.Folder);
  uninstall.Record("UNINS", w + "\\Start Menu\\Programs\\" + s.Folder + link);
}

}  // namespace zub
