// Catalogue and expansion of arbitrary bytes, all in memory: the archive is a
// memory file, targets are counted and dropped, and output is capped so that a
// huge declared size cannot stall a run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/arc_engine.h"
#include "archive/arc_format.h"
#include "base/exceptions.h"
#include "base/file_system.h"

namespace {

using namespace zub;

constexpr int64_t kOutputCap = 1 << 20;
// The only path OpenRead accepts and the only one GetAttributes reports as existing.
const char kArchiveName[] = "\\fuzz\\input.arc";

// A named file of a given size with a position in it.
class FuzzFile : public FileStream {
 public:
  explicit FuzzFile(std::string name) : name_(std::move(name)) {}
  // A seek to before the start is ignored and the position stays. A seek past the end is kept, and
  // Read then returns 0.
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : size_;
    if (base + offset >= 0) position_ = base + offset;
    return position_;
  }
  bool SetDosFileTime(uint32_t) override { return true; }
  std::string FileName() const override { return name_; }

 protected:
  std::string name_;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// The fuzzer's input as a read-only file.
class MemoryFile : public FuzzFile {
 public:
  MemoryFile(const uint8_t* data, size_t size, std::string name) : FuzzFile(std::move(name)), data_(data) {
    size_ = static_cast<int64_t>(size);
  }
  int32_t Read(void* buffer, int32_t count) override {
    // A count of 0 or less, or a position at or past the end, returns 0. A cut archive therefore
    // looks like end of file.
    if (count <= 0 || position_ >= size_) return 0;
    int64_t n = std::min<int64_t>(count, size_ - position_);
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return static_cast<int32_t>(n);
  }
  // The archive cannot be written.
  int32_t Write(const void*, int32_t) override { return 0; }

 private:
  const uint8_t* data_;
};

// Counts what is written and keeps none of it.
class SinkFile : public FuzzFile {
 public:
  using FuzzFile::FuzzFile;
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override {
    if (count <= 0) return 0;
    // The cap applies to each created file. The write that would cross it writes nothing and
    // returns 0, as a full disk would, while earlier writes stay counted.
    if (size_ + count > kOutputCap) return 0;  // a full disk
    size_ += count;
    position_ += count;
    return count;
  }
};

class MemoryFileSystem : public FileSystem {
 public:
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::unique_ptr<FileStream> OpenRead(const std::string& path, ShareMode) override {
    // Any other path raises EFOpenError, as a missing file would.
    if (path != kArchiveName) throw EFOpenError::ForFile(path);
    return std::make_unique<MemoryFile>(data, size, path);
  }
  std::unique_ptr<FileStream> Create(const std::string& path) override {
    // An empty name or one ending in a backslash is refused, as a directory cannot be created as a
    // file.
    if (path.empty() || path.back() == '\\') throw EFCreateError::ForFile(path);
    return std::make_unique<SinkFile>(path);
  }
  // The remaining operations touch no data: most report success, Rename and ChangeDirectory fail,
  // and Enumerate finds nothing.
  bool Delete(const std::string&) override { return true; }
  bool Rename(const std::string&, const std::string&, bool) override { return false; }
  bool MakeDirectory(const std::string&) override { return true; }
  bool RemoveDir(const std::string&) override { return true; }
  uint32_t GetAttributes(const std::string& path) override {
    return path == kArchiveName ? faArchive : kInvalidFileAttributes;
  }
  bool SetAttributes(const std::string&, uint32_t) override { return true; }
  uint32_t GetDosFileTime(const std::string&) override { return 0; }
  bool SetDosFileTime(const std::string&, uint32_t) override { return true; }
  int64_t FileSize(const std::string&) override { return -1; }
  int64_t FreeSpace(const std::string&) override { return 1 << 30; }
  std::vector<FindEntry> Enumerate(const std::string&) override { return {}; }
  int LastError() override { return 0; }
  std::string CurrentDirectory() override { return "\\fuzz"; }
  bool ChangeDirectory(const std::string&) override { return false; }
  std::string ExpandFileName(const std::string& path) override { return path; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // With one byte the archive is empty, which still runs the catalogue code.
  if (size < 1) return 0;
  // The first byte picks the engine's settings; the rest is the archive.
  const uint8_t options = data[0];
  ++data;
  --size;

  MemoryFileSystem fs;
  fs.data = data;
  fs.size = size;
  SetFileSys(&fs);

  TArcEngine engine;
  engine.SetTargetPath("\\fuzz\\out");
  // Options bits: 1 and 2 set engine flags, and 4 gives a non-zero Key for locked members. 8
  // accepts every name in OnRecognize, and 16 replaces expansion with a plain copy. 32 aborts
  // through progress, 64 adds a name, and 128 expands only the listed members.
  engine.MakeDirectories = (options & 1) != 0;
  engine.CheckSpaceBeforeExpand = (options & 2) != 0;
  engine.Key = (options & 4) ? 0x1234567 : 0;
  if (options & 8) engine.OnRecognize = [](const std::string&, bool& ok) { ok = true; };
  if (options & 16) {
    engine.OnExpand = [](Stream& dest, Stream& source, int32_t sourceSize, int32_t, const std::string&,
                         int32_t& checksum) {
      // Copies up to sourceSize stored bytes unchanged in 512-byte pieces and stops early when
      // source gives nothing. It reports checksum 0 for every member.
      uint8_t buf[512];
      int32_t left = sourceSize;
      while (left > 0) {
        int32_t n = source.Read(buf, std::min<int32_t>(left, sizeof buf));
        if (n <= 0) break;
        dest.WriteBuffer(buf, n);
        left -= n;
      }
      checksum = 0;
    };
  }
  int progressCalls = 0;
  // From the fourth call on the handler answers -1, so later members start already aborted.
  if (options & 32) engine.OnShowProgress = [&](int32_t& p) { if (++progressCalls > 3) p = -1; };

  // Only zub::Exception is expected; anything else escapes to the fuzzer as a finding.
  try {
    TArcNameList list;
    engine.ReadCatalogue(kArchiveName, list);
    // The extra name x goes into the list read from the catalogue before it may be used as the
    // selection.
    if (options & 64) list.Add("x");
    engine.ExpandMembers(kArchiveName, (options & 128) ? &list : nullptr);
  } catch (const zub::Exception&) {
  }
  SetFileSys(nullptr);
  return 0;
}
