#include "base/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/dos_time.h"
#include "base/exceptions.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(FileSystem, CreateReadAndDelete) {
  TempDir dir;
  FileSystem& fs = FileSys();
  WriteFile(dir / "a.txt", "content");
  EXPECT_TRUE(fs.FileExists(dir / "a.txt"));
  EXPECT_FALSE(fs.DirectoryExists(dir / "a.txt"));
  EXPECT_TRUE(fs.DirectoryExists(dir.Path()));
  EXPECT_EQ(fs.FileSize(dir / "a.txt"), 7);
  EXPECT_EQ(ReadFile(dir / "a.txt"), "content");
  EXPECT_TRUE(fs.Delete(dir / "a.txt"));
  EXPECT_FALSE(fs.FileExists(dir / "a.txt"));
  EXPECT_FALSE(fs.Delete(dir / "a.txt"));
}

TEST(FileSystem, ErrorsNameTheFile) {
  TempDir dir;
  try {
    FileSys().OpenRead(dir / "missing", ShareMode::DenyWrite);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + (dir / "missing"));
  }
  try {
    FileSys().Create(dir / "no\\such\\file");
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + (dir / "no\\such\\file"));
  }
}

TEST(FileSystem, MissingPathHasEveryAttribute) {
  TempDir dir;
  EXPECT_EQ(FileSys().GetAttributes(dir / "missing"), kInvalidFileAttributes);
}

TEST(FileSystem, ReadOnlyAttributeAndDate) {
  TempDir dir;
  FileSystem& fs = FileSys();
  WriteFile(dir / "r.txt", "x");
  uint32_t when = PackDosDateTime({1999, 12, 31, 10, 20, 30});
  EXPECT_TRUE(fs.SetDosFileTime(dir / "r.txt", when));
  EXPECT_EQ(fs.GetDosFileTime(dir / "r.txt"), when);
  EXPECT_TRUE(fs.SetAttributes(dir / "r.txt", faReadOnly));
  EXPECT_TRUE(fs.GetAttributes(dir / "r.txt") & faReadOnly);
  EXPECT_FALSE(fs.Delete(dir / "r.txt"));  // read-only files stay
  EXPECT_TRUE(fs.SetAttributes(dir / "r.txt", faArchive));
  EXPECT_TRUE(fs.Delete(dir / "r.txt"));
}

TEST(FileSystem, EnumerateDirectoriesAndRename) {
  TempDir dir;
  FileSystem& fs = FileSys();
  WriteFile(dir / "one.txt", "1");
  WriteFile(dir / "two.dat", "22");
  ASSERT_TRUE(fs.MakeDirectory(dir / "sub"));
  auto entries = fs.Enumerate(dir / "*.*");
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "sub", "two.dat"}));
  EXPECT_EQ(fs.Enumerate(dir / "*.txt").size(), 1u);
  EXPECT_FALSE(fs.Rename(dir / "one.txt", dir / "two.dat", false));
  EXPECT_TRUE(fs.Rename(dir / "one.txt", dir / "two.dat", true));
  EXPECT_EQ(ReadFile(dir / "two.dat"), "1");
  EXPECT_GT(fs.FreeSpace(dir.Path()), 0);
}

TEST(FileSystem, FindsFilesWhateverTheirLetterCase) {
  TempDir dir;
  WriteFile(dir / "DISK.001", "segment");
  EXPECT_TRUE(FileSys().FileExists(dir / "disk.001"));
  EXPECT_EQ(ReadFile(dir / "disk.001"), "segment");
}

}  // namespace
}  // namespace zub

namespace zub {
namespace {

TEST(FileSystem, NewFilesKeepTheirNameAndFindTheirDirectoryInAnyCase) {
  testing::TempDir dir;
  ASSERT_TRUE(FileSys().MakeDirectory(dir / "Sub"));
  testing::WriteFile(dir / "SUB\\New.txt", "n");
  auto entries = FileSys().Enumerate(dir / "Sub\\*.*");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, "New.txt");
}

}  // namespace
}  // namespace zub
