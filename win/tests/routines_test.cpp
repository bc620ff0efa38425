/*
 * Tests the file helpers on real files in temporary directories, with the test file system making
 * writes run short. CopyFileTo copies into a directory under the source's name or replaces a named
 * file; on failure it raises an error naming the path involved and leaves the destination as it
 * was. CreatePath makes every missing level and passes over levels it cannot make. EmptyFolder
 * deletes a folder's files, read-only ones included, and removes the folder when nothing else is
 * left. HasAttributes, ShortPathOf and GetWindowsDir are checked against system calls, and
 * LaunchFile against a helper that writes its working directory into a file.
 */
#include "win/routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/exceptions.h"
#include "testing/temp_dir.h"
#include "win/tests/fault_fs.h"

namespace zub {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const FindEntry& e : NativeFileSys().Enumerate(dir + "\\*.*")) names.push_back(e.Name);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsDir(const std::string& path) { return NativeFileSys().DirectoryExists(path); }
// GetAttributes gives kInvalidFileAttributes when nothing is at the path.
bool Exists(const std::string& path) { return NativeFileSys().GetAttributes(path) != kInvalidFileAttributes; }

std::string Bytes(size_t size) {
  std::string s(size, '\0');
  // Each byte is derived from its position, with the i/251 term shifting the pattern every 251
  // bytes, so the content varies along the file and a misplaced block shows up in the comparison.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

// ---------------------------------------------------------------- CopyFileTo

struct CopyCase {
  size_t size;
  // Whether the destination directory is written with a trailing backslash.
  bool trailingBackslash;
};

class CopyIntoDirectory : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyIntoDirectory, CopiesWholeUnderTheSourceName) {
  TempDir dir;
  const CopyCase c = GetParam();
  const std::string content = Bytes(c.size);
  WriteFile(dir / "source.bin", content);
  NativeFileSys().MakeDirectory(dir / "out");

  // The destination is a directory, so the copy takes the source's name inside it.
  CopyFileTo(dir / "source.bin", (dir / "out") + (c.trailingBackslash ? "\\" : ""));

  EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"source.bin"});
  EXPECT_EQ(ReadFile(dir / "out\\source.bin"), content);
  // The source is left as it was.
  EXPECT_EQ(ReadFile(dir / "source.bin"), content);
}

// Sizes sit around 8192 bytes: empty, exactly 8192, one byte over, and three times 8192 plus 5.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyIntoDirectory,
                         ::testing::Values(CopyCase{0, false}, CopyCase{0, true}, CopyCase{8192, false},
                                           CopyCase{8192, true}, CopyCase{8193, false}, CopyCase{8193, true},
                                           CopyCase{3 * 8192 + 5, false}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                           // Gives names such as 8193_Slash; gtest accepts only letters, digits
                           // and underscores here.
                           return std::to_string(info.param.size) + (info.param.trailingBackslash ? "_Slash" : "");
                         });

