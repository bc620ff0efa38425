/*
 * Implements the shared Stream helpers and four stream types. ReadBuffer and WriteBuffer turn
 * short reads and writes into EReadError and EWriteError, and CopyFrom chains them in chunks of at
 * most 64 KiB. SliceStream keeps a parent stream within a forward-only window. WriteBehindStream
 * queues small writes in one block and passes large ones straight on. ReadAheadStream fills a
 * block from its inner stream and tracks where that stream really stands, so Settle and Seek can
 * put it back at the reader's position; MemoryStream keeps its bytes in a vector that grows on
 * write.
 */
#include "base/stream.h"

#include <algorithm>
#include <cstring>

#include "base/exceptions.h"
#include "base/file_system.h"

namespace zub {

// Moves to the end and back, so it needs a seekable stream; the position is the same afterwards.
int64_t Stream::Size() {
  int64_t here = Seek(0, SeekOrigin::Current);
  int64_t end = Seek(0, SeekOrigin::End);
  Seek(here, SeekOrigin::Begin);
  return end;
}

void Stream::ReadBuffer(void* buffer, int32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    int32_t n = Read(p, count);
    // A read of 0 before count is reached means the data ended early, and that is an error here.
    if (n <= 0) throw EReadError();
    p += n;
    count -= n;
  }
}

void Stream::WriteBuffer(const void* buffer, int32_t count) {
  if (count <= 0) return;
  // The whole count must go in one Write call; Win32FileStream::Write loops internally to get
  // there.
  if (Write(buffer, count) != count) {
    EWriteError error;
    error.ErrorCode = LastWriteError();
    error.DiskFull = IsDiskFullError(error.ErrorCode);
    throw error;
  }
}

void Stream::CopyFrom(Stream& source, int64_t count) {
  // The buffer has at least 1 byte, even for a zero or negative count, and at most 64 KiB. A count
  // of 100000 gets a 65536-byte buffer and two rounds, of 65536 and 34464 bytes.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count > 0 ? count : 1, 65536)));
  while (count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size())));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
}

int32_t ReadFully(Stream& stream, void* buffer, int32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    int32_t n = stream.Read(p + done, count - done);
    // Unlike ReadBuffer, an early end is no error; the caller compares the returned count with
    // what it asked for.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int32_t SliceStream::Read(void* buffer, int32_t count) {
  const int64_t left = size_ - pos_;
  if (count <= 0 || left <= 0) return 0;
  // The request is cut to what is left of the slice, and pos_ grows only by what the parent
  // actually delivered.
  int32_t got = parent_.Read(buffer, static_cast<int32_t>(std::min<int64_t>(count, left)));
  if (got > 0) pos_ += got;
  return got;
}

int64_t SliceStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? pos_ : size_;
  // A target past the end stops at the end: size 10, position 4 and Seek(20, Begin) give target
  // 10, and the parent moves 6 bytes forward.
  const int64_t target = std::min(base + offset, size_);
  if (target < pos_) throw EReadError("Backward seek in a forward-only stream");
  if (target > pos_) {
    // The parent is moved relative to where it stands, so this only holds while the parent moves
    // together with the slice.
    parent_.Seek(target - pos_, SeekOrigin::Current);
    pos_ = target;
  }
  return pos_;
}

WriteBehindStream::WriteBehindStream(Stream& inner, int32_t blockSize)
    : inner_(inner), block_(static_cast<size_t>(std::max(blockSize, 1))) {}

int32_t WriteBehindStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int32_t block = static_cast<int32_t>(block_.size());
  // A write of a whole block or more flushes what is queued first, so bytes reach the inner stream
  // in order, and then skips the copy.
  if (count >= block) {
    Flush();
    inner_.WriteBuffer(buffer, count);
    return count;
  }
  // count is below the block size here, so Room never returns null inside Reserve.
  std::memcpy(Reserve(count), buffer, static_cast<size_t>(count));
  return count;
}

uint8_t* WriteBehindStream::Reserve(int32_t count) {
  uint8_t* at = Room(count);
  Commit(count);
  return at;
}

