// PATH lines of the AUTOEXEC.BAT block given effect through an environment in
// the registry (a key of the test's own, not the system's environment).
#include "win/environment_path.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "testing/temp_dir.h"
#include "win/registry_writer.h"

namespace zub {
namespace {

using Entries = std::vector<std::string>;

// A line names directories only when it begins, after optional blanks, with the word PATH in any
// case, followed by a blank or tab. Entries are trimmed; empty ones and %PATH% in any case are
// dropped. A repeat that differs only in case or a trailing backslash is skipped, keeping the
// first spelling, so 'PATHS', 'PATH=' and 'REM PATH' name nothing.
TEST(PathLineEntries, WhatALineNames) {
  struct Case {
    const char* line;
    Entries entries;
  } cases[] = {
      {"PATH %PATH%;C:\\ZUBDEMO", {"C:\\ZUBDEMO"}},
      {"PATH C:\\DOS;C:\\TOOLS", {"C:\\DOS", "C:\\TOOLS"}},
      {"  path c:\\a ; %path% ;; c:\\b;", {"c:\\a", "c:\\b"}},
      {"PATH\tC:\\TAB", {"C:\\TAB"}},
      {"PATH C:\\A;c:\\a\\;C:\\B", {"C:\\A", "C:\\B"}},  // each once
      {"PATH %PATH%", {}},
      {"PATH", {}},
      {"PATH ;", {}},
      {"PATHS C:\\X", {}},
      {"SET PATH", {}},  // a SET line arrives without its value
      {"REM PATH C:\\X", {}},
      {"PATH=C:\\X", {}},
      {"", {}},
  };
  // The line is streamed with a failure so the failing case is named.
  for (const Case& c : cases) EXPECT_EQ(PathLineEntries(c.line), c.entries) << c.line;
}

TEST(AppendPathEntries, OnlyWhatIsNotThereIsAppended) {
  // Stands in for environment expansion: only the %SystemRoot% entry changes, which lets the table
  // show that existing entries are compared after expansion.
  const auto expand = [](const std::string& s) {
    return s == "%SystemRoot%\\system32" ? std::string("C:\\WINDOWS\\system32") : s;
  };
  struct Case {
    const char* value;
    Entries entries;
    const char* expected;
    Entries added;
  } cases[] = {
      {"C:\\WINDOWS", {"C:\\ZUB"}, "C:\\WINDOWS;C:\\ZUB", {"C:\\ZUB"}},
      {"", {"C:\\ZUB", "D:\\X"}, "C:\\ZUB;D:\\X", {"C:\\ZUB", "D:\\X"}},
      {"C:\\WINDOWS;", {"C:\\ZUB"}, "C:\\WINDOWS;C:\\ZUB", {"C:\\ZUB"}},
      {"c:\\zub\\;C:\\WINDOWS", {"C:\\ZUB"}, "c:\\zub\\;C:\\WINDOWS", {}},
      {"%SystemRoot%\\system32;C:\\A", {"C:\\WINDOWS\\SYSTEM32", "C:\\B"}, "%SystemRoot%\\system32;C:\\A;C:\\B",
       {"C:\\B"}},
      {"C:\\A; C:\\B ;C:\\A", {"C:\\B", "C:\\C", "c:\\c"}, "C:\\A; C:\\B ;C:\\A;C:\\C", {"C:\\C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Entries added;
    // Per the table, a wanted entry is skipped when the value already holds it, compared
    // case-insensitively, ignoring a trailing backslash and surrounding blanks, after expansion.
    // Repeats among the wanted entries count once, a trailing semicolon is not doubled, and
    // existing text is never rewritten. E.g. 'C:\A; C:\B ;C:\A' with B, C, c gains only ';C:\C'.
    EXPECT_EQ(AppendPathEntries(c.value, c.entries, expand, added), c.expected);
    EXPECT_EQ(added, c.added);
  }
}

class EnvironmentTest : public ::testing::Test {
 protected:
  // Each case works in its own HKCU key, deleted before and after, so a run that aborts leaves
  // nothing behind for the next.
  void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, testKey.c_str()); }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, testKey.c_str()); }

  PathEnvironment Environment() {
    // The environment is an Environment subkey of the test key, labelled 'HKCU' in records; the
    // callback only counts how often a change is announced.
    return {HKEY_CURRENT_USER, testKey + "\\Environment", "HKCU", [this] { ++announced; }};
  }
  // Writes the value named PATH with its terminating NUL counted in the size; Path() reads it as
  // 'Path', which the registry treats as the same name.
  void SetPath(DWORD type, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Environment().Key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "PATH", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The value and its type; type 0 when there is none.
  std::pair<DWORD, std::string> Path() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, Environment().Key.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
      return {0, ""};
    std::vector<char> data(70000, '\0');
    // 70000 bytes covers the 32767-character limit with room to spare; one byte is held back so
    // the data always ends in a NUL even if the stored string lacks one.
    DWORD type = 0, size = static_cast<DWORD>(data.size() - 1);
    LONG r = RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? std::make_pair(type, std::string(data.data())) : std::make_pair(DWORD(0), std::string());
  }
  std::vector<std::string> Records() {
    char buffer[8192] = {};
    DWORD n = GetPrivateProfileSectionA(kEnvironmentRecordSection, buffer, sizeof buffer, uninstall.FileName().c_str());
    std::vector<std::string> lines;
    // The section comes back as NUL-terminated key=value strings, and n excludes the final extra
    // NUL; each step skips one string and its terminator.
    for (DWORD i = 0; i < n; i += static_cast<DWORD>(lines.back().size()) + 1) lines.push_back(buffer + i);
    return lines;
  }

