#include "archive/rle_encoder.h"

#include <algorithm>
#include <vector>

#include "archive/rle_decoder.h"

namespace zub {

namespace {

class RleWriter {
 public:
  explicit RleWriter(Stream& output) : output_(output) { buffer_.reserve(kSize + 2); }
  void Put(uint8_t b) {
    buffer_.push_back(b);
    if (buffer_.size() >= kSize) Flush();
  }
  void Flush() {
    output_.WriteBuffer(buffer_.data(), static_cast<int32_t>(buffer_.size()));
    written_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
  }
  int64_t Written() const { return written_; }

 private:
  static constexpr size_t kSize = 65536;
  Stream& output_;
  std::vector<uint8_t> buffer_;
  int64_t written_ = 0;
};

}  // namespace

EncodeResult RLEEncode(Stream& input, int64_t inputSize, Stream& output) {
  EncodeResult result;
  RleWriter out(output);
  std::vector<uint8_t> chunk(65536);
  // What the decoder will hold as its previous byte; -1 until the first literal,
  // so that the first byte of a member never starts a run.
  int decoderPrevious = -1;
  int runByte = 0;
  int runLength = 0;  // bytes in the current run, its leading literal included
  auto endRun = [&] {
    if (runLength == 2) {
      out.Put(static_cast<uint8_t>(runByte));
      decoderPrevious = runByte;
    } else {
      out.Put(RleMarker);
      out.Put(static_cast<uint8_t>(runLength));
      decoderPrevious = RleMarker;
    }
    runLength = 0;
  };
  while (inputSize > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(inputSize, static_cast<int64_t>(chunk.size())));
    input.ReadBuffer(chunk.data(), n);
    inputSize -= n;
    for (int32_t i = 0; i < n; ++i) {
      uint8_t b = chunk[i];
      result.Checksum += b;
      if (runLength > 0) {
        if (b == runByte && runLength < 255) {
          ++runLength;
          continue;
        }
        endRun();
      }
      if (b == RleMarker) {
        out.Put(RleMarker);
        out.Put(0);
        decoderPrevious = RleMarker;
      } else if (b == decoderPrevious) {
        // The decoder repeats its previous byte, which is this one.
        runByte = b;
        runLength = 2;
      } else {
        out.Put(b);
        decoderPrevious = b;
      }
    }
  }
  if (runLength > 0) endRun();
  out.Flush();
  result.PackedSize = out.Written();
  return result;
}

}  // namespace zub
