// The phases after the file copies: shell links and program folders, INI and
// registry entries, AUTOEXEC.BAT, the uninstall information, and a failure
// that ends the run half-way.
#include <ctime>
#include <set>

#include <shlobj.h>

#include "setup/tests/install_run_fixture.h"
#include "win/profile_writer.h"
#include "win/registry_writer.h"

namespace zub::testing {
namespace {

struct LinkInfo {
  std::string Target, WorkingDirectory, IconFile;
  // Stays -1 unless GetIconLocation succeeds.
  int IconIndex = -1;
};

// Loads the .lnk file through IPersistFile and reads its target, working directory and icon. If
// the object cannot be created or the file cannot be loaded, the test fails and the fields stay
// empty. The path is widened one byte per character, which suits the ASCII paths used here.
LinkInfo ReadLink(const std::string& path) {
  LinkInfo info;
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link)))) {
    ADD_FAILURE() << "no shell link object";
    return info;
  }
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  std::wstring wide(path.begin(), path.end());
  if (file && SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
    char buffer[MAX_PATH * 2] = {};
    if (SUCCEEDED(link->GetPath(buffer, sizeof buffer, nullptr, 0))) info.Target = buffer;
    buffer[0] = 0;
    if (SUCCEEDED(link->GetWorkingDirectory(buffer, sizeof buffer))) info.WorkingDirectory = buffer;
    buffer[0] = 0;
    if (SUCCEEDED(link->GetIconLocation(buffer, sizeof buffer, &info.IconIndex))) info.IconFile = buffer;
  } else {
    ADD_FAILURE() << "cannot load " << path;
  }
  if (file) file->Release();
  link->Release();
  return info;
}

// Walks dir recursively and collects every .lnk file by its path relative to the starting
// directory, with "\" between parts.
void CollectLinks(const std::string& dir, const std::string& relative, std::set<std::string>& links) {
  for (const FindEntry& e : NativeFileSys().Enumerate(dir + "\\*.*")) {
    if (e.Name == "." || e.Name == "..") continue;
    if (e.Attributes & faDirectory)
      CollectLinks(dir + "\\" + e.Name, relative + e.Name + "\\", links);
    else if (EndsText(".lnk", e.Name))
      links.insert(relative + e.Name);
  }
}

