// An install run followed by the removal of what its records name: what the
// install created goes, what was there before stays, and what cannot go is
// reported with why.
#include "setup/uninstall_run.h"

#include "script/profile_reader.h"
#include "script/uninstall_plan.h"
#include "script/uninstall_records.h"
#include "setup/tests/install_run_fixture.h"
#include "win/profile_writer.h"
#include "win/registry_writer.h"

namespace zub::testing {
namespace {

// Tests RunUninstall against what a real install run recorded. UninstallTest installs files,
// shortcuts, INI and registry entries and an AUTOEXEC.BAT line on top of items that were already
// there. It then reads the uninstall records, plans their removal against the real file system,
// and runs it. PendingRenames saves and restores Windows' list of deletions to make at restart, so
// a file left in use can be checked in that list. The tests compare what was removed, kept or
// reported with what the install created.
constexpr char kTestKey[] = "Software\\ZubUninstallTest";

// The registry value that lists what Windows deletes when it next restarts.
class PendingRenames {
 public:
  // Saves the value and whether it existed, so the destructor can put the list back exactly as it
  // was found.
  PendingRenames() { saved_ = Read(&had_); }
  ~PendingRenames() {
    HKEY key = Open();
    // Writes back the saved bytes, or deletes the value if it was not there before the test.
    if (had_)
      RegSetValueExA(key, kValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(saved_.data()),
                     static_cast<DWORD>(saved_.size()));
    else
      RegDeleteValueA(key, kValue);
    RegCloseKey(key);
  }
  // Everything listed, as one text.
  std::string Text() const {
    bool had = false;
    std::string v = Read(&had);
    // The value holds several strings, each ended by a NUL; showing every NUL as '|' lets a test
    // search for "path|" and compare where entries sit in the list.
    for (char& c : v)
      if (c == '\0') c = '|';
    return v;
  }

 private:
  static constexpr char kValue[] = "PendingFileRenameOperations";
  static HKEY Open() {
    HKEY key = nullptr;
    // Opens the key with full access under HKEY_LOCAL_MACHINE, which needs administrator rights.
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
  }
  static std::string Read(bool* had) {
    HKEY key = Open();
    DWORD size = 0, type = 0;
    *had = RegQueryValueExA(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    std::string v(size, '\0');
    if (*had && size) RegQueryValueExA(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&v[0]), &size);
    RegCloseKey(key);
    return v;
  }
  bool had_ = false;
  std::string saved_;
};

class UninstallTest : public InstallRunTest {
 protected:
  void SetUp() override {
    InstallRunTest::SetUp();
    // Includes the process id in the title, so the uninstall entry under HKLM is this process's
    // own.
    title = "Zub Uninstall Test " + std::to_string(GetCurrentProcessId());
    // Clears any key a test left behind, so the registry starts with only what SetUp writes below.
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    settings.DirectoryList = {"<INSTALLDIR>~", "<SUB1>~bin", "<ALT1>~Shared"};
    settings.FileList = {"app.exe~<SUB1>~", "uninstaller.exe~<INSTALLDIR>~", "shared.dll~<ALT1>~"};
    settings.ShortcutList = {"App~<SUB1>app.exe~X~~app.exe~Demo"};
    settings.RegIniList = {std::string(kTestKey) + "~Settings~Dir~<INSTALLDIR>", ownIni + "~Main~Dir~<INSTALLDIR>",
                           newIni + "~Main~Dir~<INSTALLDIR>"};
    settings.AutoexecList = {"set demo=<INSTALLDIR>"};
    choices.DesktopShortcuts = {{"App", true}};
    Payload("app.exe", "app");
    Payload("uninstaller.exe", "uninst");
    Payload("shared.dll", "new");
    // What was there before: a shared file, an INI file and a key holding
    // another product's entries, an AUTOEXEC.BAT.
    CreatePath(root / "Shared");
    // An older shared.dll is already there. The install overwrites it with "new", and the removal
    // must then keep it because this setup did not create it.
    WriteFile(root / "Shared\\shared.dll", "old");
    WriteIniString(ownIni, "Other", "Key", "1");
    WriteRegistryString(kTestKey, "", "Keep", "1");
    WriteFile(Autoexec(), "@Echo Off\r\n");
    // The INI file as it was before the install; after the removal it must read the same again.
    before = ReadFile(ownIni);
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKeyOf(title).c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    InstallRunTest::TearDown();
  }

  std::string Autoexec() const { return paths.RootDir + "autoexec.bat"; }
  std::string Uninstaller() const { return Install() + "\\uninstaller.exe"; }
  bool Exists(const std::string& path) { return NativeFileSys().GetAttributes(path) != kInvalidFileAttributes; }

  // Builds the plan from the records the install wrote, and collects each step's name in Steps in
  // the order RunUninstall reports them.
  UninstallReport Uninstall() {
    ProfileReader profile(ReadFile(UninstallCfg()));
    const UninstallRecords records = ReadUninstallRecords(profile);
    const RemovalPlan plan = PlanRemoval(records, Uninstaller(), NativeFileSys());
    UninstallView v;
    v.SetStep = [this](const std::string& s) { Steps.push_back(s); };
    return RunUninstall(plan, records.Title, Uninstaller(), v, app, {2, 20});
  }

