// The matching rules of an uninstall and the plan drawn from the records and
// the files found.
#include "script/uninstall_rules.h"

#include <gtest/gtest.h>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "script/uninstall_plan.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

using Lines = std::vector<std::string>;

// Matching ignores letter case. "?" stands for exactly one letter, and "name.*" also matches the
// name with no extension. "Zub Demo.*" reaches neither "Zub Demo2.lnk" nor "Zub Demo Read Me.lnk".
TEST(MatchesFilePattern, OneFolderPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "readme.txt", true},          {"*.*", "README", true},
      {"Zub Demo.*", "Zub Demo.lnk", true}, {"Zub Demo.*", "zub demo.LNK", true},
      {"Zub Demo.*", "Zub Demo", true},     {"Zub Demo.*", "Zub Demo Read Me.lnk", false},
      {"Zub Demo.*", "Zub Demo2.lnk", false}, {"*.txt", "a.txtx", false},
      {"a?c.dat", "abc.dat", true},         {"a?c.dat", "ac.dat", false},
      {"demo.exe", "DEMO.EXE", true},       {"demo.exe", "demo.exe.bak", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesFilePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  // As the second check shows, a "?" in a folder part does not make the path count as having
  // wildcards.
  EXPECT_TRUE(HasWildcards("C:\\Demo\\*.*"));
  EXPECT_FALSE(HasWildcards("C:\\Dem?o\\demo.exe"));
}

// kOurs is a whole block from the start line to the end line, with CR LF endings; kOurLines holds
// the same lines without endings, as they are recorded.
const char* const kOurs =
    "REM - Starting Zubcraft Update\r\nREM ZUB DEMO\r\nPATH %PATH%;C:\\ZUB\r\nREM - End of Zubcraft\r\n";
const Lines kOurLines = {"REM - Starting Zubcraft Update", "REM ZUB DEMO", "PATH %PATH%;C:\\ZUB",
                         "REM - End of Zubcraft"};

