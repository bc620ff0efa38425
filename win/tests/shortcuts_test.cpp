/*
 * Tests TShortcuts and RecordShortcuts against real shell link files written into temporary
 * folders. ShortcutsTest gives each test three shell folders of its own and a program folder
 * holding demo.exe and demo.ico; Configured fills a TShortcuts that points at them. ReadLink reads
 * each link back through the COM shell link object, and CollectLinks gathers links from disk, so
 * the checks look at what was written rather than at what TShortcuts reports. SetUp initialises
 * COM for the test thread and TearDown releases it, and ReadLink needs it.
 */
#include "win/shortcuts.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <set>

#include "base/ansi_string.h"
#include "testing/temp_dir.h"
#include "win/routines.h"

namespace zub {
namespace {

using testing::TempDir;
using testing::WriteFile;

// IconIndex starts at -1 and is set only after a successful load, so a link that could not be read
// never passes the check for index 0.
struct LinkInfo {
  std::string Target, WorkingDirectory, IconFile, Arguments;
  int IconIndex = -1;
};

// Reads a saved link back through the shell link object.
LinkInfo ReadLink(const std::string& path) {
  LinkInfo info;
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  // The in-process shell link server needs COM initialised on this thread, which SetUp does.
  EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                         reinterpret_cast<void**>(&link))));
  if (!link) return info;
  // The result is not checked; a null file is handled below as a load failure.
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  // Each char is widened as it is, which keeps ASCII paths like the temporary ones intact; Load
  // takes only a wide name.
  std::wstring wide(path.begin(), path.end());
  if (file && SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
    char buffer[MAX_PATH * 2] = {};
    if (SUCCEEDED(link->GetPath(buffer, sizeof buffer, nullptr, 0))) info.Target = buffer;
    // Cleared between getters, so a getter that succeeds without writing anything yields an empty
    // field rather than the previous one.
    buffer[0] = 0;
    if (SUCCEEDED(link->GetWorkingDirectory(buffer, sizeof buffer))) info.WorkingDirectory = buffer;
    buffer[0] = 0;
    if (SUCCEEDED(link->GetIconLocation(buffer, sizeof buffer, &info.IconIndex))) info.IconFile = buffer;
    buffer[0] = 0;
    if (SUCCEEDED(link->GetArguments(buffer, sizeof buffer))) info.Arguments = buffer;
  } else {
    ADD_FAILURE() << "cannot load " << path;
  }
  if (file) file->Release();
  link->Release();
  return info;
}

// Every .lnk below dir, as paths relative to it.
void CollectLinks(const std::string& dir, const std::string& relative, std::set<std::string>& links) {
  // Subdirectories recurse with the relative prefix extended by their name and a backslash, giving
  // entries such as "Programs\Demo Suite\Demo Tool.lnk".
  for (const FindEntry& e : NativeFileSys().Enumerate(dir + "\\*.*")) {
    if (e.Attributes & faDirectory) {
      CollectLinks(dir + "\\" + e.Name, relative + e.Name + "\\", links);
    } else if (EndsText(".lnk", e.Name)) {
      links.insert(relative + e.Name);
    }
  }
}

// Shell folders below base, each apart from the others (Programs not inside
// the Start Menu): each link must go to the folder named for its place.
ShellFolders FoldersIn(const std::string& base) {
  return {base + "\\Desktop", base + "\\Menu", base + "\\Programs"};
}

class ShortcutsTest : public ::testing::Test {
 protected:
  // The files only need to exist as link targets and icon, so their contents are placeholders like
  // "MZ".
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // Shell folders of our own.
    CreatePath(shell.Path() + "\\Desktop");
    CreatePath(shell.Path() + "\\Menu");
    CreatePath(shell.Path() + "\\Programs");
    CreatePath(program.Path() + "\\Demo Tool");
    WriteFile(program / "Demo Tool\\demo.exe", "MZ");
    WriteFile(program / "Demo Tool\\demo.ico", "icon");
  }
  void TearDown() override { CoUninitialize(); }

  // Folder "Demo Suite" is the group the links go into; ProgramName gives the link's file name.
  TShortcuts Configured() {
    TShortcuts s(FoldersIn(shell.Path()));
    s.RunProgram = program / "Demo Tool\\demo.exe";
    s.IconFile = program / "Demo Tool\\demo.ico";
    s.ProgramName = "Demo Tool";
    s.Folder = "Demo Suite";
    return s;
  }

  TempDir shell;
  TempDir program;
};