  const std::string ownIni = root / "own.ini";
  const std::string newIni = root / "new.ini";
  std::string before;
  std::vector<std::string> Steps;
};

TEST_F(UninstallTest, WhatTheInstallCreatedGoesWhatWasThereStays) {
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  // Another product appends to AUTOEXEC.BAT after us.
  WriteFile(Autoexec(), ReadFile(Autoexec()) + "REM other product\nSET OTHER=1");
  const std::string w = paths.WindowsDir;
  ASSERT_TRUE(Exists(w + "\\Desktop\\App.lnk"));

  const UninstallReport report = Uninstall();

  EXPECT_TRUE(report.Failures.empty()) << report.Failures[0];
  EXPECT_TRUE(report.Kept.empty()) << report.Kept[0];
  for (const std::string& gone :
       {Install() + "\\bin", Install() + "\\install.exe", Install() + "\\install.cfg", UninstallCfg(), newIni,
        w + "\\Desktop\\App.lnk", w + "\\Start Menu\\Programs\\Demo", paths.RootDir + "autoexec.zub"})
    EXPECT_FALSE(Exists(gone)) << gone;
  // Only the uninstaller is left, and the folders that go with it.
  EXPECT_EQ(NativeFileSys().Enumerate(Install() + "\\*.*").size(), 1u);
  EXPECT_TRUE(report.RemoveSelf);
  // The folders to remove after the uninstaller has deleted itself, innermost first.
  EXPECT_EQ(report.FoldersAfterSelf, (std::vector<std::string>{Install(), root / "Apps"}));
  EXPECT_EQ(ReadFile(root / "Shared\\shared.dll"), "new");
  EXPECT_TRUE(Exists(w + "\\Desktop"));
  // Only the entry this setup added was removed; the file and its other section are as they were.
  EXPECT_EQ(ReadFile(ownIni), before);
  EXPECT_EQ(ReadFile(Autoexec()), "@Echo Off\r\nREM other product\nSET OTHER=1");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, "Keep"), "1");
  HKEY settingsKey = nullptr;
  // The Settings subkey that the install created is gone, while the Keep value shows that the
  // parent key stays.
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kTestKey) + "\\Settings").c_str(), 0, KEY_READ, &settingsKey),
            ERROR_SUCCESS);
  EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, UninstallKeyOf(title), "DisplayName"), "<missing>");
  EXPECT_EQ(Steps, (std::vector<std::string>{kStepFiles, kStepIni, kStepRegistry, kStepAutoexec, kStepFolders,
                                             kStepEntry}));
  EXPECT_EQ(ClosingMessage(title, report), title + " was removed from your computer.");
  auto logged = [&](const std::string& line) {
    return std::find(report.Lines.begin(), report.Lines.end(), line) != report.Lines.end();
  };
  EXPECT_TRUE(logged("kept: " + root / "Shared\\shared.dll" + ": not installed by this setup"));
  EXPECT_TRUE(logged("removed INI entry " + ownIni + " [Main] Dir"));
}

