// Decoder of coLZH: LZSS over a 4 KB window with one adaptive Huffman code for
// literals and match lengths and a fixed prefix code for the upper six bits of
// the match offset.
#pragma once

#include <cstdint>

namespace zub {

class CodecRun;

namespace lzh {
constexpr int kWindowSize = 4096;
constexpr int kLongestMatch = 60;
constexpr int kShortestMatch = 3;
// The window starts with spaces below this position and is written from here on.
constexpr int kStartPosition = kWindowSize - kLongestMatch;

// The fixed code of the offset's upper six bits, indexed by the first 8 bits read.
struct OffsetCode {
  uint8_t upper[256];   // upper six bits p
  uint8_t length[256];  // code length of p, 3..8
  OffsetCode();
};
extern const OffsetCode kOffsetCode;
}  // namespace lzh

// Decodes until ExpandedSize bytes have been produced (a match begun is completed).
void LZHDecode(CodecRun& io, int32_t ExpandedSize);

}  // namespace zub
