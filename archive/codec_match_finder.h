// Longest-match search for the LZ encoders: the input streams through a buffer
// that keeps one window of history before the cursor, and hash chains over
// three-byte prefixes lead to earlier occurrences. Memory stays fixed whatever
// the input size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/stream.h"

namespace zub {

template <int kWindow, int kMaxMatch>
class MatchFinder {
 public:
  static constexpr int kMinMatch = 3;

  MatchFinder(Stream& input, int64_t size)
      : input_(input),
        remaining_(size > 0 ? size : 0),
        buffer_(kBufferSize + 16, 0),
        head_(kHashSize, -1),
        head3_(kHashSize, -1),
        prev_(kWindow, -1) {}

  // Makes sure that a full match (and one byte more) can be looked at from the cursor.
  void Fill() {
    if (end_ - pos_ > kMaxMatch + 1 || remaining_ == 0) return;
    if (end_ + kReadSize > kBufferSize) Slide();
    int32_t want = static_cast<int32_t>(std::min<int64_t>(remaining_, kBufferSize - end_));
    input_.ReadBuffer(buffer_.data() + end_, want);
    for (int32_t i = 0; i < want; ++i) checksum_ += buffer_[static_cast<size_t>(end_ + i)];
    end_ += want;
    remaining_ -= want;
  }

  int Lookahead() const { return end_ - pos_; }
  const uint8_t* Cursor() const { return buffer_.data() + pos_; }
  uint32_t Checksum() const { return checksum_; }

  // The longest earlier occurrence of the bytes at the cursor that is longer than
  // `better`, up to maxLength bytes; 0 if there is none. Looks at no more than
  // maxChain candidates and stops at niceLength.
  int Find(int better, int maxLength, int maxChain, int niceLength, int& distance) const {
    if (maxLength < kMinMatch || better >= maxLength) return 0;
    const uint8_t* here = buffer_.data() + pos_;
    const int limit = std::max(pos_ - kWindow, 0);
    int best = better;
    if (best < kMinMatch) {
      // Three-byte matches only at the latest occurrence; longer ones along the chain.
      int near = head3_[static_cast<size_t>(Hash3(here))];
      if (near >= limit && std::memcmp(buffer_.data() + near, here, kMinMatch) == 0) {
        best = MatchLength(here, buffer_.data() + near, maxLength);
        distance = pos_ - near;
        if (best >= niceLength || best == maxLength) return best;
      }
    }
    int candidate = maxLength > kMinMatch ? head_[static_cast<size_t>(Hash4(here))] : -1;
    while (candidate >= limit && maxChain-- > 0) {
      const uint8_t* there = buffer_.data() + candidate;
      if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1]) {
        int length = MatchLength(here, there, maxLength);
        if (length > best) {
          best = length;
          distance = pos_ - candidate;
          if (length >= niceLength) break;
        }
      }
      candidate = prev_[static_cast<size_t>(candidate & (kWindow - 1))];
    }
    return best > better ? best : 0;
  }

  // Every earlier occurrence that is longer than all nearer ones, nearest first
  // (so each length is reached at its smallest distance). Returns the count.
  template <typename Match>
  int FindAll(int maxLength, int maxChain, int niceLength, Match* out, int maxOut) const {
    if (maxLength < kMinMatch) return 0;
    const uint8_t* here = buffer_.data() + pos_;
    const int limit = std::max(pos_ - kWindow, 0);
    int best = kMinMatch;
    int found = 0;
    int candidate = maxLength > kMinMatch ? head_[static_cast<size_t>(Hash4(here))] : -1;
    while (candidate >= limit && maxChain-- > 0) {
      const uint8_t* there = buffer_.data() + candidate;
      if (there[best] == here[best] && std::memcmp(there, here, 4) == 0) {
        int length = MatchLength(here, there, maxLength);
        if (length > best) {
          best = length;
          if (found == maxOut) --found;  // keep the longest
          out[found].length = static_cast<uint16_t>(length);
          out[found].distance = static_cast<uint16_t>(pos_ - candidate);
          ++found;
          if (length >= niceLength || length == maxLength) break;
        }
      }
      candidate = prev_[static_cast<size_t>(candidate & (kWindow - 1))];
    }
    // A three-byte match at the latest occurrence of the prefix goes first.
    int near = head3_[static_cast<size_t>(Hash3(here))];
    if (near >= limit && std::memcmp(buffer_.data() + near, here, kMinMatch) == 0) {
      int length = MatchLength(here, buffer_.data() + near, maxLength);
      if (found == 0) {
        out[0].length = static_cast<uint16_t>(length);
        out[0].distance = static_cast<uint16_t>(pos_ - near);
        found = 1;
      } else if (length < out[0].length && found < maxOut) {
        for (int k = found; k > 0; --k) out[k] = out[k - 1];
        out[0].length = static_cast<uint16_t>(length);
        out[0].distance = static_cast<uint16_t>(pos_ - near);
        ++found;
      }
    }
    return found;
  }

  // Enters the cursor position into the chains and moves on by one byte.
  void Advance() {
    const uint8_t* p = buffer_.data() + pos_;
    if (end_ - pos_ >= kMinMatch) head3_[static_cast<size_t>(Hash3(p))] = pos_;
    if (end_ - pos_ >= 4) {
      int h = Hash4(p);
      prev_[static_cast<size_t>(pos_ & (kWindow - 1))] = head_[static_cast<size_t>(h)];
      head_[static_cast<size_t>(h)] = pos_;
    }
    ++pos_;
  }

 private:
  static constexpr int kHashBits = 15;
  static constexpr int kHashSize = 1 << kHashBits;
  static constexpr int kReadSize = 65536;
  static constexpr int kBufferSize = 2 * kWindow + kReadSize + kMaxMatch + 8;

  static int Hash3(const uint8_t* p) {
    uint32_t v = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    return static_cast<int>((v * 2654435761u) >> (32 - kHashBits));
  }
  static int Hash4(const uint8_t* p) {
    uint32_t v = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                 (static_cast<uint32_t>(p[2]) << 8) | p[3];
    return static_cast<int>((v * 2246822519u) >> (32 - kHashBits));
  }

  static int MatchLength(const uint8_t* a, const uint8_t* b, int maxLength) {
    int n = 0;
    while (n + 8 <= maxLength) {
      uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        return n + (__builtin_ctzll(x ^ y) >> 3);
#else
        break;
#endif
      }
      n += 8;
    }
    while (n < maxLength && a[n] == b[n]) ++n;
    return n;
  }

  // Drops input older than one window, keeping chain slots aligned to the window.
  void Slide() {
    int shift = (pos_ - kWindow) & ~(kWindow - 1);
    if (shift <= 0) return;
    std::memmove(buffer_.data(), buffer_.data() + shift, static_cast<size_t>(end_ - shift));
    pos_ -= shift;
    end_ -= shift;
    for (int32_t& h : head_) h = h >= shift ? h - shift : -1;
    for (int32_t& h : head3_) h = h >= shift ? h - shift : -1;
    for (int32_t& p : prev_) p = p >= shift ? p - shift : -1;
  }

  Stream& input_;
  int64_t remaining_;
  std::vector<uint8_t> buffer_;
  std::vector<int32_t> head_;   // chains over four-byte prefixes
  std::vector<int32_t> head3_;  // the latest position of each three-byte prefix
  std::vector<int32_t> prev_;
  int pos_ = 0;
  int end_ = 0;
  uint32_t checksum_ = 0;
};

}  // namespace zub