TEST_F(UninstallTest, WhatCannotGoIsNamedWithWhy) {
  struct Case {
    const char* name;
    std::function<void()> after;  // between the install and the removal
    std::string failure, kept;    // expected starts of the report's lines
    std::function<void()> check;
  };
  // Set by the in-use case and reset once that case has checked the pending list.
  HANDLE held = INVALID_HANDLE_VALUE;
  const std::string bin = Install() + "\\bin";
  const Case cases[] = {
      {"a user's file", [&] { WriteFile(bin + "\\notes.txt", "mine"); }, "",
       bin + ": it holds what this setup did not install: notes.txt",
       [&] { EXPECT_EQ(ReadFile(bin + "\\notes.txt"), "mine"); }},
      {"a file in use",
       [&] {
         // Share mode 0 keeps the file open with no sharing, so it cannot be deleted while the
         // handle is held.
         held = CreateFileA((bin + "\\app.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         ASSERT_NE(held, INVALID_HANDLE_VALUE);
       },
       bin + "\\app.exe: in use; it will be deleted when Windows restarts", "", [&] {
         CloseHandle(held);
         EXPECT_TRUE(Exists(bin + "\\app.exe"));
       }},
      {"a read-only installed file", [&] { NativeFileSys().SetAttributes(bin + "\\app.exe", faReadOnly); }, "", "",
       [&] { EXPECT_FALSE(Exists(bin)); }},
      {"our AUTOEXEC.BAT lines changed",
       [&] { WriteFile(Autoexec(), StringReplaceAll(ReadFile(Autoexec()), "SET DEMO=", "SET DEMO2=")); },
       Autoexec() + ": the lines this setup added are no longer there as it wrote them", "",
       [&] { EXPECT_NE(ReadFile(Autoexec()).find("SET DEMO2="), std::string::npos); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new guard for each case, so the restart list is restored after every iteration.
    PendingRenames pending;
    // The payload is written again before each install.
    Payload("app.exe", "app");
    Payload("uninstaller.exe", "uninst");
    Payload("shared.dll", "new");
    ASSERT_EQ(Run(), InstallOutcome::Installed);
    c.after();
    const UninstallReport report = Uninstall();
    c.check();
    ASSERT_EQ(report.Failures.size(), c.failure.empty() ? 0u : 1u);
    if (!c.failure.empty()) {
      EXPECT_EQ(report.Failures[0].substr(0, c.failure.size()), c.failure);
    }
    if (held != INVALID_HANDLE_VALUE) {
      // The folders that hold it go after it when Windows restarts.
      const std::string listed = pending.Text();
      // The file comes before its folder, and that folder before the install folder, so at restart
      // each folder is already empty when its turn comes.
      EXPECT_LT(listed.find(bin + "\\app.exe|"), listed.find(bin + "|")) << listed;
      EXPECT_LT(listed.find(bin + "|"), listed.find(Install() + "|")) << listed;
      held = INVALID_HANDLE_VALUE;
    }
    ASSERT_EQ(report.Kept.size(), c.kept.empty() ? 0u : 1u);
    const std::string message = ClosingMessage(title, report);
    if (!c.kept.empty()) {
      EXPECT_EQ(report.Kept[0], c.kept);
      EXPECT_NE(message.find(c.kept), std::string::npos);
    }
    if (!c.failure.empty()) {
      EXPECT_NE(message.find("These could not be removed:\r" + c.failure), std::string::npos);
    }
    // The next case installs anew.
    RemoveTree(Install());
    RemoveTree(root / "Apps");
    WriteFile(Autoexec(), "@Echo Off\r\n");
    DeleteFileA((paths.RootDir + "autoexec.zub").c_str());
  }
}

// Records of PATH entries, as the install run writes them for today's Windows.
TEST_F(UninstallTest, PathEntriesGoAndTheValueKeepsItsType) {
  HKEY env = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Environment", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &env, nullptr),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // Saves the user's PATH and its type, so both can be put back when the test ends.
  const bool hadPath = RegQueryValueExA(env, "PATH", nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  std::string saved(size, '\0');
  if (hadPath) RegQueryValueExA(env, "PATH", nullptr, &type, reinterpret_cast<BYTE*>(&saved[0]), &size);
  const DWORD savedType = type;
  auto setPath = [&](const std::string& v, DWORD t) {
    // The size includes the terminating NUL.
    RegSetValueExA(env, "PATH", 0, t, reinterpret_cast<const BYTE*>(v.c_str()), static_cast<DWORD>(v.size() + 1));
  };
  auto readPath = [&](DWORD* t) {
    // Values longer than this buffer do not fit, so the PATH values set here are kept short.
    char buffer[512] = {};
    DWORD n = sizeof buffer;
    if (RegQueryValueExA(env, "PATH", nullptr, t, reinterpret_cast<BYTE*>(buffer), &n) != ERROR_SUCCESS)
      return std::string("<missing>");
    return std::string(buffer);
  };

  const std::string i = Install();
  RemovalPlan plan;
  plan.Environment = {{"HKCU", "PATH", i + "\\bin"}, {"HKCU", "PATH", i}, {"HKCU", "PATH", "C:\\Gone"}};
  UninstallView view;
  // The install's entries sit among other entries, and the value is REG_EXPAND_SZ.
  setPath("%USERPROFILE%\\tools;" + i + "\\bin;C:\\Later;" + i, REG_EXPAND_SZ);
  UninstallReport report = RunUninstall(plan, title, Uninstaller(), view, app);
  DWORD t = 0;
  // Only the install's own entries go; the others keep their order, and the unexpanded
  // %USERPROFILE% is left as it was.
  EXPECT_EQ(readPath(&t), "%USERPROFILE%\\tools;C:\\Later");
  EXPECT_EQ(t, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_TRUE(report.Failures.empty());
  // An entry already gone from PATH is logged as gone and is not counted as a failure.
  EXPECT_NE(std::find(report.Lines.begin(), report.Lines.end(), "already gone: HKCU PATH entry C:\\Gone"),
            report.Lines.end());

  // A value that held nothing but our entries goes.
  setPath(i + "\\bin;" + i, REG_SZ);
  RunUninstall(plan, title, Uninstaller(), view, app);
  // Once all its entries are removed, the value itself is deleted.
  EXPECT_EQ(readPath(&t), "<missing>");

  // Restores the user's PATH as it was before the test, or removes it if there was none.
  if (hadPath)
    RegSetValueExA(env, "PATH", 0, savedType, reinterpret_cast<const BYTE*>(saved.data()), size);
  else
    RegDeleteValueA(env, "PATH");
  RegCloseKey(env);
}

}  // namespace
}  // namespace zub::testing