// The mask covers all 16 mixes of four bits. Bit 1 puts the group folder on the desktop and bit 2
// in the Start Menu. Bit 4 sets the item's desktop flag and bit 8 its Start Menu flag. The item
// reads name~target~desktop flag~start flag~icon~group.
TEST_F(InstallRunTest, ShortcutsForEveryFolderOptionAndLinkFlag) {
  for (int mask = 0; mask < 16; ++mask) {
    const bool folderDesktop = mask & 1, folderStart = mask & 2, desk = mask & 4, start = mask & 8;
    SCOPED_TRACE(mask);
    TempDir pc;
    paths.WindowsDir = pc / "Windows";
    // Apart from the Windows directory and from each other, as the shell keeps them today.
    paths.Shell = {pc / "Public\\Desktop", pc / "Menu", pc / "Programs"};
    CreatePath(paths.Shell.Desktop);
    CreatePath(paths.Shell.StartMenu);
    CreatePath(paths.Shell.Programs);
    choices.Destination = pc / "Demo";
    choices.FolderDesktop = folderDesktop;
    choices.FolderStartMenu = folderStart;
    // The group comes from the item's last field, "Demo Group", not from ProgramFolder.
    choices.ProgramFolder = "Ignored Folder";
    choices.DesktopShortcuts = {{"Demo", true}};
    choices.StartMenuShortcuts = {{"Demo", true}};
    settings = InstallSettings();
    settings.DirectoryList = {"<INSTALLDIR>~", "<SUB1>~bin"};
    // The icon's own macro is not resolved: it comes from the target's directory.
    settings.ShortcutList = {std::string("Demo~<sub1>demo.exe~") + (desk ? "X" : "") + "~" + (start ? "X" : "") +
                             "~<WINDOWS>demo.ico~Demo Group"};
    // No file is copied in this test, so the link target is created in advance.
    CreatePath(choices.Destination + "\\bin");
    WriteFile(choices.Destination + "\\bin\\demo.exe", "MZ");
    // These recorders would otherwise keep values from the previous mask.
    Positions.clear();
    Dests.clear();
    ASSERT_EQ(Run(), InstallOutcome::Installed);

    std::set<std::string> expected;
    // A desktop group also puts a link into the Programs group. With no group option at all, the
    // link goes only into Programs.
    if (folderDesktop) expected.insert({"Public\\Desktop\\Demo Group\\Demo.lnk", "Programs\\Demo Group\\Demo.lnk"});
    if (folderStart) expected.insert("Menu\\Demo Group\\Demo.lnk");
    if (!folderDesktop && !folderStart) expected.insert("Programs\\Demo Group\\Demo.lnk");
    if (desk) expected.insert("Public\\Desktop\\Demo.lnk");
    if (start) expected.insert("Menu\\Demo.lnk");
    std::set<std::string> links;
    CollectLinks(pc.Path(), "", links);
    EXPECT_EQ(links, expected);
    for (const std::string& l : links) {
      LinkInfo info = ReadLink(pc / l);
      EXPECT_TRUE(SameText(info.Target, choices.Destination + "\\bin\\demo.exe")) << l << ": " << info.Target;
      EXPECT_TRUE(SameText(info.WorkingDirectory, choices.Destination + "\\bin\\") ||
                  SameText(info.WorkingDirectory, choices.Destination + "\\bin"))
          << l << ": " << info.WorkingDirectory;
      EXPECT_TRUE(SameText(info.IconFile, choices.Destination + "\\bin\\demo.ico")) << l << ": " << info.IconFile;
      // Every link, in whichever folder, points at bin\demo.exe with icon index 0.
      EXPECT_EQ(info.IconIndex, 0);
    }

    // The records name the folders the links went into.
    const ShellFolders& shell = paths.Shell;
    std::vector<std::string> folders, unins;
    if (folderDesktop) {
      folders.push_back(shell.Desktop + "\\Demo Group=");
      unins.push_back(shell.Desktop + "\\Demo Group\\Demo.*=");
    }
    if (desk) unins.push_back(shell.Desktop + "\\Demo.*=");
    // UNINS lists each link as "name.*" in its folder. The order is desktop group, desktop, Start
    // Menu, Start Menu group, Programs group.
    if (start) unins.push_back(shell.StartMenu + "\\Demo.*=");
    if (folderStart) {
      folders.push_back(shell.StartMenu + "\\Demo Group=");
      unins.push_back(shell.StartMenu + "\\Demo Group\\Demo.*=");
    }
    // The Programs folder is always recorded, also when the link went only into the Start Menu.
    folders.push_back(shell.Programs + "\\Demo Group=");
    unins.push_back(shell.Programs + "\\Demo Group\\Demo.*=");
    unins.insert(unins.begin(), {choices.Destination + "\\*.*=", choices.Destination + "\\Setup\\*.*="});
    const IniSections cfg = ReadSections(choices.Destination + "\\uninstall.cfg");
    EXPECT_EQ(SectionLines(cfg, "Folders"), folders);
    EXPECT_EQ(SectionLines(cfg, "UNINS"), unins);
    // One shortcut item takes one progress step. Its destination is shown as the group name.
    EXPECT_EQ(Positions, (std::vector<int>{1}));
    EXPECT_EQ(Dests, (std::vector<std::string>{"Demo Group"}));
  }
}

// A link on the desktop or in the Start Menu needs both the item's flag and the ticked choice. The
// Programs group link is made for every item whose macro resolves.
TEST_F(InstallRunTest, UntickedShortcutsAndUnmatchedTargets) {
  settings.DirectoryList = {"<INSTALLDIR>~"};
  settings.ShortcutList = {
      "One~<INSTALLDIR>one.exe~X~X~one.ico~G",   // unticked on the desktop
      "Two~<INSTALLDIR>two.exe~X~~two.ico~G",    // a name "Two" in SM does not matter
      "Elsewhere~<SUB9>x.exe~X~X~x.ico~G",       // no such directory: nothing at all
      "Five~<INSTALLDIR>five.exe~~~five.ico",    // five fields: the icon field is also the folder
  };
  choices.DesktopShortcuts = {{"One", false}, {"Two", true}, {"Elsewhere", true}};
  choices.StartMenuShortcuts = {{"One", true}, {"Two", true}, {"Elsewhere", true}};
  CreatePath(Install());
  for (const char* exe : {"one.exe", "two.exe", "five.exe"}) WriteFile(Install() + "\\" + exe, "MZ");
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  std::set<std::string> links;
  CollectLinks(paths.WindowsDir, "", links);
  EXPECT_EQ(links, (std::set<std::string>{"Start Menu\\Programs\\G\\One.lnk", "Start Menu\\One.lnk",
                                          "Start Menu\\Programs\\G\\Two.lnk", "Desktop\\Two.lnk",
                                          "Start Menu\\Programs\\five.ico\\Five.lnk"}));
  // Elsewhere's <SUB9> matches no directory, so it takes no progress step.
  EXPECT_EQ(Positions, (std::vector<int>{1, 2, 3}));
  // The same folder named by two items is recorded once.
  const std::string w = paths.WindowsDir;
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "Folders"),
            (std::vector<std::string>{w + "\\Start Menu\\Programs\\G=", w + "\\Start Menu\\Programs\\five.ico="}));
}