// Only runs of lines equal to the recorded block are removed. The bytes around a block, line ends
// included, stay exactly as they were, and Found reports whether a block was removed.
TEST(RemoveAutoexecBlocks, OursGoesEveryOtherByteStays) {
  // The bare "\n" endings make any change to the neighbouring block's bytes show up in the
  // comparison.
  const std::string other = "REM other product\nSET OTHER=1\n";  // line ends of its own
  struct Case {
    const char* name;
    std::string text;
    Lines recorded;
    bool found;
    std::string left;
  } cases[] = {
      {"another block after ours", "@ECHO OFF\r\n" + std::string(kOurs) + other, kOurLines, true,
       "@ECHO OFF\r\n" + other},
      {"the file's last line without its end", "@ECHO OFF\r\n" + std::string(kOurs) + "SET LAST=1", kOurLines, true,
       "@ECHO OFF\r\nSET LAST=1"},
      {"two of ours, another between",
       std::string(kOurs) + other + kOurs, [] {
         // Two blocks in the file call for two recorded copies: the lines appear twice in a row.
         Lines two = kOurLines;
         two.insert(two.end(), kOurLines.begin(), kOurLines.end());
         return two;
       }(), true, other},
      {"the same block twice, one recorded: the later goes", std::string(kOurs) + kOurs, kOurLines, true, kOurs},
      {"a line of ours changed", "@ECHO OFF\r\n" + StringReplaceAll(kOurs, "C:\\ZUB", "C:\\MOVED"), kOurLines, false,
       "@ECHO OFF\r\n" + StringReplaceAll(kOurs, "C:\\ZUB", "C:\\MOVED")},
      {"a line inserted into ours", StringReplaceAll(kOurs, "REM ZUB DEMO\r\n", "REM ZUB DEMO\r\nX\r\n"), kOurLines,
       false, StringReplaceAll(kOurs, "REM ZUB DEMO\r\n", "REM ZUB DEMO\r\nX\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Where a line was changed or inserted, nothing is removed and the text comes back unchanged
    // with Found false.
    const AutoexecRemoval r = RemoveAutoexecBlocks(c.text, c.recorded);
    EXPECT_EQ(r.Found, c.found);
    EXPECT_EQ(r.Text, c.left);
  }
  // HoldsNothingElse is true for text with only blanks, line ends and the \x1a byte; a "REM" line
  // counts as content.
  EXPECT_TRUE(HoldsNothingElse(RemoveAutoexecBlocks(kOurs, kOurLines).Text));
  EXPECT_TRUE(HoldsNothingElse("\r\n \t\r\n\x1a"));
  EXPECT_FALSE(HoldsNothingElse("\r\nREM\r\n"));
}

// Entries are compared without regard to case, and only the last equal entry goes. Empty entries
// and a trailing ";" from others survive. Recorded entries not present go to notFound.
TEST(RemovePathEntries, OnlyTheRecordedEntriesGo) {
  struct Case {
    const char* value;
    Lines entries;
    const char* left;
    Lines notFound;
  } cases[] = {
      {"C:\\WINDOWS;C:\\Zub;C:\\Tools", {"C:\\Zub"}, "C:\\WINDOWS;C:\\Tools", {}},
      {"C:\\Zub;C:\\Tools", {"c:\\zub"}, "C:\\Tools", {}},
      {"C:\\Tools;C:\\Zub", {"C:\\Zub"}, "C:\\Tools", {}},
      {"C:\\Zub", {"C:\\Zub"}, "", {}},
      // Someone else's entry of the same name stays: the last one is ours.
      {"C:\\Zub;C:\\Tools;C:\\Zub", {"C:\\Zub"}, "C:\\Zub;C:\\Tools", {}},
      {"%SystemRoot%;;C:\\Zub;", {"C:\\Zub"}, "%SystemRoot%;;", {}},
      {"C:\\Tools", {"C:\\Zub", "C:\\Tools"}, "", {"C:\\Zub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Lines notFound;
    EXPECT_EQ(RemovePathEntries(c.value, c.entries, &notFound), c.left);
    EXPECT_EQ(notFound, c.notFound);
  }
}

// "Software" with or without backslashes, the empty key and "\" are all protected; a key below
// Software is not.
TEST(UninstallRules, ProtectedKeysFoldersAndPaths) {
  for (const char* key : {"Software", "software\\", "\\SOFTWARE", "", "\\"}) EXPECT_TRUE(IsProtectedRegistryKey(key)) << key;
  for (const char* key : {"Software\\Zubcraft", "Zubcraft"}) EXPECT_FALSE(IsProtectedRegistryKey(key)) << key;
  // Deeper paths come before the folders that hold them: Data before Demo before Apps.
  EXPECT_EQ(DeepestFirst({"C:\\Apps\\", "C:\\Apps\\Demo\\", "C:\\Apps\\Demo\\Data\\", "C:\\Other\\Start\\"}),
            (Lines{"C:\\Apps\\Demo\\Data\\", "C:\\Other\\Start\\", "C:\\Apps\\Demo\\", "C:\\Apps\\"}));
  // The comparison ignores case and the folder counts as within itself, but "C:\Apps2" is not
  // within "C:\Apps".
  EXPECT_TRUE(PathIsWithin("C:\\Apps\\Demo\\x.exe", "c:\\apps\\"));
  EXPECT_TRUE(PathIsWithin("C:\\Apps", "C:\\Apps\\"));
  EXPECT_FALSE(PathIsWithin("C:\\Apps2\\x.exe", "C:\\Apps"));
}

// A small installation on disk: the install directory, a Windows directory
// with a desktop and an INI file, and records naming them.
class RemovalPlanTest : public ::testing::Test {
 protected:
  // Every directory is created before the files written into it. The records start with only the
  // classic sections, so Tracked stays false until Track runs.
  void SetUp() override {
    NativeFileSys().MakeDirectory(demo);
    NativeFileSys().MakeDirectory(demo + "\\Data");
    NativeFileSys().MakeDirectory(demo + "\\Data\\Deep");
    NativeFileSys().MakeDirectory(demo + "\\Setup");
    NativeFileSys().MakeDirectory(win);
    NativeFileSys().MakeDirectory(win + "\\Desktop");
    for (const std::string& f : {demo + "\\demo.exe", demo + "\\uninstaller.exe", demo + "\\uninstall.cfg",
                                 demo + "\\user.txt", demo + "\\Data\\a.dat", demo + "\\Data\\Deep\\deep.dat",
                                 win + "\\Desktop\\Demo.lnk", win + "\\Desktop\\Demo Read Me.lnk",
                                 win + "\\shared.dll", win + "\\demo.ini", win + "\\Start.lnk"})
      testing::WriteFile(f, "x");
    records.Title = "Demo";
    records.Unins = {demo + "\\*.*", demo + "\\Setup\\*.*", demo + "\\Data\\a.dat", win + "\\Desktop\\Demo.*",
                     win + "\\shared.dll", win + "\\demo.ini"};
    records.Folders = {win + "\\Desktop\\Group"};
    records.Registry = {"Software\\Z\\D"};
  }

  // Besides the created paths, Track records gone.txt, which is never written, and the protected
  // "Software" key, so the plan has to pass over both.
  void Track() {
    records.Tracked = true;
    records.Created = {demo + "\\",         demo + "\\uninstall.cfg",   demo + "\\demo.exe",
                       demo + "\\uninstaller.exe", demo + "\\Data\\",   demo + "\\Data\\a.dat",
                       win + "\\Desktop\\Demo.lnk", win + "\\Start.lnk", win + "\\gone.txt"};
    records.IniKeys = {{win + "\\demo.ini", "S", "K"}};
    records.IniFiles = {win + "\\demo.ini"};
    records.RegistryKeys = {{"HKCU", "Software"}, {"HKCU", "Software\\Z"}, {"HKCU", "Software\\Z\\D"}};
  }

  // The uninstaller's own path is passed in so that the plan can hold it apart from Files and
  // decide RemoveUninstaller on its own.
  RemovalPlan Plan() { return PlanRemoval(records, demo + "\\uninstaller.exe", NativeFileSys()); }

  // dir is declared before demo and win because members are initialised in declaration order, and
  // both paths are built from dir.
  testing::TempDir dir;
  const std::string demo = dir / "Demo";
  const std::string win = dir / "Windows";
  UninstallRecords records;
};

TEST_F(RemovalPlanTest, OnlyWhatTheInstallCreatedGoes) {
  Track();
  const RemovalPlan plan = Plan();
  // Patterns reach files of their own folder only; the uninstaller and
  // uninstall.cfg are left for the end; a created file no pattern names goes
  // too; the INI file follows its own rule.
  EXPECT_EQ(plan.Files, (Lines{demo + "\\demo.exe", demo + "\\Data\\a.dat", win + "\\Desktop\\Demo.lnk", win + "\\Start.lnk"}));
  EXPECT_EQ(plan.KeptFiles, (Lines{demo + "\\user.txt", win + "\\shared.dll"}));
  EXPECT_EQ(plan.IniFiles, (Lines{win + "\\demo.ini"}));
  EXPECT_TRUE(plan.UnrecordedIniFiles.empty());
  // Folders drop the recorded trailing backslash and come deepest first; the Setup and Deep
  // folders were never recorded as created, and neither is listed.
  EXPECT_EQ(plan.Folders, (Lines{demo + "\\Data", demo}));
  ASSERT_EQ(plan.RegistryKeys.size(), 2u);
  // "Software" is protected, so only Z\D and Z remain, deepest first.
  EXPECT_EQ(plan.RegistryKeys[0].Key, "Software\\Z\\D");
  EXPECT_EQ(plan.RegistryKeys[1].Key, "Software\\Z");
  EXPECT_TRUE(plan.UnrecordedRegistryKeys.empty());
  EXPECT_TRUE(plan.RemoveUninstaller);
}

TEST_F(RemovalPlanTest, AnUninstallerTheInstallDidNotCreateStays) {
  Track();
  // Index 3 of Created is the uninstaller.exe entry.
  records.Created.erase(records.Created.begin() + 3);
  EXPECT_FALSE(Plan().RemoveUninstaller);
}

// The uninstaller and demo.exe are named one by one in UNINS, and an install.exe appears in the
// folder.
TEST_F(RemovalPlanTest, WithoutRecordsOfItsOwnTheClassicSectionsDecide) {
  records.Unins.insert(records.Unins.begin() + 1, {demo + "\\demo.exe", demo + "\\uninstaller.exe"});
  testing::WriteFile(demo + "\\install.exe", "MZ");
  const RemovalPlan plan = Plan();
  // "Demo\*.*" alone could be any folder: of what it holds only the setup
  // files go; the files recorded one by one go.
  EXPECT_EQ(plan.Files, (Lines{demo + "\\install.exe", demo + "\\demo.exe", demo + "\\Data\\a.dat",
                               win + "\\Desktop\\Demo.lnk", win + "\\shared.dll"}));
  // An untracked plan keeps no list of files left behind.
  EXPECT_TRUE(plan.KeptFiles.empty());
  // Which keys and values were written is not known: nothing of them is touched.
  EXPECT_EQ(plan.UnrecordedIniFiles, (Lines{win + "\\demo.ini"}));
  EXPECT_TRUE(plan.IniKeys.empty());
  EXPECT_EQ(plan.UnrecordedRegistryKeys, (Lines{"Software\\Z\\D"}));
  EXPECT_TRUE(plan.RegistryKeys.empty());
  // The recorded program group is removed even though it is absent on disk, ahead of the install
  // folders.
  EXPECT_EQ(plan.Folders, (Lines{win + "\\Desktop\\Group", demo + "\\Data", demo}));
  // UNINS names the uninstaller, which is enough when there are no Created records.
  EXPECT_TRUE(plan.RemoveUninstaller);
}

}  // namespace
}  // namespace zub
