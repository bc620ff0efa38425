/*
 * Checks how setup lines become a marked AUTOEXEC.BAT block and how that block is appended to the
 * file. BuildAutoexecBlock upper-cases each line. It replaces <ROOT> with the given root and other
 * <...> macros with what the MacroResolver returns, using the short form where one exists. It adds
 * /Y after a standalone COPY and wraps the result between two REM marker lines. UpdateAutoexec
 * reads the existing file, writes a backup beside it, then rewrites the file with the block
 * appended and CRLF on every line; the failure tests show the original file is left unchanged
 * whichever step fails.
 */
#include "win/autoexec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>

#include "base/exceptions.h"
#include "testing/temp_dir.h"
#include "win/routines.h"
#include "win/tests/fault_fs.h"

namespace zub {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Lines = std::vector<std::string>;

// The map is captured by value, so the resolver outlives its argument; only an exact,
// case-sensitive key match resolves, and anything else gives nullopt, so unknown macros stay as
// written.
MacroResolver FromMap(std::map<std::string, std::string> dirs) {
  return [dirs](const std::string& macro) -> std::optional<std::string> {
    auto it = dirs.find(macro);
    if (it == dirs.end()) return std::nullopt;
    return it->second;
  };
}

// Sorted so that directory contents can be compared regardless of the order Enumerate yields them.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const FindEntry& e : NativeFileSys().Enumerate(dir + "\\*.*")) names.push_back(e.Name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BuildAutoexecBlock, LineRules) {
  TempDir dir;
  // The blanks in the name give the directory a short form distinct from its long one.
  const std::string install = dir / "Demo Tool Install";
  NativeFileSys().MakeDirectory(install);
  const std::string shortInstall = ShortPathOf(install);
  // On a volume without short names, the test stops here instead of giving misleading substitution
  // results.
  ASSERT_NE(shortInstall, install);
  // Never created, so it has no short form and the block must carry the long path as resolved.
  const std::string missing = dir / "Not Created Yet";
  MacroResolver resolve = FromMap({{"<INSTALLDIR>", install}, {"<SUB1>", missing}});

  struct Case {
    std::string line, expected;
  } cases[] = {
      {"copy <ROOT>x.cfg <INSTALLDIR>", "COPY/Y C:\\X.CFG " + shortInstall},
      {"xcopy a b", "XCOPY/Y A B"},                          // the first "COPY" is inside XCOPY
      {"SET COPYCMD=/Y", "SET COPYCMD=/Y"},                  // no blank after COPY: no switch
      {"PATH <ROOT>DOS;<ROOT>TOOLS", "PATH C:\\DOS;C:\\TOOLS"},
      {"SET DATA=<SUB1>", "SET DATA=" + missing},            // no short form: the long path
      {"sort < a.txt", "SORT < A.TXT"},                      // a "<" of its own stays
      {"echo <UNKNOWN> <installdir>", "ECHO <UNKNOWN> " + shortInstall},
      {"SET A=<INSTALLDIR>;<INSTALLDIR>", "SET A=" + shortInstall + ";" + shortInstall},
      {"SET DEMO", "SET DEMO"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The root 'C:\' is what <ROOT> becomes; e.g. '<ROOT>x.cfg' turns into 'C:\X.CFG' after
    // upper-casing.
    Lines block = BuildAutoexecBlock({c.line}, "C:\\", resolve);
    // Always three lines: opening marker, the converted line, closing marker; even an empty input
    // line yields its own line.
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[0], "REM - Starting Zubcraft Update");
    EXPECT_EQ(block[1], c.expected) << c.line;
    EXPECT_EQ(block[2], "REM - End of Zubcraft");
  }
}

TEST(BuildAutoexecBlock, CompoundMacroIsTakenWhole) {
  // The expected output shows that '<SUB2><WINDOWS>' is looked up as a single macro, while the
  // lone '<WINDOWS>' after the semicolon resolves on its own; neither path exists, so both come
  // through unshortened.
  MacroResolver resolve = FromMap({{"<SUB2><WINDOWS>", "C:\\Missing\\Sub2"}, {"<WINDOWS>", "C:\\Missing\\Win"}});
  Lines block = BuildAutoexecBlock({"set a=<sub2><windows>;<windows>"}, "C:\\", resolve);
  EXPECT_EQ(block[1], "SET A=C:\\Missing\\Sub2;C:\\Missing\\Win");
}