TEST_F(ShortcutsTest, EveryCombinationOfFolderOptionsAndLinkFlags) {
  // Bits of combination: 1 FolderDesktop, 2 FolderStartMenu, 4 Desktop, 8 StartMenu, so 16 values
  // cover every mix. Each gets a fresh base, so links from one pass never count for the next. For
  // example, 5 expects Desktop\Demo Suite, Programs\Demo Suite and Desktop\Demo Tool.lnk.
  for (int combination = 0; combination < 16; ++combination) {
    SCOPED_TRACE("combination " + std::to_string(combination));
    TempDir base;
    CreatePath(base.Path() + "\\Desktop");
    CreatePath(base.Path() + "\\Menu");
    CreatePath(base.Path() + "\\Programs");
    TShortcuts s = Configured();
    s.Shell = FoldersIn(base.Path());
    s.FolderDesktop = combination & 1;
    s.FolderStartMenu = combination & 2;
    s.Desktop = combination & 4;
    s.StartMenu = combination & 8;

    s.CreateShortcuts();

    std::set<std::string> expected;
    // A group on the desktop also puts one into Programs. A Start Menu group alone does not, and
    // with neither group option the group goes into Programs.
    if (s.FolderDesktop) {
      expected.insert("Desktop\\Demo Suite\\Demo Tool.lnk");
      expected.insert("Programs\\Demo Suite\\Demo Tool.lnk");
    }
    if (s.FolderStartMenu) expected.insert("Menu\\Demo Suite\\Demo Tool.lnk");
    if (!s.FolderDesktop && !s.FolderStartMenu) expected.insert("Programs\\Demo Suite\\Demo Tool.lnk");
    if (s.Desktop) expected.insert("Desktop\\Demo Tool.lnk");
    if (s.StartMenu) expected.insert("Menu\\Demo Tool.lnk");
    std::set<std::string> links;
    CollectLinks(base.Path(), "", links);
    // Exact set equality: any extra link fails as well as a missing one.
    EXPECT_EQ(links, expected);

    for (const std::string& link : links) {
      SCOPED_TRACE(link);
      LinkInfo info = ReadLink(base / link);
      EXPECT_TRUE(SameText(info.Target, s.RunProgram)) << info.Target;
      // The working directory is the target's folder with a trailing backslash; SameText ignores
      // differences of case.
      EXPECT_TRUE(SameText(info.WorkingDirectory, program / "Demo Tool\\")) << info.WorkingDirectory;
      EXPECT_TRUE(SameText(info.IconFile, s.IconFile)) << info.IconFile;
      EXPECT_EQ(info.IconIndex, 0);
      EXPECT_EQ(info.Arguments, "");
    }
  }
}

// A group folder that already exists, along with a file of its own, must be neither removed nor
// emptied.
TEST_F(ShortcutsTest, ExistingProgramFolderIsUsedAsItIs) {
  CreatePath(shell / "Programs\\Demo Suite");
  WriteFile(shell / "Programs\\Demo Suite\\other.txt", "keep");
  TShortcuts s = Configured();
  s.CreateShortcuts();
  EXPECT_TRUE(NativeFileSys().FileExists(shell / "Programs\\Demo Suite\\Demo Tool.lnk"));
  EXPECT_TRUE(NativeFileSys().FileExists(shell / "Programs\\Demo Suite\\other.txt"));
}

// Only Menu exists below base. The desktop link is skipped and no Desktop folder is made, yet the
// Programs group is created along with its missing Programs parent.
TEST_F(ShortcutsTest, MissingDesktopLosesOnlyTheDesktopLink) {
  TempDir base;
  CreatePath(base / "Menu");
  TShortcuts s = Configured();
  s.Shell = FoldersIn(base.Path());
  s.Desktop = true;
  s.StartMenu = true;
  s.CreateShortcuts();
  std::set<std::string> links;
  CollectLinks(base.Path(), "", links);
  EXPECT_EQ(links, (std::set<std::string>{"Menu\\Demo Tool.lnk", "Programs\\Demo Suite\\Demo Tool.lnk"}));
  EXPECT_FALSE(NativeFileSys().DirectoryExists(base / "Desktop"));
}