class RegIniTest : public InstallRunTest {
 protected:
  void TearDown() override {
    // Bare INI names land in the system's Windows directory and registry items in HKCU. Both are
    // removed here so later runs start clean.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\ZubRunTest");
    DeleteFileA((GetWindowsDir() + "\\zubruntest.ini").c_str());
    DeleteFileA((GetWindowsDir() + "\\ZubRunTest.IniKey").c_str());
    InstallRunTest::TearDown();
  }
};

// Items read target~section~key~value. A target containing ".ini" is an INI file; any other target
// is an HKCU key. Backslashes around the section are dropped. Extra "~" fields stay in the value,
// and a missing value repeats the key.
TEST_F(RegIniTest, ValuesReadBackAndRecordsWrittenOnce) {
  settings.DirectoryList = {"<INSTALLDIR>~", "<SUB1>~data", "<SUB2><WINDOWS>~x"};
  const std::string ownIni = root / "own.ini";
  settings.RegIniList = {
      "Software\\ZubRunTest~Settings\\~Path~<INSTALLDIR>data",
      "Software\\ZubRunTest~\\Settings\\~Other~<sub1>",
      "Software\\ZubRunTest~Settings~Tilde~a~b~c",
      "ZubRunTest.IniKey~Sec~Key~v",                     // ".ini" in the target: an INI file
      "zubruntest.ini~Options~Dir~<INSTALLDIR>",         // bare name: the Windows directory
      "zubruntest.ini~Options~Two~Two",
      ownIni + "~Main~Compound~<SUB2>y",                 // "<SUB2><WINDOWS>" is no single name
      ownIni + "~Main~Short",                            // missing fields repeat the last one
  };
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  const std::string key = "Software\\ZubRunTest\\Settings";
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "Path"), Install() + "\\data");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "Other"), Install() + "\\data\\");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "Tilde"), "a~b~c");
  EXPECT_EQ(ReadIniValue("zubruntest.ini", "Options", "Dir"), Install() + "\\");
  EXPECT_EQ(ReadIniValue(GetWindowsDir() + "\\zubruntest.ini", "Options", "Two"), "Two");
  // <SUB2> was defined as "<SUB2><WINDOWS>", so "<SUB2>y" is left as written.
  EXPECT_EQ(ReadIniValue(ownIni, "Main", "Compound"), "<SUB2>y");
  EXPECT_EQ(ReadIniValue(ownIni, "Main", "Short"), "Short");
  EXPECT_EQ(ReadIniValue("ZubRunTest.IniKey", "Sec", "Key"), "v");
  // The .IniKey item went to a file, not into the registry.
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "ZubRunTest.IniKey\\Sec", "Key"), "<missing>");
  const IniSections cfg = ReadSections(UninstallCfg());
  // The Registry section names only the top key written, once, although three values were set
  // below it.
  EXPECT_EQ(SectionLines(cfg, "Registry"), (std::vector<std::string>{"Software\\ZubRunTest="}));
  EXPECT_EQ(SectionLines(cfg, "UNINS"),
            (std::vector<std::string>{Install() + "\\*.*=", Install() + "\\Setup\\*.*=",
                                      paths.WindowsDir + "\\ZubRunTest.IniKey=",
                                      paths.WindowsDir + "\\zubruntest.ini=", ownIni + "="}));
  // Every key and value written, and the INI files and keys that were not there before.
  const std::string w = paths.WindowsDir;
  // Uninstall - INI has one numbered entry per INI value. Uninstall - INI Files lists each file
  // once, in first-use order.
  EXPECT_EQ(SectionLines(cfg, "Uninstall - INI"),
            (std::vector<std::string>{"1=" + w + "\\ZubRunTest.IniKey~Sec~Key", "2=" + w + "\\zubruntest.ini~Options~Dir",
                                      "3=" + w + "\\zubruntest.ini~Options~Two", "4=" + ownIni + "~Main~Compound",
                                      "5=" + ownIni + "~Main~Short"}));
  EXPECT_EQ(SectionLines(cfg, "Uninstall - INI Files"),
            (std::vector<std::string>{"1=" + w + "\\ZubRunTest.IniKey", "2=" + w + "\\zubruntest.ini", "3=" + ownIni}));
  EXPECT_EQ(SectionLines(cfg, "Uninstall - Registry"),
            (std::vector<std::string>{"1=HKCU~" + key + "~Path", "2=HKCU~" + key + "~Other", "3=HKCU~" + key + "~Tilde"}));
  // Both new keys are recorded, parent first.
  EXPECT_EQ(SectionLines(cfg, "Uninstall - Registry Keys"),
            (std::vector<std::string>{"1=HKCU~Software\\ZubRunTest", "2=HKCU~" + key}));
  // Items are rewritten in place with their macros resolved.
  EXPECT_EQ(settings.RegIniList[0], "Software\\ZubRunTest~Settings\\~Path~" + Install() + "\\data");
  // Each of the eight items takes one progress step.
  EXPECT_EQ(Positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_NE(std::find(Statuses.begin(), Statuses.end(), "Processing Registry Entries / INI Creation"), Statuses.end());
}

