// TArcEngine when writing a member fails: a full volume is told apart from
// other write errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "archive/arc_engine.h"
#include "archive/arc_writer.h"
#include "base/dos_time.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "testing/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zub {
namespace {

using testing::ReadFile;
using testing::TempDir;

#ifdef _WIN32
const int kDiskFull = ERROR_DISK_FULL;
const int kHandleDiskFull = ERROR_HANDLE_DISK_FULL;
const int kOtherWriteError = ERROR_WRITE_FAULT;
#else
const int kDiskFull = ENOSPC;
const int kHandleDiskFull = EDQUOT;
const int kOtherWriteError = EIO;
#endif

// The real file system, except that files whose name contains failName take
// only room bytes and then fail with code, as the system reports it.
class FailingWritesFileSystem : public FileSystem {
 public:
  FailingWritesFileSystem(std::string failName, int64_t room, int code)
      : failName_(std::move(failName)), room_(room), code_(code) {}

  class Limited : public FileStream {
   public:
    Limited(std::unique_ptr<FileStream> inner, int64_t room, int code)
        : inner_(std::move(inner)), room_(room), code_(code) {}
    int32_t Read(void* b, int32_t n) override { return inner_->Read(b, n); }
    int32_t Write(const void* b, int32_t n) override {
      int32_t k = static_cast<int32_t>(std::min<int64_t>(n, room_));
      room_ -= k;
      int32_t done = k > 0 ? inner_->Write(b, k) : 0;
      if (done < n) error_ = code_;
      return done;
    }
    int LastWriteError() const override { return error_; }
    int64_t Seek(int64_t o, SeekOrigin s) override { return inner_->Seek(o, s); }
    bool SetDosFileTime(uint32_t t) override { return inner_->SetDosFileTime(t); }
    std::string FileName() const override { return inner_->FileName(); }

   private:
    std::unique_ptr<FileStream> inner_;
    int64_t room_;
    int code_;
    int error_ = 0;
  };

  FileSystem& real = NativeFileSys();
  std::unique_ptr<FileStream> OpenRead(const std::string& p, ShareMode s) override { return real.OpenRead(p, s); }
  std::unique_ptr<FileStream> Create(const std::string& p) override {
    std::unique_ptr<FileStream> f = real.Create(p);
    if (p.find(failName_) == std::string::npos) return f;
    return std::make_unique<Limited>(std::move(f), room_, code_);
  }
  bool Delete(const std::string& p) override { return real.Delete(p); }
  bool Rename(const std::string& a, const std::string& b, bool r) override { return real.Rename(a, b, r); }
  bool MakeDirectory(const std::string& p) override { return real.MakeDirectory(p); }
  bool RemoveDir(const std::string& p) override { return real.RemoveDir(p); }
  uint32_t GetAttributes(const std::string& p) override { return real.GetAttributes(p); }
  bool SetAttributes(const std::string& p, uint32_t a) override { return real.SetAttributes(p, a); }
  uint32_t GetDosFileTime(const std::string& p) override { return real.GetDosFileTime(p); }
  bool SetDosFileTime(const std::string& p, uint32_t t) override { return real.SetDosFileTime(p, t); }
  int64_t FileSize(const std::string& p) override { return real.FileSize(p); }
  int64_t FreeSpace(const std::string& p) override { return real.FreeSpace(p); }
  std::vector<FindEntry> Enumerate(const std::string& p) override { return real.Enumerate(p); }
  int LastError() override { return real.LastError(); }
  std::string CurrentDirectory() override { return real.CurrentDirectory(); }
  bool ChangeDirectory(const std::string& p) override { return real.ChangeDirectory(p); }
  std::string ExpandFileName(const std::string& p) override { return real.ExpandFileName(p); }

 private:
  std::string failName_;
  int64_t room_;
  int code_;
};

class ScopedFileSys {
 public:
  explicit ScopedFileSys(FileSystem* fs) { SetFileSys(fs); }
  ~ScopedFileSys() { SetFileSys(nullptr); }
};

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
  for (int code : {kDiskFull, kHandleDiskFull}) {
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
  FailingWritesFileSystem fs("second.txt", 20000, kOtherWriteError);
  TArcNameList list = AllNames();
  EWriteError e = ExpandExpecting<EWriteError>(fs, list);
  EXPECT_EQ("Stream write error", e.Message());
  EXPECT_EQ(kOtherWriteError, e.ErrorCode);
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
