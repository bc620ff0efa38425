// Byte streams: every read and write of the core goes through them, so that the
// archive and segment code can run on files and in memory alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zub {

enum class SeekOrigin { Begin, Current, End };

class Stream {
 public:
  virtual ~Stream() = default;
  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Writes up to count bytes; returns how many were written.
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
  virtual int64_t Size();
  // The system's error code behind the last Write that came short; 0 when the
  // stream does not know one.
  virtual int LastWriteError() const { return 0; }

  // Exactly count bytes or EReadError ("Stream read error").
  void ReadBuffer(void* buffer, int32_t count);
  // Exactly count bytes or EWriteError ("Stream write error"), which carries
  // LastWriteError and whether that code means a full volume.
  void WriteBuffer(const void* buffer, int32_t count);
  // Copies count bytes from source at its position; raises like ReadBuffer/WriteBuffer.
  void CopyFrom(Stream& source, int64_t count);
};

// Reads until count bytes have arrived or the stream gives no more; returns how many arrived.
int32_t ReadFully(Stream& stream, void* buffer, int32_t count);

// At most size bytes of a parent stream, from where the parent stands: a record
// or an archive inside a larger stream. Moves only forward; seeking past the end
// stops at the end.
class SliceStream : public Stream {
 public:
  SliceStream(Stream& parent, int64_t size) : parent_(parent), size_(size > 0 ? size : 0) {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  // Forward only: a target before the position raises EReadError.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return size_; }
  int64_t Remaining() const { return size_ - pos_; }
  // Moves the parent to the end of the slice.
  void SkipRest() { Seek(0, SeekOrigin::End); }

 private:
  Stream& parent_;
  int64_t size_;
  int64_t pos_ = 0;
};

// Gathers writes into large blocks before they reach the inner stream: one system
// call per block rather than per 8 KB chunk. Errors of the inner stream surface
// at Flush (EWriteError, as WriteBuffer raises it). Nothing is flushed on
// destruction, so call Flush before the inner stream is closed.
class WriteBehindStream : public Stream {
 public:
  static constexpr int32_t kDefaultBlock = 256 * 1024;
  explicit WriteBehindStream(Stream& inner, int32_t blockSize = kDefaultBlock);
  int32_t Read(void*, int32_t) override { return 0; }
  // Always takes all count bytes; see Flush for errors.
  int32_t Write(const void* buffer, int32_t count) override;
  // Flushes first, then seeks the inner stream.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  // Room for count (at most the block size) more bytes, to be filled by the
  // caller: data can be read straight into the block.
  uint8_t* Reserve(int32_t count);
  // Room for up to count bytes that are written only once Commit takes them, so
  // that a producer can fill the block in place; null if count exceeds the block.
  uint8_t* Room(int32_t count);
  void Commit(int32_t count) { used_ += count; }
  void Flush();

 private:
  Stream& inner_;
  std::vector<uint8_t> block_;
  int32_t used_ = 0;
};

// Reads the inner stream ahead in large blocks, never more than limit bytes from
// where it stands at construction: one system call per block rather than per
// 8 KB chunk. A Read is filled whole unless the data ends. Settle (also run on
// destruction) puts the inner stream back where this stream's reader stopped.
class ReadAheadStream : public Stream {
 public:
  static constexpr int32_t kDefaultBlock = 256 * 1024;
  ReadAheadStream(Stream& inner, int64_t limit, int32_t blockSize = kDefaultBlock);
  // Owns the inner stream and may read all of it.
  ReadAheadStream(std::unique_ptr<Stream> inner, int32_t blockSize = kDefaultBlock);
  ~ReadAheadStream() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return inner_.Size(); }
  void Settle();

 private:
  std::unique_ptr<Stream> owned_;
  Stream& inner_;
  std::vector<uint8_t> block_;
  int64_t innerPos_;  // where the inner stream stands
  int64_t limitEnd_;  // inner position this stream reads no further than
  int32_t pos_ = 0, end_ = 0;
};

class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}
  MemoryStream(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  const std::vector<uint8_t>& Data() const { return data_; }
  std::vector<uint8_t>& Data() { return data_; }
  void Clear() {
    data_.clear();
    position_ = 0;
  }

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// Discards what is written and counts it: decoding for the sums alone.
class NullStream : public Stream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override {
    if (count > 0) written_ += count;
    return count;
  }
  int64_t Seek(int64_t, SeekOrigin) override { return written_; }
  int64_t Written() const { return written_; }

 private:
  int64_t written_ = 0;
};

// A stream on an open file of the file system seam.
class FileStream : public Stream {
 public:
  // Sets the last-write time (DOS date and time, local) through the open file.
  virtual bool SetDosFileTime(uint32_t dosDateTime) = 0;
  virtual std::string FileName() const = 0;
};

}  // namespace zub
