// The block writer of the -lh5- encoder: tokens (literals and matches) in, a
// raw -lh5- stream out, cut into blocks where codes of their own pay off.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/bit_writer.h"
#include "archive/lh5_decoder.h"
#include "base/stream.h"

namespace zub::lh5 {

// Tokens gather in units; the block boundaries are chosen among unit edges.
constexpr int kUnit = 2048;
constexpr int kUnitsPerBuffer = 64;
constexpr int kMaxUnitsPerBlock = 31;  // a block holds at most 65535 symbols

struct Token {
  uint16_t symbol;    // literal byte, or 253 + match length
  uint16_t distance;  // for a match: distance back minus 1
};

// The distance code of a distance back minus 1: its bit length.
inline int DistanceSymbol(unsigned d) {
#if defined(__GNUC__)
  return d ? 32 - __builtin_clz(d) : 0;
#else
  int j = 0;
  while (d) {
    ++j;
    d >>= 1;
  }
  return j;
#endif
}

// Adds the tokens' literal-and-length symbols and distance codes to the counts.
inline void CountSymbols(const Token* tokens, size_t count, uint32_t* literalCounts, uint32_t* distanceCounts) {
  for (size_t t = 0; t < count; ++t) {
    ++literalCounts[tokens[t].symbol];
    if (tokens[t].symbol >= 256) ++distanceCounts[DistanceSymbol(tokens[t].distance)];
  }
}

class BlockWriter {
 public:
  explicit BlockWriter(Stream& output) : bits_(output) {}

  // Writes the tokens as one or more blocks, split where separate codes pay off.
  void WriteTokens(const std::vector<Token>& tokens);
  void Finish() { bits_.Finish(); }
  int64_t BytesWritten() const { return bits_.BytesWritten(); }

 private:
  static constexpr int kHistogramSize = kLiteralSymbols + kDistanceSymbols;
  float EstimateCost(const uint32_t* histogram) const;
  void WriteBlock(const Token* tokens, size_t count);
  void WriteLengths(const uint8_t* lengths, int count, int countBits, int special);

  BitWriter bits_;
};

}  // namespace zub::lh5
