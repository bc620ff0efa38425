// The state of one codec run: the buffered, unscrambled input of a member's
// stored data with its progress reports, and the buffered output with its sum.
// Decoders take bytes one at a time (CodecReadByte/CodecWriteByte) or, for speed, look at
// the current input chunk and hand over whole blocks of output; both ways read
// and write the streams in the same 8192-byte pieces at the same moments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/codec_run.h"

namespace zub {

constexpr int32_t kCodecChunkSize = 8192;

class CodecRun {
 public:
  CodecRun(Stream& target, Stream& source, int32_t compressedSize, const CodecRunOptions& options);
  CodecRun(const CodecRun&) = delete;
  CodecRun& operator=(const CodecRun&) = delete;

  // Set when the stored data is exhausted or the run was aborted by the progress
  // handler; cleared again whenever a new chunk arrives.
  bool EndOfInput = false;

  // The next stored byte, unscrambled; 0 with EndOfInput set at the end.
  uint8_t CodecReadByte() {
    if (inPos_ == inEnd_ && !Refill()) {
      ++padding_;
      return 0;
    }
    return *inPos_++;
  }

  // Past the stored data the coded stream reads as zero bytes. A decoder that
  // makes such a byte up without calling CodecReadByte counts it here.
  void CountPadding() { ++padding_; }
  // True once the decoder has used bits of those zero bytes, given the bits it
  // has read ahead and not used: the stream needs more than the member stores.
  bool PastEnd(int heldBits) const { return padding_ * 8 > heldBits; }
  // Told by the decoder when it is done: the bits it read ahead and did not use.
  void SetHeldBits(int bits) { heldBits_ = bits; }

  // Bytes of the current chunk not taken yet. A decoder may take them in bulk
  // (Take) as long as it asks for the next chunk only when the byte-wise
  // reading would have.
  const uint8_t* InPos() const { return inPos_; }
  const uint8_t* InEnd() const { return inEnd_; }
  void Take(const uint8_t* newPos) { inPos_ = newPos; }
  // Reads the next chunk (only when the current one is used up): false, with
  // EndOfInput set, at the end of the stored data or after an abort.
  bool Refill();

  void CodecWriteByte(uint8_t b) {
    if (outLen_ == kCodecChunkSize) Flush();
    out_[outLen_++] = b;
  }
  // Same as writing the bytes one by one.
  void WriteBlock(const uint8_t* data, size_t size);
  void WriteFill(uint8_t b, size_t count);

  // Writes what is left in the output buffer; returns the sum and size of the
  // output and how the coded stream ended against the stored data.
  CodecRunResult Finish();

 private:
  void Flush();
  void Emit();
  void AddToSum(const uint8_t* data, size_t size);

  Stream& target_;
  Stream& source_;
  TShowProgressEvent onShowProgress_;
  std::function<void()> yieldTimeSlice_;
  std::unique_ptr<uint8_t[]> in_;
  // The output chunk: the run's own buffer, or room in the target's write block
  // when the target gathers writes, which saves copying every byte once more.
  WriteBehindStream* direct_;
  std::unique_ptr<uint8_t[]> outStore_;
  uint8_t* out_;
  const uint8_t* inPos_;
  const uint8_t* inEnd_;
  int32_t remainder_;
  bool sourceShort_ = false;  // the stream ended before the member's stored data did
  int64_t padding_ = 0;
  int heldBits_ = 0;
  int64_t produced_ = 0;
  int32_t chunkSize_ = kCodecChunkSize;
  int32_t progressCount_ = 0;
  bool aborted_ = false;
  bool scrambled_;
  uint8_t key_[4];
  int keyPosition_ = 0;
  int32_t outLen_ = 0;
  uint32_t sum_ = 0;
};

}  // namespace zub
