// Decoder of coLZH5: raw -lh5- data (LZ77 over an 8 KB window, static Huffman
// codes sent in blocks).
#pragma once

#include <cstdint>

namespace zub {

class CodecRun;

namespace lh5 {
constexpr int kDictionaryBits = 13;
constexpr int kDictionarySize = 1 << kDictionaryBits;  // 8192
constexpr int kShortestMatch = 3;
constexpr int kLongestMatch = 256;
constexpr int kLiteralSymbols = 256 + kLongestMatch - kShortestMatch + 1;  // 510
constexpr int kCodeLengthSymbols = 19;
constexpr int kDistanceSymbols = kDictionaryBits + 1;  // 14
constexpr int kLiteralCountBits = 9;
constexpr int kCodeLengthCountBits = 5;
constexpr int kDistanceCountBits = 4;
constexpr int kMaxCodeLength = 16;
// After this many code-length-code lengths a 2-bit count of zero lengths follows.
constexpr int kCodeLengthZeroRunAt = 3;
}  // namespace lh5

// Decodes until ExpandedSize bytes have been produced (a match begun is
// completed). Raises ELZHBadDecodeTable on damaged code lengths.
void LH5Decode(CodecRun& io, int32_t ExpandedSize);

}  // namespace zub
