// File systems for fault tests: one that forwards everything to the real file
// system (derive and override what should go wrong), one whose files of a given
// name run out of room like a full disk, and a guard that installs either for
// one scope.
#pragma once

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/file_system.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zub::testing {

// The codes the system gives for a full volume and for some other write failure.
#ifdef _WIN32
constexpr int kDiskFullCode = ERROR_DISK_FULL;
constexpr int kOtherWriteErrorCode = ERROR_WRITE_FAULT;
#else
constexpr int kDiskFullCode = ENOSPC;
constexpr int kOtherWriteErrorCode = EIO;
#endif

class ForwardingFileSystem : public FileSystem {
 public:
  FileSystem& real = NativeFileSys();
  std::unique_ptr<FileStream> OpenRead(const std::string& p, ShareMode s) override { return real.OpenRead(p, s); }
  std::unique_ptr<FileStream> Create(const std::string& p) override { return real.Create(p); }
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
  std::string ErrorText(int code) override { return real.ErrorText(code); }
  FileKind KindOf(const std::string& p) override { return real.KindOf(p); }
  std::string CurrentDirectory() override { return real.CurrentDirectory(); }
  bool ChangeDirectory(const std::string& p) override { return real.ChangeDirectory(p); }
  std::string ExpandFileName(const std::string& p) override { return real.ExpandFileName(p); }
};

// Passes everything to the file it wraps; tests override what they fake.
class ForwardingFileStream : public FileStream {
 public:
  explicit ForwardingFileStream(std::unique_ptr<FileStream> inner) : inner_(std::move(inner)) {}
  int32_t Read(void* b, int32_t n) override { return inner_->Read(b, n); }
  int32_t Write(const void* b, int32_t n) override { return inner_->Write(b, n); }
  int64_t Seek(int64_t o, SeekOrigin s) override { return inner_->Seek(o, s); }
  int64_t Size() override { return inner_->Size(); }
  int LastWriteError() const override { return inner_->LastWriteError(); }
  bool SetDosFileTime(uint32_t t) override { return inner_->SetDosFileTime(t); }
  std::string FileName() const override { return inner_->FileName(); }

 protected:
  std::unique_ptr<FileStream> inner_;
};

// A file that takes room bytes and then fails every write with code. Files
// given the same shared room fill it together, like files on one disk.
class RoomLimitedFile : public ForwardingFileStream {
 public:
  RoomLimitedFile(std::unique_ptr<FileStream> inner, int64_t room, int code)
      : RoomLimitedFile(std::move(inner), std::make_shared<int64_t>(room), code) {}
  RoomLimitedFile(std::unique_ptr<FileStream> inner, std::shared_ptr<int64_t> room, int code)
      : ForwardingFileStream(std::move(inner)), room_(std::move(room)), code_(code) {}
  int32_t Write(const void* b, int32_t n) override {
    int32_t k = static_cast<int32_t>(std::min<int64_t>(n, *room_));
    *room_ -= k;
    int32_t done = k > 0 ? inner_->Write(b, k) : 0;
    if (done < n) error_ = code_;
    return done;
  }
  int LastWriteError() const override { return error_; }

 private:
  std::shared_ptr<int64_t> room_;
  int code_;
  int error_ = 0;
};

// The real file system, except that files created with failName in their path
// take only room bytes and then fail with code, as the system reports it.
class FailingWritesFileSystem : public ForwardingFileSystem {
 public:
  FailingWritesFileSystem(std::string failName, int64_t room, int code)
      : failName_(std::move(failName)), room_(room), code_(code) {}
  std::unique_ptr<FileStream> Create(const std::string& p) override {
    std::unique_ptr<FileStream> f = real.Create(p);
    if (p.find(failName_) == std::string::npos) return f;
    return std::make_unique<RoomLimitedFile>(std::move(f), room_, code_);
  }

 private:
  std::string failName_;
  int64_t room_;
  int code_;
};

// Installs a file system for one scope; the native one comes back afterwards.
class ScopedFileSys {
 public:
  explicit ScopedFileSys(FileSystem* fs) { SetFileSys(fs); }
  ~ScopedFileSys() { SetFileSys(nullptr); }
  ScopedFileSys(const ScopedFileSys&) = delete;
  ScopedFileSys& operator=(const ScopedFileSys&) = delete;
};

}  // namespace zub::testing