// With no items, neither the status nor a Registry record appears.
TEST_F(RegIniTest, EmptyListShowsNothing) {
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_EQ(std::find(Statuses.begin(), Statuses.end(), "Processing Registry Entries / INI Creation"), Statuses.end());
  EXPECT_TRUE(SectionLines(ReadSections(UninstallCfg()), "Registry").empty());
}

class AutoexecRunTest : public InstallRunTest {
 protected:
  std::string Autoexec() const { return paths.RootDir + "autoexec.bat"; }
  std::string Backup() const { return paths.RootDir + "autoexec.zub"; }
};

TEST_F(AutoexecRunTest, TwoInstallsAppendTwoBlocks) {
  // "|" cannot be in a name: the directory is never made and has no short path.
  settings.DirectoryList = {"<INSTALLDIR>~", "<GONE>~Not|There", "<SUB1>~Tools"};
  settings.AutoexecList = {"set demo",  "xcopy a b", "set COPYCMD", "PATH <ROOT>DOS;<ROOT>TOOLS",
                           "copy <ROOT>x.cfg <INSTALLDIR>", "sort < a.txt", "set g=<gone>", "rem <sub1> <SUB1>"};
  WriteFile(Autoexec(), "@Echo Off\r\nPath c:\\dos\r\n");
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  const std::string first = ReadFile(Autoexec());
  EXPECT_EQ(ReadFile(Backup()), "@Echo Off\r\nPath c:\\dos\r\n");
  // The second run backs up the file the first run wrote and appends another block.
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_EQ(ReadFile(Backup()), first);

  const std::string r = paths.RootDir;
  const std::string install = ShortPathOf(Install());
  const std::string tools = ShortPathOf(Install() + "\\Tools");
  // The install path contains a blank, so its short form differs. This makes the comparison prove
  // the macros became short paths.
  ASSERT_NE(tools, Install() + "\\Tools");
  // Block lines are upper-cased. XCOPY and COPY get "/Y", while "< a.txt" with a blank is no
  // macro. Root and the uncreated <gone> path keep their case, and both <sub1> and <SUB1> become
  // Tools' short path.
  std::vector<std::string> block = {"REM - Starting Zubcraft Update",
                                    "SET DEMO",
                                    "XCOPY/Y A B",
                                    "SET COPYCMD",
                                    "PATH " + r + "DOS;" + r + "TOOLS",
                                    "COPY/Y " + r + "X.CFG " + install,
                                    "SORT < A.TXT",
                                    "SET G=" + r + "Not|There",
                                    "REM " + tools + " " + tools,
                                    "REM - End of Zubcraft"};
  std::vector<std::string> firstLines = {"@Echo Off", "Path c:\\dos"};
  firstLines.insert(firstLines.end(), block.begin(), block.end());
  EXPECT_EQ(SplitTextLines(first), firstLines);
  std::vector<std::string> second = firstLines;
  second.insert(second.end(), block.begin(), block.end());
  EXPECT_EQ(SplitTextLines(ReadFile(Autoexec())), second);
  EXPECT_EQ(std::count(Statuses.begin(), Statuses.end(), "Updating Autoexec.bat file"), 2);
  // Both blocks are on record, one after the other; the backup was made by the first.
  std::vector<std::string> record = {"File=" + Autoexec(), "Created=0", "Backup=" + Backup()};
  for (size_t n = 0; n < 2 * block.size(); ++n)
    record.push_back("Line" + std::to_string(n + 1) + "=" + block[n % block.size()]);
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "Uninstall - AUTOEXEC"), record);
}

