// A file system for tests that passes everything to the real one but can make
// writes run short, as on a full disk.
#pragma once

#include <memory>

#include "testing/fault_file_system.h"

namespace zub::testing {

// Files created through this object share capacity bytes, like one disk; a
// write beyond them is cut short and the stream reports code for it (0: the
// system gave no reason).
class ShortWriteFileSystem : public ForwardingFileSystem {
 public:
  explicit ShortWriteFileSystem(int64_t capacity, int code = 0)
      : room_(std::make_shared<int64_t>(capacity)), code_(code) {}
  std::unique_ptr<FileStream> Create(const std::string& path) override {
    return std::make_unique<RoomLimitedFile>(real.Create(path), room_, code_);
  }

 private:
  std::shared_ptr<int64_t> room_;
  int code_;
};

}  // namespace zub::testing
