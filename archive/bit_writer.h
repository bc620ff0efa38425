// Most-significant-bit-first bit output for the encoders, written to a stream
// in large pieces.
#pragma once

#include <cstdint>
#include <vector>

#include "base/stream.h"

namespace zub {

class BitWriter {
 public:
  explicit BitWriter(Stream& output) : output_(output) { bytes_.reserve(kFlushSize + 16); }

  // Appends the low n bits of value (n <= 32), highest first.
  void Put(int n, uint32_t value) {
    if (n == 0) return;
    acc_ = (acc_ << n) | (value & ((uint64_t{1} << n) - 1));
    count_ += n;
    while (count_ >= 8) {
      count_ -= 8;
      bytes_.push_back(static_cast<uint8_t>(acc_ >> count_));
    }
    if (bytes_.size() >= kFlushSize) Flush();
  }

  // Pads the last byte with 0 bits and writes everything out.
  void Finish() {
    if (count_ > 0) {
      bytes_.push_back(static_cast<uint8_t>(acc_ << (8 - count_)));
      count_ = 0;
    }
    Flush();
  }

  int64_t BytesWritten() const { return written_ + static_cast<int64_t>(bytes_.size()); }

 private:
  static constexpr size_t kFlushSize = 65536;
  void Flush() {
    output_.WriteBuffer(bytes_.data(), static_cast<int32_t>(bytes_.size()));
    written_ += static_cast<int64_t>(bytes_.size());
    bytes_.clear();
  }

  Stream& output_;
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;
  int count_ = 0;
  int64_t written_ = 0;
};

}  // namespace zub