// A value of HKEY_CURRENT_USER\key with its type; type 0 when there is none.
std::pair<DWORD, std::string> RegValue(HKEY root, const std::string& key, const std::string& name) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {0, ""};
  char buffer[4096] = {};
  DWORD size = sizeof buffer - 1, type = 0;
  LONG r = RegQueryValueExA(h, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS) return {0, ""};
  if (type == REG_DWORD) return {type, std::to_string(*reinterpret_cast<DWORD*>(buffer))};
  return {type, buffer};
}

TEST_F(AutoexecRunTest, PathLinesAlsoReachTheEnvironment) {
  const std::string key = "Software\\ZubRunTest\\Environment";
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\ZubRunTest");
  int announced = 0;
  // The callback counts how often a changed environment is announced.
  paths.Environment = {HKEY_CURRENT_USER, key, "HKCU", [&announced] { ++announced; }};
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const std::string before = "%SystemRoot%\\system32;C:\\Old";
  RegSetValueExA(h, "Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(before.c_str()),
                 static_cast<DWORD>(before.size() + 1));
  RegCloseKey(h);
  settings.DirectoryList = {"<INSTALLDIR>~", "<SUB1>~Tools"};
  // Only the entries that "PATH" lines add and Path lacks are appended. %PATH% is skipped, and
  // c:\old already matches C:\Old.
  settings.AutoexecList = {"SET DEMO", "PATH %PATH%;<INSTALLDIR>;<SUB1>", "path c:\\old"};

  ASSERT_EQ(Run(), InstallOutcome::Installed);
  const std::string install = ShortPathOf(Install()), tools = ShortPathOf(Install() + "\\Tools");
  // The block is as it always was; PATH gets the entries it lacked, at its end.
  EXPECT_EQ(SplitTextLines(ReadFile(Autoexec())),
            (std::vector<std::string>{"REM - Starting Zubcraft Update", "SET DEMO",
                                      "PATH %PATH%;" + install + ";" + tools, "PATH C:\\OLD",
                                      "REM - End of Zubcraft"}));
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, key, "Path"),
            std::make_pair(DWORD(REG_EXPAND_SZ), before + ";" + install + ";" + tools));
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "Uninstall - Environment"),
            (std::vector<std::string>{"1=HKCU~PATH~" + install, "2=HKCU~PATH~" + tools}));
  // Two entries were added, but the change is announced only once.
  EXPECT_EQ(announced, 1);
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\ZubRunTest");
}

// A REG_DWORD Path cannot take text entries. The run goes on to the uninstall information, then
// fails with one message, launches nothing and records no environment entry.
TEST_F(AutoexecRunTest, APathThatCannotTakeTheEntriesFailsTheInstallAtItsEnd) {
  const std::string key = "Software\\ZubRunTest\\Environment";
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\ZubRunTest");
  paths.Environment = {HKEY_CURRENT_USER, key, "HKCU", nullptr};
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const DWORD notText = 1;
  RegSetValueExA(h, "Path", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&notText), sizeof notText);
  RegCloseKey(h);
  settings.AutoexecList = {"PATH %PATH%;<INSTALLDIR>"};
  settings.LaunchProgram = "<INSTALLDIR>app.exe";
  choices.LaunchSelected = true;
  Payload("app.exe", "app");
  settings.FileList = {"app.exe~<INSTALLDIR>~"};

  EXPECT_EQ(Run(), InstallOutcome::Failed);
  EXPECT_EQ(dialogs.Messages, (std::vector<std::string>{"Failed to set data for 'Path'"}));
  // Everything else took place, the uninstall information included; nothing was launched.
  EXPECT_EQ(Statuses.back(), "Creating Uninstall Information");
  EXPECT_TRUE(Launched.empty());
  // The file was created by this run: start marker, PATH line and end marker.
  EXPECT_EQ(SplitTextLines(ReadFile(Autoexec())).size(), 3u);
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, key, "Path"), std::make_pair(DWORD(REG_DWORD), std::string("1")));
  EXPECT_TRUE(SectionLines(ReadSections(UninstallCfg()), "Uninstall - Environment").empty());
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\ZubRunTest");
}