TEST(CopyFileTo, ReplacesAnExistingFileNamedAsDestination) {
  TempDir dir;
  WriteFile(dir / "new.txt", "new content");
  WriteFile(dir / "old.txt", "old content that is longer");
  // old.txt is a file, so it is the destination itself; its longer old content must be gone
  // entirely, not only overwritten at the front.
  CopyFileTo(dir / "new.txt", dir / "old.txt");
  EXPECT_EQ(ReadFile(dir / "old.txt"), "new content");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST(CopyFileTo, RelativeDestinationIsTakenFromTheCurrentDirectory) {
  TempDir dir;
  WriteFile(dir / "a.txt", "abc");
  NativeFileSys().MakeDirectory(dir / "sub");
  const std::string previous = NativeFileSys().CurrentDirectory();
  ASSERT_TRUE(NativeFileSys().ChangeDirectory(dir.Path()));
  CopyFileTo(dir / "a.txt", "sub");
  // Restored before the checks, so a failing expectation cannot leave the current directory
  // changed.
  NativeFileSys().ChangeDirectory(previous);
  EXPECT_EQ(ReadFile(dir / "sub\\a.txt"), "abc");
}

TEST(CopyFileTo, MissingDirectoryFailsNamingDirectoryAndFileAndCreatesNothing) {
  TempDir dir;
  WriteFile(dir / "a.txt", "abc");
  try {
    CopyFileTo(dir / "a.txt", dir / "missing");
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    // The message names the file that would have been created inside the missing directory.
    EXPECT_EQ(e.Message(), "Cannot create file " + (dir / "missing\\a.txt"));
  }
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.txt"});
}

TEST(CopyFileTo, MissingSourceFailsNamingTheSource) {
  TempDir dir;
  try {
    CopyFileTo(dir / "nothing.txt", dir.Path());
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + (dir / "nothing.txt"));
  }
  EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(CopyFileTo, ShortWriteFailsAndKeepsTheOldDestination) {
  TempDir dir;
  WriteFile(dir / "big.bin", Bytes(8193));
  NativeFileSys().MakeDirectory(dir / "out");
  WriteFile(dir / "out\\big.bin", "previous version");
  // A short write without a reason, and one the system puts down to a full
  // disk: the caller learns which, to tell the user.
  for (int code : {0, testing::kDiskFullCode}) {
    SCOPED_TRACE(code);
    // 8192 bytes of room for an 8193-byte copy, so the final byte cannot be written.
    testing::ShortWriteFileSystem fullDisk(8192, code);
    testing::ScopedFileSys scope(&fullDisk);
    try {
      CopyFileTo(dir / "big.bin", dir / "out");
      ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), "Stream write error");
      // DiskFull is set only when the stream supplied a reason code.
      EXPECT_EQ(e.DiskFull, code != 0);
    }
  }
  // After both failed attempts, the old destination is intact and no partial or temporary file
  // sits beside it.
  EXPECT_EQ(ReadFile(dir / "out\\big.bin"), "previous version");
  EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"big.bin"});
}

TEST(CopyFileTo, DestinationThatCannotBeReplacedStaysAsItWas) {
  TempDir dir;
  WriteFile(dir / "a.txt", "new");
  NativeFileSys().MakeDirectory(dir / "out");
  WriteFile(dir / "out\\a.txt", "old");
  // Read-only stops the replacement; the old content and the lone entry below confirm nothing was
  // changed or left behind.
  NativeFileSys().SetAttributes(dir / "out\\a.txt", faReadOnly);
  try {
    CopyFileTo(dir / "a.txt", dir / "out");
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + (dir / "out\\a.txt"));
  }
  EXPECT_EQ(ReadFile(dir / "out\\a.txt"), "old");
  EXPECT_EQ(Names(dir / "out"), std::vector<std::string>{"a.txt"});
}

