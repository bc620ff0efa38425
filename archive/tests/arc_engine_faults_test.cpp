// TArcEngine when writing a member fails: a full volume is told apart from
// other write errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "archive/arc_engine.h"
#include "archive/arc_writer.h"
#include "base/dos_time.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zub {
namespace {

using testing::ReadFile;
using testing::TempDir;

using testing::FailingWritesFileSystem;
using testing::ScopedFileSys;

// The other code the system gives for a volume without room.
#ifdef _WIN32
const int kHandleDiskFull = ERROR_HANDLE_DISK_FULL;
#else
const int kHandleDiskFull = EDQUOT;
#endif

const uint32_t kStoredDate = PackDosDateTime({2020, 6, 15, 12, 30, 40});

TArcMemberDef Def(const std::string& name, TCompressionMethod method, int16_t attr = faArchive) {
  TArcMemberDef d;
  d.Name = name;
  d.Method = method;
  d.FileDate = static_cast<int32_t>(kStoredDate);
  d.FileAttr = attr;
  return d;
}

// 300 KB of text that codes well but still takes many output chunks.
std::string Payload() {
  std::string s;
  for (int i = 0; s.size() < 300000; ++i) s += "line " + std::to_string(i * 7919 % 100003) + "\r\n";
  return s;
}

class ArcEngineWriteFaultTest : public ::testing::TestWithParam<TCompressionMethod> {
 protected:
  TempDir dir;
  std::string arcPath = dir / "test.arc";
  std::string outDir = dir / "out";
  std::string payload = Payload();

  void SetUp() override {
    NativeFileSys().MakeDirectory(outDir);
    auto out = NativeFileSys().Create(arcPath);
    TArcWriter w(*out, "LH5");
    w.AddBytes(Def("first.txt", GetParam()), "complete before the failure");
    // Read-only, so a file left with the stored attributes would show it.
    w.AddBytes(Def("second.txt", GetParam(), faReadOnly | faArchive), payload);
    w.AddBytes(Def("third.txt", GetParam()), "never reached");
    w.Finish();
  }
  void TearDown() override { NativeFileSys().SetAttributes(outDir + "\\second.txt", faArchive); }

  // Runs the expansion with a list and returns the exception it raised.
  template <class E>
  E ExpandExpecting(FileSystem& fs, TArcNameList& list) {
    ScopedFileSys scoped(&fs);
    TArcEngine engine;
    engine.SetTargetPath(outDir);
    try {
      engine.ExpandMembers(arcPath, &list);
    } catch (const E& e) {
      return e;
    }
    ADD_FAILURE() << "no exception of the expected class";
    return E("");
  }
  TArcNameList AllNames() {
    TArcNameList list;
    list.Add("first.txt");
    list.Add("second.txt");
    list.Add("third.txt");
    return list;
  }
};

TEST_P(ArcEngineWriteFaultTest, AFullVolumeIsReportedAsInsufficientSpaceNamingTheTarget) {
  for (int code : {testing::kDiskFullCode, kHandleDiskFull}) {
    SCOPED_TRACE(code);
    FailingWritesFileSystem fs("second.txt", 20000, code);
    TArcNameList list = AllNames();
    EInsufficientDiskSpace e = ExpandExpecting<EInsufficientDiskSpace>(fs, list);
    EXPECT_EQ("Not enough disk space to expand " + outDir + "\\second.txt", e.Message());
    // The earlier member is whole and dated; the one cut short is gone rather
    // than left looking complete; nothing after it was started.
    EXPECT_EQ("complete before the failure", ReadFile(outDir + "\\first.txt"));
    EXPECT_EQ(kStoredDate, NativeFileSys().GetDosFileTime(outDir + "\\first.txt"));
    EXPECT_FALSE(NativeFileSys().FileExists(outDir + "\\second.txt"));
    EXPECT_FALSE(NativeFileSys().FileExists(outDir + "\\third.txt"));
    EXPECT_EQ(3u, list.Items.size()) << "the list keeps its old content on an exception";
  }
}

TEST_P(ArcEngineWriteFaultTest, OtherWriteErrorsStayStreamWriteErrors) {
  FailingWritesFileSystem fs("second.txt", 20000, testing::kOtherWriteErrorCode);
  TArcNameList list = AllNames();
  EWriteError e = ExpandExpecting<EWriteError>(fs, list);
  EXPECT_EQ("Stream write error", e.Message());
  EXPECT_EQ(testing::kOtherWriteErrorCode, e.ErrorCode);
  EXPECT_FALSE(e.DiskFull);
  // As for a bad checksum: the partial file stays with its attributes, not its date.
  std::string second = outDir + "\\second.txt";
  ASSERT_TRUE(NativeFileSys().FileExists(second));
  EXPECT_LE(NativeFileSys().FileSize(second), 20000);
  EXPECT_EQ(payload.substr(0, static_cast<size_t>(NativeFileSys().FileSize(second))), ReadFile(second));
  EXPECT_NE(kStoredDate, NativeFileSys().GetDosFileTime(second));
  EXPECT_NE(0u, NativeFileSys().GetAttributes(second) & faReadOnly);
}

INSTANTIATE_TEST_SUITE_P(StoredAndDecoded, ArcEngineWriteFaultTest, ::testing::Values(coNone, coLZH5),
                         [](const ::testing::TestParamInfo<TCompressionMethod>& i) {
                           return std::string(i.param == coNone ? "Stored" : "Lh5");
                         });

#ifndef _WIN32
// The native stream passes the system's own code on: /dev/full answers every
// write with ENOSPC.
TEST(NativeWriteErrorTest, AFullDeviceIsFlaggedAsDiskFull) {
  if (!NativeFileSys().FileExists("\\dev\\full")) GTEST_SKIP() << "no /dev/full";
  std::unique_ptr<FileStream> full = NativeFileSys().Create("\\dev\\full");
  char data[100] = {};
  try {
    full->WriteBuffer(data, sizeof data);
    FAIL() << "the write succeeded";
  } catch (const EWriteError& e) {
    EXPECT_EQ("Stream write error", e.Message());
    EXPECT_EQ(ENOSPC, e.ErrorCode);
    EXPECT_TRUE(e.DiskFull);
  }
}
#endif

}  // namespace
}  // namespace zub