// A missing AUTOEXEC.BAT is created. Created=1 is recorded, with no Backup key.
TEST_F(AutoexecRunTest, MissingFileIsCreatedWithoutBackup) {
  settings.AutoexecList = {"set x"};
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_EQ(ReadFile(Autoexec()), "REM - Starting Zubcraft Update\r\nSET X\r\nREM - End of Zubcraft\r\n");
  EXPECT_FALSE(NativeFileSys().FileExists(Backup()));
  EXPECT_TRUE(dialogs.Messages.empty());
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "Uninstall - AUTOEXEC"),
            (std::vector<std::string>{"File=" + Autoexec(), "Created=1", "Line1=REM - Starting Zubcraft Update",
                                      "Line2=SET X", "Line3=REM - End of Zubcraft"}));
}

TEST_F(AutoexecRunTest, UnreadableFileFailsBeforeAnythingIsWritten) {
  settings.AutoexecList = {"set x"};
  WriteFile(Autoexec(), "rem locked\r\n");
  // The handle shares nothing, so the run can neither read nor write the file.
  HANDLE lock = CreateFileA(Autoexec().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Run(), InstallOutcome::Failed);
  CloseHandle(lock);
  EXPECT_EQ(dialogs.Messages, (std::vector<std::string>{"Cannot open file " + Autoexec()}));
  EXPECT_EQ(ReadFile(Autoexec()), "rem locked\r\n");
  EXPECT_FALSE(NativeFileSys().FileExists(Backup()));
  // On this failure the view is not closed.
  EXPECT_EQ(Closed, 0);
}

TEST_F(AutoexecRunTest, EmptyListLeavesTheFileAlone) {
  WriteFile(Autoexec(), "old");
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_EQ(ReadFile(Autoexec()), "old");
  EXPECT_FALSE(NativeFileSys().FileExists(Backup()));
  EXPECT_EQ(std::find(Statuses.begin(), Statuses.end(), "Copying Old Autoexec.bat to Autoexec.zub"), Statuses.end());
}

class UninstallRunTest : public InstallRunTest {
 protected:
  void SetUp() override {
    InstallRunTest::SetUp();
    // The process id gives each test process its own HKLM uninstall key. It is cleared before the
    // run and again in TearDown.
    title = "Zub Run Test " + std::to_string(GetCurrentProcessId());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKeyOf(title).c_str());
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKeyOf(title).c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\ZubRunTest");
    InstallRunTest::TearDown();
  }
  // uninstaller.exe in FileList is what lets the run write the HKLM entry, as
  // NoEntryWithoutTheUninstaller shows.
  void FullScript() {
    settings.DirectoryList = {"<INSTALLDIR>~", "<SUB1>~bin"};
    settings.FileList = {"app.exe~<SUB1>~", "uninstaller.exe~<INSTALLDIR>~"};
    settings.ShortcutList = {"App~<SUB1>app.exe~X~~app.exe~Demo"};
    settings.RegIniList = {"Software\\ZubRunTest~Settings~Dir~<INSTALLDIR>"};
    choices.DesktopShortcuts = {{"App", true}};
    Payload("app.exe", "app");
    Payload("uninstaller.exe", "uninst");
  }
};