TEST(CopyFileTo, SourceLockedByAWriterCannotBeOpened) {
  TempDir dir;
  WriteFile(dir / "a.txt", "abc");
  // The writer allows read and write sharing, so the open failure comes from CopyFileTo's own open
  // refusing to share with a writer.
  HANDLE writer = CreateFileA((dir / "a.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  NativeFileSys().MakeDirectory(dir / "out");
  EXPECT_THROW(CopyFileTo(dir / "a.txt", dir / "out"), EFOpenError);
  CloseHandle(writer);
  // Nothing is created when the source cannot be opened.
  EXPECT_TRUE(Names(dir / "out").empty());
}

// ---------------------------------------------------------------- CreatePath

TEST(CreatePath, CreatesEveryMissingLevel) {
  for (const char* suffix : {"", "\\"}) {
    TempDir dir;
    // Run with and without a trailing backslash, each time in a fresh TempDir.
    CreatePath(dir / "A\\B\\C" + suffix);
    EXPECT_TRUE(IsDir(dir / "A"));
    EXPECT_TRUE(IsDir(dir / "A\\B"));
    EXPECT_TRUE(IsDir(dir / "A\\B\\C"));
    // Again, with everything present: nothing changes, nothing raised.
    CreatePath(dir / "A\\B\\C");
    // The repeat adds nothing: C is still the only entry of B.
    EXPECT_EQ(Names(dir / "A\\B"), std::vector<std::string>{"C"});
  }
}

TEST(CreatePath, DriveAloneIsLeftAlone) {
  for (const char* drive : {"C:", "C:\\"}) {
    // A drive alone, with or without its backslash, raises nothing.
    EXPECT_NO_THROW(CreatePath(drive)) << drive;
    EXPECT_TRUE(IsDir("C:\\")) << drive;
  }
}

TEST(CreatePath, EmptyPathRaises) {
  try {
    CreatePath("");
    FAIL() << "no exception";
  } catch (const ECreateDirectoryError& e) {
    EXPECT_EQ(e.Message(), "Unable to create directory");
  }
}

TEST(CreatePath, LevelThatCannotBeMadeIsNotReported) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  // 'file' is a regular file, so 'sub' cannot exist below it; the call returns quietly and creates
  // nothing.
  EXPECT_NO_THROW(CreatePath(dir / "file\\sub\\deeper"));
  EXPECT_FALSE(Exists(dir / "file\\sub"));
}

TEST(CreatePath, RelativeNameWithoutParentIsCreatedInTheCurrentDirectory) {
  TempDir dir;
  const std::string previous = NativeFileSys().CurrentDirectory();
  ASSERT_TRUE(NativeFileSys().ChangeDirectory(dir.Path()));
  // A relative name is resolved against the current directory, which is restored before the check.
  EXPECT_NO_THROW(CreatePath("abc"));
  NativeFileSys().ChangeDirectory(previous);
  EXPECT_TRUE(IsDir(dir / "abc"));
}

// ---------------------------------------------------------------- EmptyFolder

struct EmptyCase {
  const char* name;
  std::vector<std::string> files;
  std::vector<std::string> readOnlyFiles;
  // The folder gets sub\inner.txt, which must survive the call.
  bool subFolder;
  // Whether the folder itself is gone afterwards; 'left' lists what remains when it is not.
  bool folderRemoved;
  std::vector<std::string> left;
};

class EmptyFolderCases : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyFolderCases, DeletesWhatItCan) {
  const EmptyCase& c = GetParam();
  TempDir dir;
  const std::string folder = dir / "work";
  NativeFileSys().MakeDirectory(folder);
  for (const std::string& f : c.files) WriteFile(folder + "\\" + f, f);
  for (const std::string& f : c.readOnlyFiles) {
    WriteFile(folder + "\\" + f, f);
    NativeFileSys().SetAttributes(folder + "\\" + f, faReadOnly);
  }
  if (c.subFolder) {
    NativeFileSys().MakeDirectory(folder + "\\sub");
    WriteFile(folder + "\\sub\\inner.txt", "inner");
  }

  EmptyFolder(folder);

