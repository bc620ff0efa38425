/*
 * Exercises the FileSystem that FileSys returns, in a temporary directory. Covered are creating,
 * reading and deleting files, error messages that name the path, attributes and DOS times,
 * enumeration and renaming, look-ups whatever the letter case, and what kind of object a path
 * names. Paths use "\" throughout; on hosts other than Windows, a further test checks that FIFOs,
 * sockets and devices are refused for reading.
 */
#include "base/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/dos_time.h"
#include "base/exceptions.h"
#include "testing/temp_dir.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#endif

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
  // "content" is seven bytes.
  EXPECT_EQ(fs.FileSize(dir / "a.txt"), 7);
  EXPECT_EQ(ReadFile(dir / "a.txt"), "content");
  EXPECT_TRUE(fs.Delete(dir / "a.txt"));
  EXPECT_FALSE(fs.FileExists(dir / "a.txt"));
  // Deleting a file that is gone reports false rather than throwing.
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
    // The directories "no" and "such" do not exist, so the create fails and throws.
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
  // 30 seconds is even, so the value survives the two-second step of the DOS format unchanged.
  EXPECT_EQ(fs.GetDosFileTime(dir / "r.txt"), when);
  EXPECT_TRUE(fs.SetAttributes(dir / "r.txt", faReadOnly));
  EXPECT_TRUE(fs.GetAttributes(dir / "r.txt") & faReadOnly);
  EXPECT_FALSE(fs.Delete(dir / "r.txt"));  // read-only files stay
  // Setting faArchive alone clears the read-only flag, so the delete then succeeds.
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
  // "*.*" also matches the directory "sub", and Enumerate drops "." and "..", which leaves exactly
  // three names.
  EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "sub", "two.dat"}));
  EXPECT_EQ(fs.Enumerate(dir / "*.txt").size(), 1u);
  // Without replace, the existing target makes the rename fail; with it, one.txt's contents take
  // the place of two.dat's.
  EXPECT_FALSE(fs.Rename(dir / "one.txt", dir / "two.dat", false));
  EXPECT_TRUE(fs.Rename(dir / "one.txt", dir / "two.dat", true));
  EXPECT_EQ(ReadFile(dir / "two.dat"), "1");
  // FreeSpace reports -1 on failure, so a positive value shows a real answer.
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
  // The file is written through the upper-case directory name, yet enumerating through "Sub" finds
  // it under its own letter case.
  testing::WriteFile(dir / "SUB\\New.txt", "n");
  auto entries = FileSys().Enumerate(dir / "Sub\\*.*");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, "New.txt");
}

TEST(FileSystem, KindsOfWhatAPathNames) {
  TempDir dir;
  FileSystem& fs = FileSys();
  WriteFile(dir / "file.txt", "x");
  EXPECT_EQ(fs.KindOf(dir / "file.txt"), FileKind::Regular);
  EXPECT_EQ(fs.KindOf(dir / "FILE.TXT"), FileKind::Regular) << "letter case aside, as for every look-up";
  EXPECT_EQ(fs.KindOf(dir.Path()), FileKind::Directory);
  EXPECT_EQ(fs.KindOf(dir / "none"), FileKind::None);
  // A directory cannot be opened for reading, and the error left behind still has a text.
  EXPECT_THROW(fs.OpenRead(dir.Path(), ShareMode::DenyNone), EFOpenError);
  EXPECT_FALSE(fs.ErrorText(fs.LastError()).empty());
}

#ifndef _WIN32
// A FIFO, a socket or a device where a file is expected is never read: opening
// one neither waits for a writer nor reads without end.
TEST(FileSystem, OnlyRegularFilesAreOpenedForReading) {
  TempDir dir;
  FileSystem& fs = FileSys();
  const std::string fifo = dir / "fifo";
  // The FIFO is made at the host form of the test path, as the file system sees it.
  ASSERT_EQ(mkfifo(HostPath(fifo).c_str(), 0644), 0);
  const std::string socketPath = dir / "socket";
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", HostPath(socketPath).c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  struct Case {
    std::string path;
    FileKind kind;
  } cases[] = {{fifo, FileKind::Fifo}, {socketPath, FileKind::Socket}, {"\\dev\\zero", FileKind::Device}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fs.KindOf(c.path), c.kind);
    // Each kind is recognised and refused with EFOpenError, so the open returns at once instead of
    // blocking or reading without end.
    EXPECT_THROW(fs.OpenRead(c.path, ShareMode::DenyNone), EFOpenError);
  }
  EXPECT_EQ(FileKindText(FileKind::Fifo), "a FIFO");
  close(sock);
}
#endif

}  // namespace
}  // namespace zub
