/*
 * Implements the codec run from codec_io.h and the member-level entry points around it. A CodecRun
 * reads the member's stored data from source in chunks. It unscrambles each chunk with a four-byte
 * key whose position carries across chunks, and reports progress after each read. Output is
 * gathered in the run's own buffer or in room borrowed from a WriteBehindStream target, and every
 * byte is summed as it leaves. RunCodec finds the method, builds one run, lets the method's Decode
 * drive it, and turns the end state into a CodecRunResult through Finish. StoreBytes, EncodeMember
 * and ScrambleBytes serve the writing side.
 */
#include "archive/codec_run.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/arc_methods.h"
#include "archive/codec_io.h"
#include "base/percent.h"

namespace zub {

CodecRun::CodecRun(Stream& target, Stream& source, int32_t compressedSize, const CodecRunOptions& options)
    : target_(target),
      source_(source),
      onShowProgress_(options.OnShowProgress),
      yieldTimeSlice_(options.YieldTimeSlice),
      in_(new uint8_t[kCodecChunkSize]),
      direct_(dynamic_cast<WriteBehindStream*>(&target)),
      out_(direct_ ? direct_->Room(kCodecChunkSize) : nullptr),
      // A negative size in a damaged header means nothing to read.
      remainder_(std::max<int32_t>(compressedSize, 0)),
      scrambled_(options.Scrambled && options.Key != 0) {
  // The target is not a WriteBehindStream, or Room gave no space. Clearing direct_ makes Flush and
  // Emit use WriteBuffer and the private buffer from then on.
  if (!out_) {
    direct_ = nullptr;
    outStore_.reset(new uint8_t[kCodecChunkSize]);
    out_ = outStore_.get();
  }
  inPos_ = inEnd_ = in_.get();
  // Key bytes are kept lowest first: a key of 0x11223344 gives key_ = {0x44, 0x33, 0x22, 0x11}.
  // ScrambleBytes uses the same order, so scrambling and unscrambling line up byte for byte.
  uint32_t key = static_cast<uint32_t>(options.Key);
  for (int i = 0; i < 4; ++i) key_[i] = static_cast<uint8_t>(key >> (8 * i));
}

bool CodecRun::Refill() {
  // The window is emptied and EndOfInput set before any early return, so every false return leaves
  // no bytes to take.
  EndOfInput = true;
  inPos_ = inEnd_ = in_.get();
  if (aborted_ || remainder_ == 0) return false;
  // The read never runs past the member into whatever follows it. With 10000 stored bytes, the
  // first read asks for 8192 and the second for 1808.
  if (remainder_ < chunkSize_) chunkSize_ = remainder_;
  int32_t got = source_.Read(in_.get(), chunkSize_);
  if (got <= 0) {
    sourceShort_ = true;
    return false;
  }
  remainder_ -= got;
  if (onShowProgress_) {
    progressCount_ += got;
    // progressCount_ + remainder_ stays equal to the stored size, since both change by got. The
    // percentage is bytes read so far against the whole member.
    int32_t percentageDone = PercentOf(progressCount_, progressCount_ + remainder_);
    onShowProgress_(percentageDone);
    // The handler may set the value to -1. The chunk just read is dropped unscrambled, and
    // aborted_ makes every later Refill fail.
    if (percentageDone == -1) {
      // The rest of the member counts as exhausted from here on.
      aborted_ = true;
      return false;
    }
  }
  if (scrambled_) {
    uint8_t* p = in_.get();
    // keyPosition_ carries over between chunks, so a byte's key position depends on its offset in
    // the stored data, not in the chunk.
    for (int32_t i = 0; i < got; ++i) {
      p[i] ^= key_[keyPosition_];
      keyPosition_ = (keyPosition_ + 1) & 3;
    }
  }
  if (yieldTimeSlice_) yieldTimeSlice_();
  EndOfInput = false;
  inEnd_ = in_.get() + got;
  return true;
}

void CodecRun::AddToSum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += data[i];
  sum_ += sum;
}

// Commit hands the borrowed room to the target, so direct mode must ask for fresh room before the
// next byte.
void CodecRun::Flush() {
  if (yieldTimeSlice_) yieldTimeSlice_();
  Emit();
  if (direct_) out_ = direct_->Room(kCodecChunkSize);
}

