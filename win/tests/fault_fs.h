// A file system for tests that passes everything to the real one but can make
// writes run short, as on a full disk.
#pragma once

#include <algorithm>
#include <memory>

#include "base/file_system.h"

namespace zub::testing {

class ShortWriteFileSystem : public FileSystem {
 public:
  // Files created through this object share capacity bytes, like one disk; a
  // write beyond them is cut short.
  explicit ShortWriteFileSystem(int64_t capacity) : room_(capacity) {}

  std::unique_ptr<FileStream> OpenRead(const std::string& path, ShareMode share) override {
    return real_.OpenRead(path, share);
  }
  std::unique_ptr<FileStream> Create(const std::string& path) override {
    return std::make_unique<LimitedStream>(real_.Create(path), room_);
  }
  bool Delete(const std::string& path) override { return real_.Delete(path); }
  bool Rename(const std::string& from, const std::string& to, bool replace) override {
    return real_.Rename(from, to, replace);
  }
  bool MakeDirectory(const std::string& path) override { return real_.MakeDirectory(path); }
  bool RemoveDir(const std::string& path) override { return real_.RemoveDir(path); }
  uint32_t GetAttributes(const std::string& path) override { return real_.GetAttributes(path); }
  bool SetAttributes(const std::string& path, uint32_t a) override { return real_.SetAttributes(path, a); }
  uint32_t GetDosFileTime(const std::string& path) override { return real_.GetDosFileTime(path); }
  bool SetDosFileTime(const std::string& path, uint32_t t) override { return real_.SetDosFileTime(path, t); }
  int64_t FileSize(const std::string& path) override { return real_.FileSize(path); }
  int64_t FreeSpace(const std::string& path) override { return real_.FreeSpace(path); }
  std::vector<FindEntry> Enumerate(const std::string& pattern) override { return real_.Enumerate(pattern); }
  int LastError() override { return real_.LastError(); }
  std::string CurrentDirectory() override { return real_.CurrentDirectory(); }
  bool ChangeDirectory(const std::string& path) override { return real_.ChangeDirectory(path); }
  std::string ExpandFileName(const std::string& path) override { return real_.ExpandFileName(path); }

 private:
  class LimitedStream : public FileStream {
   public:
    LimitedStream(std::unique_ptr<FileStream> inner, int64_t& room) : inner_(std::move(inner)), room_(room) {}
    int32_t Read(void* buffer, int32_t count) override { return inner_->Read(buffer, count); }
    int32_t Write(const void* buffer, int32_t count) override {
      int32_t n = static_cast<int32_t>(std::min<int64_t>(count, room_));
      n = n > 0 ? inner_->Write(buffer, n) : 0;
      room_ -= n;
      return n;
    }
    int64_t Seek(int64_t offset, SeekOrigin origin) override { return inner_->Seek(offset, origin); }
    int64_t Size() override { return inner_->Size(); }
    bool SetDosFileTime(uint32_t t) override { return inner_->SetDosFileTime(t); }
    std::string FileName() const override { return inner_->FileName(); }

   private:
    std::unique_ptr<FileStream> inner_;
    int64_t& room_;
  };

  FileSystem& real_ = NativeFileSys();
  int64_t room_;
};

// Puts fs in place of the process's file system for one scope.
class ScopedFileSys {
 public:
  explicit ScopedFileSys(FileSystem* fs) { SetFileSys(fs); }
  ~ScopedFileSys() { SetFileSys(nullptr); }
};

}  // namespace zub::testing
