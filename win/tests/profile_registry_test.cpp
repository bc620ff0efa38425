/*
 * Tests the INI and registry writers and the uninstall record they keep. WriteIniString and
 * TUninstallFile write through the profile API. Record stores each path as a key with an empty
 * value in a named section, once per case-insensitive name, and EraseSection clears a section so a
 * new set of records can start. WriteRegistryString creates a subkey and sets a string value, read
 * back here below HKEY_CURRENT_USER; WriteUninstallEntry adds a key under HKEY_LOCAL_MACHINE only
 * when uninstaller.exe is present. WriteRegIniItem splits a tilde-separated item, writes it to an
 * INI file or a registry key depending on its target, and records that target in the uninstall
 * file.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "base/file_system.h"
#include "testing/temp_dir.h"
#include "win/profile_writer.h"
#include "win/reg_ini.h"
#include "win/registry_writer.h"
#include "win/routines.h"

namespace zub {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
  char buffer[1024];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", buffer, sizeof buffer, file.c_str());
  return std::string(buffer, n);
}

// Key names of a section, in file order.
std::vector<std::string> IniKeys(const std::string& file, const std::string& section) {
  char buffer[8192];
  // A null key name makes the API return every key name of the section, each NUL-terminated; n
  // excludes the final extra NUL, so the loop stops after the last name.
  DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer, sizeof buffer, file.c_str());
  std::vector<std::string> keys;
  for (DWORD i = 0; i < n;) {
    std::string key(buffer + i);
    keys.push_back(key);
    i += static_cast<DWORD>(key.size()) + 1;
  }
  return keys;
}

// A value below a root key, or "<none>".
std::string RegValue(HKEY root, const std::string& key, const std::string& name) {
  char buffer[1024];
  DWORD size = sizeof buffer, type = 0;
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<none>";
  LONG r = RegQueryValueExA(h, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS) return "<none>";
  // Every value these tests read must be REG_SZ; the reported size includes the terminating NUL,
  // which is cut off, and a size of 0 gives ''.
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  return std::string(buffer, size > 0 ? size - 1 : 0);
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// A key of its own below HKEY_CURRENT_USER\Software for one test, removed afterwards.
class ScratchKey {
 public:
  // The process id and a per-process counter keep the keys of parallel processes and successive
  // scratch keys apart; any leftover from an earlier run with the same name is deleted first.
  explicit ScratchKey(HKEY root = HKEY_CURRENT_USER)
      : root_(root),
        path_("Software\\ZubTest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter_++)) {
    RegDeleteTreeA(root_, path_.c_str());
  }
  // Deletes the key with all subkeys and values the test wrote below it.
  ~ScratchKey() { RegDeleteTreeA(root_, path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  static inline int counter_ = 0;
  HKEY root_;
  std::string path_;
};

// ---------------------------------------------------------------- INI files

TEST(WriteIniString, WritesAndReplacesKeys) {
  TempDir dir;
  const std::string ini = dir / "demo.ini";
  WriteIniString(ini, "Options", "Dir", "C:\\Apps\\Demo\\");
  WriteIniString(ini, "Options", "Mode", "full");
  // Key names match case-insensitively: 'dir' replaces Dir's value, while the key keeps its first
  // spelling and position.
  WriteIniString(ini, "Options", "dir", "again");
  EXPECT_EQ(IniValue(ini, "Options", "Dir"), "again");
  EXPECT_EQ(IniKeys(ini, "Options"), (std::vector<std::string>{"Dir", "Mode"}));
}

TEST(WriteIniString, BareFileNameLandsInTheWindowsDirectory) {
  // The process id keeps concurrent runs apart; the file lands in the shared Windows directory, so
  // it is deleted at the end.
  const std::string name = "zubtest-" + std::to_string(GetCurrentProcessId()) + ".ini";
  const std::string inWindows = GetWindowsDir() + "\\" + name;
  // A name without a directory is placed by the profile API in the Windows directory, where it is
  // read back.
  WriteIniString(name, "Options", "Dir", "x");
  EXPECT_EQ(IniValue(inWindows, "Options", "Dir"), "x");
  NativeFileSys().Delete(inWindows);
}

TEST(WriteIniString, RefusedWriteNamesTheFile) {
  TempDir dir;
  // The subdirectory does not exist, so the write is refused and the message names the full path.
  const std::string ini = dir / "missing\\demo.ini";
  try {
    WriteIniString(ini, "Options", "Dir", "x");
    FAIL() << "no exception";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + ini);
  }
}

TEST(TUninstallFile, RecordsArePathsWithEmptyValuesOnceEach) {
  TempDir dir;
  TUninstallFile file(dir / "uninstall.cfg");
  file.WriteString("Program", "Title", "Demo Tool");
  file.Record("UNINS", "C:\\Apps\\Demo\\*.*");
  file.Record("UNINS", "C:\\Apps\\Demo\\Setup\\*.*");
  // The later spelling is ignored; the key keeps the spelling it was first recorded with.
  file.Record("UNINS", "c:\\apps\\demo\\*.*");  // same key, other case
  file.Record("Folders", "C:\\WINDOWS\\Start Menu\\Programs\\Demo");
  EXPECT_EQ(IniKeys(file.FileName(), "UNINS"),
            (std::vector<std::string>{"C:\\Apps\\Demo\\*.*", "C:\\Apps\\Demo\\Setup\\*.*"}));
  EXPECT_EQ(IniValue(file.FileName(), "UNINS", "C:\\Apps\\Demo\\*.*"), "");
  EXPECT_EQ(IniValue(file.FileName(), "Program", "Title"), "Demo Tool");
  const std::string text = ReadFile(file.FileName());
  // Recorded keys have an empty value and are written out as 'key=' followed by CRLF.
  EXPECT_NE(text.find("C:\\Apps\\Demo\\Setup\\*.*=\r\n"), std::string::npos) << text;
}

TEST(TUninstallFile, ErasedSectionsGoOthersStay) {
  TempDir dir;
  TUninstallFile file(dir / "uninstall.cfg");
  file.WriteString("Program", "Title", "Old");
  file.Record("UNINS", "C:\\old.txt");
  file.Record("Registry", "Software\\Old");
  file.Record("Custom", "kept");
  // Only the listed sections go: Custom survives, and Program, which was not erased, has its Title
  // replaced rather than duplicated.
  for (const char* section : {"UNINS", "Folders", "Registry"}) file.EraseSection(section);
  file.WriteString("Program", "Title", "New");
  file.Record("UNINS", "C:\\new.txt");
  EXPECT_EQ(IniKeys(file.FileName(), "UNINS"), std::vector<std::string>{"C:\\new.txt"});
  EXPECT_TRUE(IniKeys(file.FileName(), "Registry").empty());
  EXPECT_EQ(IniKeys(file.FileName(), "Program"), std::vector<std::string>{"Title"});
  EXPECT_EQ(IniValue(file.FileName(), "Program", "Title"), "New");
  EXPECT_EQ(IniKeys(file.FileName(), "Custom"), std::vector<std::string>{"kept"});
}

TEST(TUninstallFile, RefusedRecordRaises) {
  TempDir dir;
  // The 'gone' directory never exists, so Record raises and names the file.
  TUninstallFile file(dir / "gone\\uninstall.cfg");
  try {
    file.Record("UNINS", "C:\\x");
    FAIL() << "no exception";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + (dir / "gone\\uninstall.cfg"));
  }
}

// ---------------------------------------------------------------- registry

TEST(WriteRegistryString, SubKeyFormsNameTheSameKey) {
  // Leading and trailing backslashes on the subkey are ignored, and each spelling ends at
  // Demo\Settings; a fresh scratch key per spelling stops one pass from satisfying the next.
  for (const char* subKey : {"\\Settings\\", "Settings", "\\Settings", "Settings\\"}) {
    SCOPED_TRACE(subKey);
    ScratchKey scratch;
    WriteRegistryString(scratch.Path() + "\\Demo", subKey, "Path", "C:\\Apps\\Demo\\data");
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, scratch.Path() + "\\Demo\\Settings", "Path"), "C:\\Apps\\Demo\\data");
  }
}

TEST(WriteRegistryString, ReplacesAnEarlierValue) {
  ScratchKey scratch;
  WriteRegistryString(scratch.Path(), "Settings", "Path", "first");
  WriteRegistryString(scratch.Path(), "Settings", "Path", "second, longer");
  WriteRegistryString(scratch.Path(), "Settings", "Other", "");
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, scratch.Path() + "\\Settings", "Path"), "second, longer");
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, scratch.Path() + "\\Settings", "Other"), "");
}

TEST(WriteRegistryString, KeyThatCannotBeCreatedIsNamedWithItsLeadingBackslash) {
  ScratchKey scratch;
  const std::string tooLong(300, 'k');  // a key name holds at most 255 characters
  try {
    WriteRegistryString(scratch.Path(), tooLong, "Path", "x");
    FAIL() << "no exception";
  } catch (const ERegistryError& e) {
    // The message puts a backslash before the scratch path joined to the subkey.
    EXPECT_EQ(e.Message(), "Failed to create key \\" + scratch.Path() + "\\" + tooLong);
  }
}

TEST(WriteRegistryString, ValueThatCannotBeSetIsNamed) {
  ScratchKey scratch;
  const std::string tooLong(20000, 'v');  // a value name holds at most 16383 characters
  try {
    WriteRegistryString(scratch.Path(), "Settings", tooLong, "x");
    FAIL() << "no exception";
  } catch (const ERegistryError& e) {
    // The refused value name is quoted in the message.
    EXPECT_EQ(e.Message(), "Failed to set data for '" + tooLong + "'");
  }
}

TEST(WriteUninstallEntry, WrittenOnlyWithAnUninstaller) {
  TempDir dir;
  const std::string title = "Zub Test Product " + std::to_string(GetCurrentProcessId());
  // Clears any leftover from an earlier run; this key is under HKEY_LOCAL_MACHINE, so the test
  // needs rights to write there.
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKeyOf(title).c_str());
  // Without uninstaller.exe in the directory, nothing is written and false comes back.
  EXPECT_FALSE(WriteUninstallEntry(dir.Path(), title));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKeyOf(title)));

  WriteFile(dir / "uninstaller.exe", "MZ");
  EXPECT_TRUE(WriteUninstallEntry(dir.Path(), title));
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, UninstallKeyOf(title), "DisplayName"), title);
  // UninstallString is the quoted uninstaller path, followed by the title as its argument.
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, UninstallKeyOf(title), "UninstallString"),
            "\"" + (dir / "uninstaller.exe") + "\" " + title);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKeyOf(title).c_str());
}

TEST(WriteUninstallEntry, BackslashInTheTitleNestsTheKey) {
  TempDir dir;
  WriteFile(dir / "uninstaller.exe", "MZ");
  const std::string top = "Zub Test " + std::to_string(GetCurrentProcessId());
  const std::string title = top + "\\Edition 2";
  EXPECT_TRUE(WriteUninstallEntry(dir.Path(), title));
  // The backslash splits the title into key and subkey, while DisplayName keeps the full title;
  // deleting the top key removes both.
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, UninstallKeyOf(top) + "\\Edition 2", "DisplayName"), title);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, UninstallKeyOf(top).c_str());
}

// ---------------------------------------------------------------- INI and registry items

TEST(WriteRegIniItem, IniItemsRecordTheFileAndWriteTheKey) {
  TempDir dir;
  TUninstallFile uninstall(dir / "uninstall.cfg");
  const std::string ini = dir / "Demo.INI";
  // The item reads target~section~key~value; with a full INI path as target, the directory
  // argument has no effect on where it is written.
  WriteRegIniItem(ini + "~Options~Dir~C:\\Apps\\Demo\\", "C:\\WINDOWS", uninstall);
  WriteRegIniItem(ini + "~Options~Dir", "C:\\WINDOWS", uninstall);  // too few fields: the last repeats
  WriteRegIniItem(ini + "~Options~Cmd~a~b~c", "C:\\WINDOWS", uninstall);  // the value keeps its "~"
  EXPECT_EQ(IniValue(ini, "Options", "Dir"), "Dir");
  EXPECT_EQ(IniValue(ini, "Options", "Cmd"), "a~b~c");
  // Three items for one file still leave a single UNINS record.
  EXPECT_EQ(IniKeys(uninstall.FileName(), "UNINS"), std::vector<std::string>{ini});
}

TEST(WriteRegIniItem, BareIniNameIsRecordedInTheWindowsDirectory) {
  TempDir dir;
  TUninstallFile uninstall(dir / "uninstall.cfg");
  const std::string name = "zubitem-" + std::to_string(GetCurrentProcessId()) + ".ini";
  // A bare INI name is placed in the given Windows directory, and that full path is what gets
  // recorded.
  WriteRegIniItem(name + "~Options~Dir~x", GetWindowsDir(), uninstall);
  EXPECT_EQ(IniValue(GetWindowsDir() + "\\" + name, "Options", "Dir"), "x");
  EXPECT_EQ(IniKeys(uninstall.FileName(), "UNINS"), std::vector<std::string>{GetWindowsDir() + "\\" + name});
  NativeFileSys().Delete(GetWindowsDir() + "\\" + name);
}

TEST(WriteRegIniItem, RegistryItemsRecordTheTargetKey) {
  TempDir dir;
  ScratchKey scratch;
  TUninstallFile uninstall(dir / "uninstall.cfg");
  // For a registry target, the second field is a subkey below it, with its trailing backslash
  // ignored, followed by value name and data.
  WriteRegIniItem(scratch.Path() + "~Settings\\~Path~C:\\Apps\\Demo\\data", "C:\\WINDOWS", uninstall);
  WriteRegIniItem(scratch.Path() + "~Other~Name~x", "C:\\WINDOWS", uninstall);
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, scratch.Path() + "\\Settings", "Path"), "C:\\Apps\\Demo\\data");
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, scratch.Path() + "\\Other", "Name"), "x");
  // Both items share one target, which is recorded once; the subkeys are not recorded.
  EXPECT_EQ(IniKeys(uninstall.FileName(), "Registry"), std::vector<std::string>{scratch.Path()});
}

// A target that spells out HKEY_CURRENT_USER means the key below it, not a key
// of that name.
TEST(WriteRegIniItem, TargetNamingTheRootWritesBelowIt) {
  TempDir dir;
  ScratchKey scratch;
  TUninstallFile uninstall(dir / "uninstall.cfg");
  WriteRegIniItem("HKEY_CURRENT_USER\\" + scratch.Path() + "~Settings~Path~x", "C:\\WINDOWS", uninstall);
  // Both the full root name and lower-case 'hkcu' are stripped, and the recorded key is the part
  // after the root.
  WriteRegIniItem("hkcu\\" + scratch.Path() + "~Settings~Name~y", "C:\\WINDOWS", uninstall);
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, scratch.Path() + "\\Settings", "Path"), "x");
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, scratch.Path() + "\\Settings", "Name"), "y");
  EXPECT_EQ(IniKeys(uninstall.FileName(), "Registry"), std::vector<std::string>{scratch.Path()});
  HKEY literal = nullptr;
  // No key literally named HKEY_CURRENT_USER appeared below the user's root.
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", 0, KEY_READ, &literal), ERROR_SUCCESS);
  if (literal) RegCloseKey(literal);
}

}  // namespace
}  // namespace zub