// FillFolderList replaces the old list ("stale" is gone). It keeps subfolders and plain files, but
// no links in either case, no hidden or system entries, and neither old.lnk.bak nor .profile. The
// list is sorted because its order is not fixed.
TEST_F(ShortcutsTest, FolderListHoldsFoldersAndPlainFilesButNoLinks) {
  const std::string programs = shell / "Programs";
  CreatePath(programs + "\\Games");
  CreatePath(programs + "\\Accessories");
  WriteFile(programs + "\\readme.txt", "x");
  WriteFile(programs + "\\App.lnk", "x");
  WriteFile(programs + "\\Other.LNK", "x");
  WriteFile(programs + "\\old.lnk.bak", "x");
  WriteFile(programs + "\\.profile", "x");
  CreatePath(programs + "\\Hidden Folder");
  NativeFileSys().SetAttributes(programs + "\\Hidden Folder", faDirectory | faHidden);
  WriteFile(programs + "\\system.dat", "x");
  NativeFileSys().SetAttributes(programs + "\\system.dat", faSysFile);

  TShortcuts s(FoldersIn(shell.Path()));
  s.FolderList = {"stale"};
  s.FillFolderList();
  std::vector<std::string> list = s.FolderList;
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"Accessories", "Games", "readme.txt"}));
}

// With a null key name, GetPrivateProfileStringA fills the buffer with every key of the section,
// each NUL-terminated, and n excludes the final NUL. For keys "a" and "bc", n is 5 and the keys
// start at 0 and 2.
std::vector<std::string> IniKeys(const std::string& file, const std::string& section) {
  char buffer[8192];
  DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer, sizeof buffer, file.c_str());
  std::vector<std::string> keys;
  for (DWORD i = 0; i < n; i += static_cast<DWORD>(keys.back().size()) + 1) keys.push_back(buffer + i);
  return keys;
}

// The third case fixes the order: folders desktop, Start Menu, Programs; links desktop group,
// desktop, Start Menu, Start Menu group, Programs group. Each link is recorded as the pattern
// "N.*".
TEST(RecordShortcuts, RecordsInOrderForTheOptions) {
  struct Case {
    bool folderDesktop, folderStartMenu, desktop, startMenu;
    std::vector<std::string> folders, links;
    const char* folder = "F";
  } cases[] = {
      {false, false, false, false, {"P\\F"}, {"P\\F\\N.*"}},
      {false, true, false, false, {"S\\F", "P\\F"}, {"S\\F\\N.*", "P\\F\\N.*"}},
      {true, true, true, true,
       {"D\\F", "S\\F", "P\\F"},
       {"D\\F\\N.*", "D\\N.*", "S\\N.*", "S\\F\\N.*", "P\\F\\N.*"}},
      {false, false, true, false, {"P\\F"}, {"D\\N.*", "P\\F\\N.*"}},
      // No folder name: the links go straight into the shell folders, which are never recorded.
      {true, true, true, false, {}, {"D\\N.*", "S\\N.*", "P\\N.*"}, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Each case writes a fresh file in its own TempDir, so keys from earlier cases never show up.
    TUninstallFile uninstall(dir / "uninstall.cfg");
    TShortcuts s(ShellFolders{"D", "S", "P"});
    s.Folder = c.folder;
    s.ProgramName = "N";
    s.FolderDesktop = c.folderDesktop;
    s.FolderStartMenu = c.folderStartMenu;
    s.Desktop = c.desktop;
    s.StartMenu = c.startMenu;
    RecordShortcuts(s, uninstall);
    RecordShortcuts(s, uninstall);  // a second item of the same name adds nothing
    EXPECT_EQ(IniKeys(uninstall.FileName(), "Folders"), c.folders);
    EXPECT_EQ(IniKeys(uninstall.FileName(), "UNINS"), c.links);
  }
}

// The default constructor must take exactly the folders SystemShellFolders chooses.
TEST_F(ShortcutsTest, ConstructorAsksTheShell) {
  TShortcuts s;
  EXPECT_EQ(s.Shell, SystemShellFolders());
}

}  // namespace
}  // namespace zub