uint8_t* WriteBehindStream::Room(int32_t count) {
  if (count > static_cast<int32_t>(block_.size())) return nullptr;
  // When the request does not fit behind the queued bytes, the block is flushed, so the returned
  // room is always contiguous.
  if (used_ + count > static_cast<int32_t>(block_.size())) Flush();
  return block_.data() + used_;
}

void WriteBehindStream::Flush() {
  if (used_ == 0) return;
  // Emptied first: a failed flush is not repeated by a later one.
  const int32_t n = used_;
  used_ = 0;
  inner_.WriteBuffer(block_.data(), n);
}

int64_t WriteBehindStream::Seek(int64_t offset, SeekOrigin origin) {
  // Queued bytes must reach the inner stream at the old position before it moves.
  Flush();
  return inner_.Seek(offset, origin);
}

ReadAheadStream::ReadAheadStream(Stream& inner, int64_t limit, int32_t blockSize)
    : inner_(inner),
      block_(static_cast<size_t>(std::clamp<int64_t>(limit, 1, std::max(blockSize, 1)))),
      innerPos_(inner.Position()),
      limitEnd_(innerPos_ + std::max<int64_t>(limit, 0)) {}

ReadAheadStream::ReadAheadStream(std::unique_ptr<Stream> inner, int32_t blockSize)
    : owned_(std::move(inner)), inner_(*owned_), innerPos_(inner_.Position()), limitEnd_(std::max(innerPos_, inner_.Size())) {
  block_.resize(static_cast<size_t>(std::clamp<int64_t>(limitEnd_ - innerPos_, 1, std::max(blockSize, 1))));
}

ReadAheadStream::~ReadAheadStream() {
  // A failing seek is swallowed here, since an exception leaving a destructor during unwinding
  // would end the program.
  try {
    Settle();
  } catch (...) {
  }
}

int32_t ReadAheadStream::Read(void* buffer, int32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    // The block is refilled only once the reader has used it all, and never with more than the
    // limit leaves.
    if (pos_ == end_) {
      const int64_t left = limitEnd_ - innerPos_;
      if (left <= 0) break;
      const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(block_.size())));
      const int32_t got = inner_.Read(block_.data(), want);
      if (got <= 0) break;
      innerPos_ += got;
      pos_ = 0;
      end_ = got;
    }
    const int32_t n = std::min(count - done, end_ - pos_);
    std::memcpy(p + done, block_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    done += n;
  }
  return done;
}

void ReadAheadStream::Settle() {
  if (pos_ == end_) return;
  // Moves the inner stream back by the unread bytes: innerPos_ 1000, end_ 300 and pos_ 100 give a
  // seek to 800.
  innerPos_ = inner_.Seek(innerPos_ - (end_ - pos_), SeekOrigin::Begin);
  pos_ = end_ = 0;
}

int64_t ReadAheadStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t here = innerPos_ - (end_ - pos_);
  if (origin == SeekOrigin::Current && offset == 0) return here;
  // A move within the block read ahead costs no system call and keeps the block.
  if (origin != SeekOrigin::End) {
    const int64_t target = origin == SeekOrigin::Begin ? offset : here + offset;
    // The block covers inner positions innerPos_ - end_ to innerPos_. With innerPos_ 1000 and end_
    // 300, Seek(750, Begin) sets pos_ to 50. A target equal to innerPos_ sets pos_ to end_, so the
    // next Read refills.
    if (target >= innerPos_ - end_ && target <= innerPos_) {
      pos_ = static_cast<int32_t>(target - (innerPos_ - end_));
      return target;
    }
  }
  Settle();
  // limitEnd_ stays as it was, so a seek past it leaves nothing more to read.
  innerPos_ = inner_.Seek(offset, origin);
  return innerPos_;
}

int32_t MemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || position_ >= static_cast<int64_t>(data_.size())) return 0;
  int64_t n = std::min<int64_t>(count, static_cast<int64_t>(data_.size()) - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int32_t MemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(position_) + static_cast<size_t>(count);
  // Writing after a seek past the end grows the vector, and resize fills the gap with zero bytes.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<int64_t>(end);
  return count;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : Size();
  int64_t target = base + offset;
  // A negative target leaves the position where it was; a target past the end is kept, and Read
  // then returns 0.
  if (target >= 0) position_ = target;
  return position_;
}

}  // namespace zub