  EXPECT_EQ(IsDir(folder), !c.folderRemoved);
  if (!c.folderRemoved) {
    EXPECT_EQ(Names(folder), c.left);
  }
  if (c.subFolder) {
    // Files inside a subfolder are kept: the emptying does not descend.
    EXPECT_EQ(ReadFile(folder + "\\sub\\inner.txt"), "inner");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, EmptyFolderCases,
    ::testing::Values(EmptyCase{"FilesOnly", {"a.txt", "b.dat", "noext"}, {}, false, true, {}},
                      EmptyCase{"Empty", {}, {}, false, true, {}},
                      EmptyCase{"WithSubFolder", {"a.txt", "b.txt"}, {}, true, false, {"sub"}},
                      EmptyCase{"WithReadOnlyFile", {"a.txt"}, {"readonly.txt"}, false, true, {}}),
    [](const ::testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

TEST(EmptyFolder, MissingFolderIsNothing) {
  TempDir dir;
  // A missing folder is not an error, and nothing is created.
  EXPECT_NO_THROW(EmptyFolder(dir / "missing"));
  EXPECT_TRUE(Names(dir.Path()).empty());
}

// ---------------------------------------------------------------- HasAttributes

TEST(HasAttributes, Table) {
  TempDir dir;
  WriteFile(dir / "plain.txt", "x");
  WriteFile(dir / "ro.txt", "x");
  NativeFileSys().SetAttributes(dir / "ro.txt", faReadOnly);
  NativeFileSys().MakeDirectory(dir / "sub");

  // A missing path counts as having every attribute bit, so every mask passes for it; mask 0
  // passes for any existing path; a directory is still found with a trailing backslash.
  struct Case {
    std::string path;
    uint16_t mask;
    bool expected;
  } cases[] = {
      {dir / "missing", faDirectory, true},          // a missing path has every bit
      {dir / "missing", faAnyFile, true},
      {dir / "plain.txt", faDirectory, false},
      {dir / "plain.txt", 0, true},
      {dir / "sub", faDirectory, true},
      {dir / "sub\\", faDirectory, true},
      {dir / "ro.txt", faReadOnly, true},
      {dir / "ro.txt", faReadOnly | faDirectory, false},  // every bit, not any
      {dir / "plain.txt", faReadOnly, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasAttributes(c.path, c.mask), c.expected) << c.path << " " << c.mask;
}

// ---------------------------------------------------------------- ShortPathOf, GetWindowsDir

TEST(ShortPathOf, ExistingPathGetsTheSystemsShortForm) {
  TempDir dir;
  const std::string longName = dir / "A Rather Long Directory Name";
  NativeFileSys().MakeDirectory(longName);
  char expected[MAX_PATH];
  // The expectation comes from the system call itself, so the test holds whatever short-name
  // scheme the volume uses.
  DWORD n = GetShortPathNameA(longName.c_str(), expected, sizeof expected);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(ShortPathOf(longName), std::string(expected, n));
  EXPECT_EQ(ShortPathOf(longName).find(' '), std::string::npos);
}

TEST(ShortPathOf, MissingPathComesBackUnchanged) {
  TempDir dir;
  const std::string missing = dir / "Not Here At All\\file name.txt";
  // A path that does not exist cannot be shortened and comes back as given.
  EXPECT_EQ(ShortPathOf(missing), missing);
}

TEST(GetWindowsDir, IsTheSystemsDirectoryWithoutTrailingBackslash) {
  char expected[MAX_PATH];
  UINT n = GetWindowsDirectoryA(expected, sizeof expected);
  ASSERT_GT(n, 0u);
  const std::string dir = GetWindowsDir();
  EXPECT_EQ(dir, std::string(expected, n));
  EXPECT_TRUE(IsDir(dir));
  // Only a drive root such as 'C:\' keeps its backslash; any longer path must not end in one.
  if (dir.size() > 3) {
    EXPECT_NE(dir.back(), '\\');
  }
}

// ---------------------------------------------------------------- LaunchFile

std::string ThisProgramsDirectory() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // ExtractFilePath keeps the trailing backslash, since the helper's name is appended directly to
  // it below.
  return ExtractFilePath(std::string(path, n));
}

bool WaitForFile(const std::string& path, int seconds) {
  // Polls every 50 ms for up to the given number of seconds; the helper writes aside and renames,
  // so once the file exists it is complete.
  for (int i = 0; i < seconds * 20; ++i) {
    if (NativeFileSys().FileExists(path)) return true;
    Sleep(50);
  }
  return false;
}

TEST(LaunchFile, StartsTheProgramInTheGivenWorkingDirectory) {
  TempDir dir;
  // Deeper than the 80 characters a fixed buffer would hold, with blanks in it.
  std::string deep = dir.Path();
  // Adds levels until the path passes 160 characters.
  for (int i = 0; deep.size() < 160; ++i) deep += "\\level " + std::to_string(i) + " of a deep tree";
  CreatePath(deep);
  ASSERT_TRUE(IsDir(deep));
  const std::string helper = ThisProgramsDirectory() + "win_launch_helper.exe";
  ASSERT_TRUE(NativeFileSys().FileExists(helper)) << helper;
  // The copy's name contains a blank, so the launch has to cope with one.
  ASSERT_TRUE(CopyFileA(helper.c_str(), (deep + "\\launch helper.exe").c_str(), FALSE));
  const std::string report = dir / "cwd.txt";

  // The report path is quoted because it may contain blanks, and the working directory is passed
  // with a trailing backslash.
  LaunchFile(nullptr, "launch helper.exe", "\"" + report + "\"", deep + "\\", SW_SHOW);

  ASSERT_TRUE(WaitForFile(report, 60)) << "the helper did not run";
  // Stripping any trailing backslash makes the comparison independent of how the helper wrote its
  // directory.
  EXPECT_EQ(ExcludeTrailingBackslash(ReadFile(report)), deep);
}

TEST(LaunchFile, FileThatCannotBeStartedIsQuiet) {
  TempDir dir;
  // A program that cannot be started raises nothing.
  EXPECT_NO_THROW(LaunchFile(nullptr, dir / "no such program.exe", "", dir.Path(), SW_SHOW));
}

}  // namespace
}  // namespace zub