void CodecRun::Emit() {
  // The sum is taken before Commit or WriteBuffer, while the bytes are still in out_.
  AddToSum(out_, static_cast<size_t>(outLen_));
  produced_ += outLen_;
  if (direct_)
    direct_->Commit(outLen_);
  else
    target_.WriteBuffer(out_, outLen_);
  outLen_ = 0;
}

void CodecRun::WriteBlock(const uint8_t* data, size_t size) {
  while (size > 0) {
    // A full buffer is flushed only when another byte arrives, as in CodecWriteByte, so both ways
    // write the same pieces at the same moments.
    if (outLen_ == kCodecChunkSize) Flush();
    size_t n = std::min(size, static_cast<size_t>(kCodecChunkSize - outLen_));
    std::memcpy(out_ + outLen_, data, n);
    outLen_ += static_cast<int32_t>(n);
    data += n;
    size -= n;
  }
}

void CodecRun::WriteFill(uint8_t b, size_t count) {
  while (count > 0) {
    if (outLen_ == kCodecChunkSize) Flush();
    size_t n = std::min(count, static_cast<size_t>(kCodecChunkSize - outLen_));
    std::memset(out_ + outLen_, b, n);
    outLen_ += static_cast<int32_t>(n);
    count -= n;
  }
}

CodecRunResult CodecRun::Finish() {
  if (outLen_ > 0) Emit();
  CodecRunResult result;
  result.Sum = sum_;
  result.Produced = produced_;
  // Made-up zero bytes come after every stored byte, so the decoder used them
  // only as far as they exceed what it holds unused.
  result.BitsPastEnd = std::max<int64_t>(padding_ * 8 - heldBits_, 0);
  // Only meaningful when all stored data was there. Example: remainder_ 0, one byte left in the
  // chunk, heldBits_ 3 and no padding give 8 + 3 = 11 unused bits.
  if (!sourceShort_ && !aborted_)
    result.BitsUnused = (int64_t{remainder_} + (inEnd_ - inPos_)) * 8 + std::max<int64_t>(heldBits_ - padding_ * 8, 0);
  return result;
}

namespace {

[[noreturn]] void Unrecognized(TCompressionMethod method) {
  throw EUnrecognizedCompressionMethod("Unrecognized compression method: \"" + std::to_string(static_cast<int>(method)) +
                                       "\" in header");
}

}  // namespace

CodecRunResult RunCodec(Stream& target, Stream& source, int32_t CompressedSize, int32_t ExpandedSize,
                  TCompressionMethod Method, const CodecRunOptions& options) {
  const CompressionMethod* method = FindMethod(Method);
  // Unknown method numbers and methods that are not Coded raise EUnrecognizedCompressionMethod
  // before any byte is read.
  if (!method || method->Coding != MethodCoding::Coded) Unrecognized(Method);
  CodecRun io(target, source, CompressedSize, options);
  method->Decode(io, ExpandedSize);
  return io.Finish();
}

void ScrambleBytes(uint8_t* data, size_t size, int32_t key, int& keyPosition) {
  // A zero key leaves the data and keyPosition untouched. Otherwise applying the same key twice
  // from the same position restores the bytes, since each is XORed.
  if (key == 0) return;
  uint32_t k = static_cast<uint32_t>(key);
  for (size_t i = 0; i < size; ++i) {
    data[i] ^= static_cast<uint8_t>(k >> (8 * (keyPosition & 3)));
    keyPosition = (keyPosition + 1) & 3;
  }
}

EncodeResult StoreBytes(Stream& input, int64_t inputSize, Stream& output) {
  EncodeResult result;
  // The buffer is clamped to 1..65536 bytes, so a zero or negative size still allocates. The loop
  // then does not run, and the result stays at 0.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::clamp<int64_t>(inputSize, 1, 65536)));
  while (inputSize > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(inputSize, static_cast<int64_t>(buffer.size())));
    input.ReadBuffer(buffer.data(), n);
    uint32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += buffer[static_cast<size_t>(i)];
    result.Checksum += sum;
    // The checksum wraps modulo 2^32, matching CodecRun's sum.
    output.WriteBuffer(buffer.data(), n);
    result.PackedSize += n;
    inputSize -= n;
  }
  return result;
}

EncodeResult EncodeMember(TCompressionMethod method, Stream& input, int64_t inputSize, Stream& output) {
  const CompressionMethod* m = FindMethod(method);
  if (!m || !m->Encode) Unrecognized(method);
  return m->Encode(input, inputSize, output);
}

}  // namespace zub