// Created entries are numbered in the order things were made. Directories end in a backslash and
// the parent Apps folder comes first; the copies, then the group folder and links follow.
TEST_F(UninstallRunTest, ExactFileAndEntryAfterAFullRun) {
  FullScript();
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  const std::string i = Install(), w = paths.WindowsDir;
  IniSections expected = {
      {"Program", {"Title=" + title}},
      {"UNINS",
       {i + "\\*.*=", i + "\\Setup\\*.*=", i + "\\uninstaller.exe=", i + "\\bin\\app.exe=", w + "\\Desktop\\App.*=",
        w + "\\Start Menu\\Programs\\Demo\\App.*="}},
      {"Folders", {w + "\\Start Menu\\Programs\\Demo="}},
      {"Registry", {"Software\\ZubRunTest="}},
      // What the uninstaller needs beyond them: what did not exist before.
      {"Uninstall - Created",
       {"1=" + root.Path() + "\\Apps\\", "2=" + i + "\\", "3=" + i + "\\uninstall.cfg", "4=" + i + "\\bin\\",
        "5=" + i + "\\install.exe", "6=" + i + "\\install.cfg", "7=" + i + "\\uninstaller.exe", "8=" + i + "\\bin\\app.exe",
        "9=" + w + "\\Start Menu\\Programs\\Demo\\", "10=" + w + "\\Desktop\\App.lnk",
        "11=" + w + "\\Start Menu\\Programs\\Demo\\App.lnk"}},
      {"Uninstall - Registry", {"1=HKCU~Software\\ZubRunTest\\Settings~Dir"}},
      {"Uninstall - Registry Keys", {"1=HKCU~Software\\ZubRunTest", "2=HKCU~Software\\ZubRunTest\\Settings"}},
  };
  EXPECT_EQ(ReadSections(UninstallCfg()), expected);
  const std::string key = UninstallKeyOf(title);
  EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, key, "DisplayName"), title);
  // Quoted: the install path has a blank in it.
  EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, key, "UninstallString"),
            "\"" + i + "\\uninstaller.exe\" " + title);
  EXPECT_EQ(Statuses.back(), "Creating Uninstall Information");

  // A second run into the same directory keeps only its own classic records and
  // one title; what the first created is still on record, the second's after it.
  settings = InstallSettings();
  settings.DirectoryList = {"<INSTALLDIR>~"};
  settings.FileList = {"other.txt~<INSTALLDIR>~"};
  // This section is not the run's own, so the rewrite must keep it.
  WriteIniString(UninstallCfg(), "Custom", "Kept", "yes");
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  const IniSections again = ReadSections(UninstallCfg());
  EXPECT_EQ(SectionLines(again, "Program"), (std::vector<std::string>{"Title=" + title}));
  EXPECT_EQ(SectionLines(again, "UNINS"),
            (std::vector<std::string>{i + "\\*.*=", i + "\\Setup\\*.*=", i + "\\other.txt="}));
  EXPECT_TRUE(SectionLines(again, "Folders").empty());
  EXPECT_TRUE(SectionLines(again, "Registry").empty());
  EXPECT_EQ(SectionLines(again, "Custom"), (std::vector<std::string>{"Kept=yes"}));
  std::vector<std::string> created = SectionLines(expected, "Uninstall - Created");
  // The second run's new file continues the numbering at 12, after the first run's eleven entries.
  created.push_back("12=" + i + "\\other.txt");
  EXPECT_EQ(SectionLines(again, "Uninstall - Created"), created);
  EXPECT_EQ(SectionLines(again, "Uninstall - Registry Keys"), SectionLines(expected, "Uninstall - Registry Keys"));
  // The uninstaller's sections stay after the classic ones.
  EXPECT_EQ(again.back().first, "Uninstall - Registry Keys");
  // UNINS sits fourth from the end, so the three uninstall sections follow it directly.
  EXPECT_EQ(again[again.size() - 4].first, "UNINS");
}

TEST_F(UninstallRunTest, EntryHoldsWhatTheListOfInstalledSoftwareShows) {
  FullScript();
  settings.LaunchProgram = "<SUB1>app.exe";
  settings.Version = "2.5";
  settings.Publisher = "Zubcraft";
  Payload("app.exe", std::string(5000, 'a'));
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  // Both uninstall commands quote the uninstaller path and pass the title after it. The quiet one
  // adds /SILENT between them.
  const std::string i = Install(), key = UninstallKeyOf(title), uninstaller = "\"" + i + "\\uninstaller.exe\"";
  char today[16];
  const std::time_t now = std::time(nullptr);
  // InstallDate is the local date as YYYYMMDD.
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  const std::pair<std::string, std::pair<DWORD, std::string>> expected[] = {
      {"DisplayName", {REG_SZ, title}},
      {"UninstallString", {REG_SZ, uninstaller + " " + title}},
      {"QuietUninstallString", {REG_SZ, uninstaller + " /SILENT " + title}},
      {"DisplayIcon", {REG_SZ, i + "\\bin\\app.exe"}},
      {"InstallLocation", {REG_SZ, i}},
      {"DisplayVersion", {REG_SZ, "2.5"}},
      {"Publisher", {REG_SZ, "Zubcraft"}},
      // install.exe 8 bytes, install.cfg 16, app.exe 5000, uninstaller.exe 6: 5030 bytes.
      {"EstimatedSize", {REG_DWORD, "5"}},
      {"InstallDate", {REG_SZ, today}},
      {"NoModify", {REG_DWORD, "1"}},
      {"NoRepair", {REG_DWORD, "1"}},
  };
  for (const auto& e : expected) EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, key, e.first), e.second) << e.first;

  // Installed again by a script without version, publisher and launch
  // program: no value of the first install stays.
  settings.LaunchProgram.clear();
  settings.Version.clear();
  settings.Publisher.clear();
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, key, "DisplayVersion").first, 0u);
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, key, "Publisher").first, 0u);
  // With no launch program, DisplayIcon falls back to the uninstaller.
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, key, "DisplayIcon"), std::make_pair(DWORD(REG_SZ), i + "\\uninstaller.exe"));
}