TEST(DirMacroResolver, FirstEqualMacroWins) {
  // Macro names and directories are paired by index; '<SUB1>' appears at positions 1 and 3, and
  // the first pairing, 'C:\S1', is the one returned.
  MacroResolver resolve = DirMacroResolver({"", "<SUB1>", "<INSTALLDIR>", "<SUB1>"}, {"C:\\E", "C:\\S1", "C:\\I", "C:\\S2"});
  EXPECT_EQ(resolve("<SUB1>"), std::optional<std::string>("C:\\S1"));
  EXPECT_EQ(resolve("<INSTALLDIR>"), std::optional<std::string>("C:\\I"));
  EXPECT_EQ(resolve(""), std::nullopt);
  EXPECT_EQ(resolve("<sub1>"), std::nullopt);  // lines are upper-cased before they ask
}

TEST(BuildAutoexecBlock, KeepsTheOrderOfTheLines) {
  // With no macros in the lines, a null resolver is passed, and each line comes out upper-cased in
  // its input position.
  Lines block = BuildAutoexecBlock({"a", "b", "c"}, "C:\\", nullptr);
  EXPECT_EQ(block, (Lines{"REM - Starting Zubcraft Update", "A", "B", "C", "REM - End of Zubcraft"}));
}

TEST(SplitTextLines, LineEnds) {
  // CRLF, LF and a lone CR each end a line; a final line end adds no empty line, but an empty line
  // between two ends is kept, as 'b\r\n\r\nc' gives 'b', '', 'c'.
  EXPECT_EQ(SplitTextLines(""), Lines{});
  EXPECT_EQ(SplitTextLines("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\rb\r\n\r\nc"), (Lines{"a", "b", "", "c"}));
}

class UpdateAutoexecTest : public ::testing::Test {
 protected:
  std::string Autoexec() const { return root / "AUTOEXEC.BAT"; }
  // The backup sits beside the file under a fixed lower-case name, which Names checks exactly.
  std::string Backup() const { return root / "autoexec.zub"; }
  // Root 'C:\' and no resolver, so only <ROOT> may appear in these lines.
  void Update(const Lines& lines) { UpdateAutoexec(lines, "C:\\", nullptr, Autoexec()); }

  TempDir root;
};

TEST_F(UpdateAutoexecTest, TwoUpdatesGiveTwoBlocksAndTheBackupHoldsTheFirst) {
  // The original mixes CRLF with a bare LF; after the update, every old line ends in CRLF too.
  WriteFile(Autoexec(), "@echo off\r\nPath C:\\Dos\n");
  Update({"set a=1"});
  const std::string afterFirst = "@echo off\r\nPath C:\\Dos\r\n"
                                 "REM - Starting Zubcraft Update\r\nSET A=1\r\nREM - End of Zubcraft\r\n";
  EXPECT_EQ(ReadFile(Autoexec()), afterFirst);
  // The backup holds the content from before the block, also with CRLF line ends.
  EXPECT_EQ(ReadFile(Backup()), "@echo off\r\nPath C:\\Dos\r\n");

  // A second update appends a second block rather than replacing the first, and the backup now
  // holds the file as it was after the first update.
  Update({"set b=2"});
  EXPECT_EQ(ReadFile(Autoexec()),
            afterFirst + "REM - Starting Zubcraft Update\r\nSET B=2\r\nREM - End of Zubcraft\r\n");
  EXPECT_EQ(ReadFile(Backup()), afterFirst);
  EXPECT_EQ(Names(root.Path()), (std::vector<std::string>{"AUTOEXEC.BAT", "autoexec.zub"}));
}