  // A key of each case's own: CTest runs the cases side by side in one prefix.
  const std::string testKey = std::string("Software\\ZubEnvironmentTest\\") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  testing::TempDir dir;
  // The uninstall file in which each added entry is recorded under a running number.
  TUninstallFile uninstall{dir / "uninstall.cfg"};
  int announced = 0;
};

// Markers and the SET line name nothing; the two PATH lines name C:\ZUBDEMO twice and C:\TOOLS
// once.
const std::vector<std::string> kBlock = {"REM - Starting Zubcraft Update", "SET DEMO", "PATH %PATH%;C:\\ZUBDEMO",
                                         "PATH C:\\TOOLS;C:\\ZUBDEMO", "REM - End of Zubcraft"};

TEST_F(EnvironmentTest, EntriesAppendedTypeKeptRecordedOnceAnnounced) {
  SetPath(REG_EXPAND_SZ, "%SystemRoot%\\system32;C:\\TOOLS\\");
  // C:\TOOLS is already present as 'C:\TOOLS\', so only C:\ZUBDEMO is appended and returned, and
  // REG_EXPAND_SZ is kept.
  EXPECT_EQ(AddPathLinesToEnvironment(kBlock, Environment(), uninstall), Entries{"C:\\ZUBDEMO"});
  EXPECT_EQ(Path(), std::make_pair(DWORD(REG_EXPAND_SZ), std::string("%SystemRoot%\\system32;C:\\TOOLS\\;C:\\ZUBDEMO")));
  // A record reads root label~value name~entry, keyed by its number from 1.
  EXPECT_EQ(Records(), Entries{"1=HKCU~PATH~C:\\ZUBDEMO"});
  EXPECT_EQ(announced, 1);

  // Again: everything is there already; nothing changes, nothing is announced.
  EXPECT_EQ(AddPathLinesToEnvironment(kBlock, Environment(), uninstall), Entries{});
  EXPECT_EQ(Path().second, "%SystemRoot%\\system32;C:\\TOOLS\\;C:\\ZUBDEMO");
  EXPECT_EQ(Records(), Entries{"1=HKCU~PATH~C:\\ZUBDEMO"});
  EXPECT_EQ(announced, 1);

  // Taken out by hand and installed again: added again, still one record;
  // a new entry gets the next number.
  SetPath(REG_SZ, "C:\\OTHER");
  EXPECT_EQ(AddPathLinesToEnvironment({"PATH %PATH%;C:\\ZUBDEMO;D:\\NEW"}, Environment(), uninstall),
            (Entries{"C:\\ZUBDEMO", "D:\\NEW"}));
  // The REG_SZ type set by hand is kept; the type is only chosen when no value exists.
  EXPECT_EQ(Path(), std::make_pair(DWORD(REG_SZ), std::string("C:\\OTHER;C:\\ZUBDEMO;D:\\NEW")));
  EXPECT_EQ(Records(), (Entries{"1=HKCU~PATH~C:\\ZUBDEMO", "2=HKCU~PATH~D:\\NEW"}));
  EXPECT_EQ(announced, 2);
}

TEST_F(EnvironmentTest, MissingPathIsMadeExpandable) {
  // With no PATH value, the entries are added in the order the lines first name them, each gets a
  // record, and the new value is REG_EXPAND_SZ.
  EXPECT_EQ(AddPathLinesToEnvironment(kBlock, Environment(), uninstall), (Entries{"C:\\ZUBDEMO", "C:\\TOOLS"}));
  EXPECT_EQ(Path(), std::make_pair(DWORD(REG_EXPAND_SZ), std::string("C:\\ZUBDEMO;C:\\TOOLS")));
  EXPECT_EQ(Records(), (Entries{"1=HKCU~PATH~C:\\ZUBDEMO", "2=HKCU~PATH~C:\\TOOLS"}));
}

TEST_F(EnvironmentTest, NothingToDo) {
  // No PATH line, or no environment (a system that reads AUTOEXEC.BAT itself).
  EXPECT_EQ(AddPathLinesToEnvironment({"SET DEMO", "PATH %PATH%"}, Environment(), uninstall), Entries{});
  // A default-constructed PathEnvironment is the no-environment case: no entries are returned, and
  // the checks below confirm the registry and records stay untouched.
  EXPECT_EQ(AddPathLinesToEnvironment(kBlock, PathEnvironment{}, uninstall), Entries{});
  EXPECT_EQ(Path().first, 0u);
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(announced, 0);
}

TEST_F(EnvironmentTest, ValuesThatCannotTakeTheEntriesStayAsTheyWere) {
  // Not text.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Environment().Key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD number = 7;
  // A DWORD under the name Path is refused with ERegistryError instead of being treated as text,
  // and it keeps its type.
  RegSetValueExA(key, "Path", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
  EXPECT_THROW(AddPathLinesToEnvironment(kBlock, Environment(), uninstall), ERegistryError);
  EXPECT_EQ(Path().first, DWORD(REG_DWORD));

  // Too long for the environment.
  const std::string full(kMaxEnvironmentValue - 5, 'x');
  SetPath(REG_EXPAND_SZ, full);
  try {
    AddPathLinesToEnvironment(kBlock, Environment(), uninstall);
    ADD_FAILURE() << "no error";
  } catch (const EPathTooLong& e) {
    EXPECT_EQ(e.Message(),
              "PATH in the environment cannot take C:\\ZUBDEMO;C:\\TOOLS: it would grow beyond 32767 characters");
  }
  // After the refusal, nothing was written, recorded or announced.
  EXPECT_EQ(Path().second, full);
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(announced, 0);
}

}  // namespace
}  // namespace zub
