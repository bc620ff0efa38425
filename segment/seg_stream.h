// The logical stream of a segment set: the payloads of the segment files
// joined in order and read forward across their boundaries at any byte. How
// a segment file is found (asking the user for a disk, or reporting it
// missing) is the mount's business; the stream and its checks are shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/stream.h"

namespace zub {

// A failure the segment reader detects; its message begins with "(TSegReader) ".
ZUB_DECLARE_EXCEPTION(ESegError, Exception);
[[noreturn]] void RaiseSegError(const std::string& what);
// The message of a segment reader's failure without its "(TSegReader) " prefix.
std::string SegErrorText(const Exception& e);

// What the file that should hold a segment turned out to be.
enum class SegmentFileState { Found, Missing, NotAFile, CannotOpen, TooShort, NotASegment, WrongNumber };
struct SegmentProbe {
  SegmentFileState State = SegmentFileState::Missing;
  FileKind Kind = FileKind::None;  // what is there (NotAFile: a directory, a FIFO ...)
  uint16_t Number = 0;             // WrongNumber: the number the file carries
  std::string Reason;              // CannotOpen: the system's words
};
// Opens path, reads its identification record and closes it again: it must be
// a regular file (nothing else is opened), begin with "SSeg" and carry number.
SegmentProbe ProbeSegmentFile(const std::string& path, uint16_t number, ShareMode share);

// Where the segment files come from.
class SegmentMount {
 public:
  virtual ~SegmentMount() = default;
  // Segment number, open at its first byte. Raises when the set cannot go on.
  virtual std::unique_ptr<Stream> Open(uint16_t number) = 0;
  // The payload of segment number is used up and more bytes are wanted; the
  // next segment is opened after this.
  virtual void Leave(uint16_t number) {}
  // After each transfer of at most 8192 bytes from a segment file.
  virtual void Transferred() {}
  // The file name of segment number, for messages.
  virtual std::string SegmentName(uint16_t number) const = 0;
};

class SegmentStream : public Stream {
 public:
  static constexpr int32_t kTransferSize = 8192;

  explicit SegmentStream(SegmentMount& mount);
  ~SegmentStream() override;

  // All count bytes, across segments (segment 1 is opened by the first read):
  // what the mount raises, or ESegError when a segment file gives out early,
  // lacks its identification record or the set runs past 65535 segments.
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  // Forward only: moves within the segment files without reading.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return INT64_MAX; }
  // Reads count bytes through and drops them.
  void Skip(int64_t count);
  // Closes the open segment file.
  void Close();

  // The segment being read: 0 and "" before the first.
  uint16_t SegmentNumber() const { return number_; }
  std::string SegmentName() const { return number_ ? mount_.SegmentName(number_) : std::string(); }

 private:
  void OpenNext();

  SegmentMount& mount_;
  std::unique_ptr<Stream> file_;
  uint16_t number_ = 0;
  int64_t remaining_ = 0;  // payload bytes of the open segment not yet read
  int64_t position_ = 0;   // in the logical stream
  std::vector<uint8_t> scratch_;
};

}  // namespace zub