TEST_F(UninstallRunTest, NoEntryWithoutTheUninstaller) {
  FullScript();
  // Drops uninstaller.exe, the last FileList item.
  settings.FileList.pop_back();
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  // Without the uninstaller, no HKLM entry is written, but uninstall.cfg still has its title.
  EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, UninstallKeyOf(title), "DisplayName"), "<missing>");
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "Program"), (std::vector<std::string>{"Title=" + title}));
}

TEST_F(UninstallRunTest, FailureInTheMiddleLeavesWhatWasDone) {
  FullScript();
  settings.LaunchProgram = "<SUB1>app.exe";
  choices.LaunchSelected = true;
  settings.AutoexecList = {"set demo=<INSTALLDIR>"};
  const std::string autoexec = paths.RootDir + "autoexec.bat";
  WriteFile(autoexec, "rem old\r\n");
  // Being read-only, AUTOEXEC.BAT can be backed up but not rewritten.
  ASSERT_TRUE(SetFileAttributesA(autoexec.c_str(), FILE_ATTRIBUTE_READONLY));
  std::vector<std::string> errors;
  // With ShowError set, the failure goes to the view and not to the dialogs.
  view.ShowError = [&errors](const std::string& text) { errors.push_back(text); };

  EXPECT_EQ(Run(), InstallOutcome::Failed);
  EXPECT_EQ(errors, (std::vector<std::string>{"Cannot create file " + autoexec}));
  EXPECT_TRUE(dialogs.Messages.empty());
  EXPECT_EQ(Closed, 0);
  EXPECT_TRUE(Launched.empty());
  // Done before the failure and kept: files, links, registry, backup, records.
  EXPECT_EQ(ReadFile(Install() + "\\bin\\app.exe"), "app");
  EXPECT_TRUE(NativeFileSys().FileExists(paths.WindowsDir + "\\Desktop\\App.lnk"));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "Software\\ZubRunTest\\Settings", "Dir"), Install() + "\\");
  EXPECT_EQ(ReadFile(paths.RootDir + "autoexec.zub"), "rem old\r\n");
  EXPECT_EQ(ReadFile(autoexec), "rem old\r\n");
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "Registry"), (std::vector<std::string>{"Software\\ZubRunTest="}));
  // The later phase never ran: no entry although the uninstaller is there.
  EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, UninstallKeyOf(title), "DisplayName"), "<missing>");
  EXPECT_EQ(Statuses.back(), "Updating Autoexec.bat file");
  // Nothing beside AUTOEXEC.BAT is left from the attempt.
  std::vector<std::string> names;
  // Only the files at the root are listed, which checks that the failed write left no other file
  // there.
  for (const FindEntry& e : NativeFileSys().Enumerate(paths.RootDir + "*.*"))
    if (!(e.Attributes & faDirectory)) names.push_back(e.Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"autoexec.bat", "autoexec.zub"}));
  // The normal attribute is restored after the checks.
  SetFileAttributesA(autoexec.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// install.cfg is removed from the work folder, so copying it fails after install.exe. The run
// stops before any payload copy, and uninstall.cfg already holds its two fixed UNINS lines.
TEST_F(InstallRunTest, UncaughtSetupFileCopyFailureEndsTheRun) {
  DeleteFileA((paths.WorkDir + "\\install.cfg").c_str());
  settings.FileList = {"a.txt~<INSTALLDIR>~"};
  Payload("a.txt", "A");
  EXPECT_EQ(Run(), InstallOutcome::Failed);
  EXPECT_EQ(dialogs.Messages, (std::vector<std::string>{"Cannot open file " + paths.WorkDir + "\\install.cfg"}));
  EXPECT_TRUE(NativeFileSys().FileExists(Install() + "\\install.exe"));
  EXPECT_FALSE(NativeFileSys().FileExists(Install() + "\\a.txt"));
  EXPECT_EQ(Closed, 0);
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "UNINS"),
            (std::vector<std::string>{Install() + "\\*.*=", Install() + "\\Setup\\*.*="}));
}

}  // namespace
}  // namespace zub::testing