TEST_F(UpdateAutoexecTest, MissingFileIsCreatedWithTheBlockAndNoBackup) {
  // With no AUTOEXEC.BAT present, no backup is made and the new file holds only the block.
  Update({"path <ROOT>dos"});
  EXPECT_EQ(ReadFile(Autoexec()), "REM - Starting Zubcraft Update\r\nPATH C:\\DOS\r\nREM - End of Zubcraft\r\n");
  EXPECT_EQ(Names(root.Path()), std::vector<std::string>{"AUTOEXEC.BAT"});
}

TEST_F(UpdateAutoexecTest, FileThatCannotBeReadFailsAndIsLeftAlone) {
  WriteFile(Autoexec(), "old\r\n");
  // Share mode 0 blocks every other open, so the update fails at reading, before any backup is
  // written.
  HANDLE locked = CreateFileA(Autoexec().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  try {
    Update({"set a=1"});
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + Autoexec());
  }
  CloseHandle(locked);
  EXPECT_EQ(ReadFile(Autoexec()), "old\r\n");
  EXPECT_EQ(Names(root.Path()), std::vector<std::string>{"AUTOEXEC.BAT"});
}

TEST_F(UpdateAutoexecTest, ReadOnlyFileIsBackedUpButNotChanged) {
  WriteFile(Autoexec(), "old\r\n");
  // Read-only still allows reading and backing up but refuses the rewrite, hence a backup beside
  // an unchanged file.
  NativeFileSys().SetAttributes(Autoexec(), faReadOnly);
  try {
    Update({"set a=1"});
    ADD_FAILURE() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + Autoexec());
  }
  EXPECT_EQ(ReadFile(Autoexec()), "old\r\n");
  EXPECT_EQ(ReadFile(Backup()), "old\r\n");
  EXPECT_EQ(Names(root.Path()), (std::vector<std::string>{"AUTOEXEC.BAT", "autoexec.zub"}));
}

TEST_F(UpdateAutoexecTest, BackupThatCannotBeWrittenLeavesTheFileAlone) {
  WriteFile(Autoexec(), "old\r\n");
  WriteFile(Backup(), "older\r\n");
  // The backup cannot be replaced, so the update stops before AUTOEXEC.BAT is touched and the
  // older backup survives.
  NativeFileSys().SetAttributes(Backup(), faReadOnly);
  try {
    Update({"set a=1"});
    ADD_FAILURE() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + Backup());
  }
  EXPECT_EQ(ReadFile(Autoexec()), "old\r\n");
  EXPECT_EQ(ReadFile(Backup()), "older\r\n");
}

TEST_F(UpdateAutoexecTest, FullDiskLeavesTheFileWholeAndNoTemporaryFile) {
  const std::string old(20000, 'x');
  WriteFile(Autoexec(), old + "\r\n");
  {
    // The old file is 20002 bytes, leaving 9998 after the backup; the new file needs 20066, so
    // only its write runs short.
    testing::ShortWriteFileSystem fullDisk(30000);  // room for the backup, not for both
    testing::ScopedFileSys scope(&fullDisk);
    EXPECT_THROW(Update({"set a=1"}), EWriteError);
  }
  // The file is whole and only the backup sits beside it, so the failed write left no partial file
  // under any name.
  EXPECT_EQ(ReadFile(Autoexec()), old + "\r\n");
  EXPECT_EQ(Names(root.Path()), (std::vector<std::string>{"AUTOEXEC.BAT", "autoexec.zub"}));
}

TEST_F(UpdateAutoexecTest, OldLinesKeepTheirCase) {
  WriteFile(Autoexec(), "Set Mixed=Case\r\nrem lower\r\n");
  // Only the new lines are upper-cased; old lines keep their case, and the unresolvable directory
  // stays long.
  UpdateAutoexec({"set new=<INSTALLDIR>"}, "C:\\", FromMap({{"<INSTALLDIR>", "C:\\Not\\There"}}), Autoexec());
  EXPECT_EQ(ReadFile(Autoexec()),
            "Set Mixed=Case\r\nrem lower\r\nREM - Starting Zubcraft Update\r\nSET NEW=C:\\Not\\There\r\n"
            "REM - End of Zubcraft\r\n");
}

}  // namespace
}  // namespace zub
