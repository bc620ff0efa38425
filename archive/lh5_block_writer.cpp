/*
 * Turns a list of tokens into a raw -lh5- bit stream. WriteTokens groups the tokens into units of
 * kUnit and prices candidate blocks from prefix histograms with an entropy estimate. It then picks
 * the cheapest split by dynamic programming. WriteBlock builds each block's literal, code-length
 * and distance codes, and writes the header and the tokens in the form the lh5 decoder reads.
 */
#include "archive/lh5_block_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "archive/huffman_table.h"

namespace zub::lh5 {

namespace {

// f * log2(f), tabulated for the block-size estimates.
class EntropyTable {
 public:
  // Counts up to 131072 are tabulated, above any count one block can hold; value_[0] stays 0, and
  // larger counts are computed on demand.
  EntropyTable() : value_(65536 * 2 + 1) {
    for (size_t f = 1; f < value_.size(); ++f) value_[f] = static_cast<float>(f * std::log2(static_cast<double>(f)));
  }
  float operator()(uint32_t f) const {
    return f < value_.size() ? value_[f] : static_cast<float>(f * std::log2(static_cast<double>(f)));
  }

 private:
  std::vector<float> value_;
};

const EntropyTable& Entropy() {
  static const EntropyTable table;
  return table;
}

}  // namespace

float BlockWriter::EstimateCost(const uint32_t* histogram) const {
  // Entropy of both codes plus a rough price for sending their code lengths.
  float cost = 60;
  uint32_t literalTotal = 0, distanceTotal = 0;
  for (int s = 0; s < kLiteralSymbols; ++s) {
    uint32_t f = histogram[s];
    if (f) {
      literalTotal += f;
      cost += 4.0f - Entropy()(f);
    }
  }
  for (int s = kLiteralSymbols; s < kHistogramSize; ++s) {
    uint32_t f = histogram[s];
    if (f) {
      distanceTotal += f;
      cost += 4.0f - Entropy()(f);
    }
  }
  // For a code with total T, T*log2 T minus the sum of f*log2 f is the ideal size of its symbols
  // in bits; each used symbol adds 4 bits for its length, and 60 is charged once per block.
  return cost + Entropy()(literalTotal) + Entropy()(distanceTotal);
}

void BlockWriter::WriteTokens(const std::vector<Token>& tokens) {
  const size_t units = (tokens.size() + kUnit - 1) / kUnit;
  if (units == 0) return;
  // Prefix histograms at unit edges, so that any run of units can be priced.
  std::vector<uint32_t> prefix((units + 1) * kHistogramSize, 0);
  for (size_t u = 0; u < units; ++u) {
    // Row u + 1 holds the counts of all tokens in units 0..u, so the histogram of units begin..end
    // is row end minus row begin.
    uint32_t* row = &prefix[(u + 1) * kHistogramSize];
    std::memcpy(row, &prefix[u * kHistogramSize], kHistogramSize * sizeof(uint32_t));
    size_t end = std::min(tokens.size(), (u + 1) * kUnit);
    for (size_t t = u * kUnit; t < end; ++t) {
      ++row[tokens[t].symbol];
      if (tokens[t].symbol >= 256) ++row[kLiteralSymbols + DistanceSymbol(tokens[t].distance)];
    }
  }
  // Cheapest split into blocks of whole units.
  std::vector<float> best(units + 1, 0);
  std::vector<size_t> from(units + 1, 0);
  uint32_t histogram[kHistogramSize];
  for (size_t end = 1; end <= units; ++end) {
    // best[end] is the cheapest cost of the first end units, with -1 meaning not yet set; span 1
    // always fits, so every end gets a value.
    best[end] = -1;
    // Block lengths (in units) worth pricing; the others seldom win.
    static const size_t kSpans[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, kMaxUnitsPerBlock};
    // No span exceeds kMaxUnitsPerBlock, so a block holds at most 31 * 2048 = 63488 tokens and its
    // count fits the 16-bit field.
    for (size_t span : kSpans) {
      if (span > end) break;
      size_t begin = end - span;
      const uint32_t* a = &prefix[begin * kHistogramSize];
      const uint32_t* b = &prefix[end * kHistogramSize];
      for (int s = 0; s < kHistogramSize; ++s) histogram[s] = b[s] - a[s];
      float cost = best[begin] + EstimateCost(histogram);
      if (best[end] < 0 || cost < best[end]) {
        best[end] = cost;
        from[end] = begin;
      }
    }
  }
  std::vector<size_t> edges;
  // Follows from[] back from the last unit; from[3]=1 and from[1]=0 give edges 3 and 1, that is,
  // blocks of units 0..1 and 1..3.
  for (size_t end = units; end > 0; end = from[end]) edges.push_back(end);
  size_t begin = 0;
  for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
    size_t stop = std::min(tokens.size(), *it * kUnit);
    WriteBlock(tokens.data() + begin, stop - begin);
    begin = stop;
  }
}

// Code lengths in the 3-bit form with the unary tail for 7 and up.
void BlockWriter::WriteLengths(const uint8_t* lengths, int count, int countBits, int special) {
  int n = count;
  while (n > 0 && lengths[n - 1] == 0) --n;
  bits_.Put(countBits, static_cast<uint32_t>(n));
  int i = 0;
  while (i < n) {
    int c = lengths[i++];
    if (c < 7) {
      bits_.Put(3, static_cast<uint32_t>(c));
    } else {
      bits_.Put(3, 7);
      // A length of 7 or more sends c - 7 one-bits and a closing zero after the 7; for example, 9
      // becomes 111 and then 110.
      bits_.Put(c - 6, ((1u << (c - 7)) - 1) << 1);
    }
    // After the special-th length, a 2-bit count of up to 3 zero lengths follows; it is written
    // even when 0 because the decoder always reads it.
    if (i == special) {
      int zeros = 0;
      while (zeros < 3 && i + zeros < n && lengths[i + zeros] == 0) ++zeros;
      bits_.Put(2, static_cast<uint32_t>(zeros));
      i += zeros;
    }
  }
}

void BlockWriter::WriteBlock(const Token* tokens, size_t count) {
  uint32_t literalCounts[kLiteralSymbols] = {};
  uint32_t distanceCounts[kDistanceSymbols] = {};
  CountSymbols(tokens, count, literalCounts, distanceCounts);
  uint8_t literalLengths[kLiteralSymbols];
  uint8_t distanceLengths[kDistanceSymbols];
  MakeCodeLengths(literalCounts, kLiteralSymbols, kMaxCodeLength, literalLengths);
  MakeCodeLengths(distanceCounts, kDistanceSymbols, kMaxCodeLength, distanceLengths);
  // True when at most one symbol is used; symbol then holds it, or 0 when none is used.
  auto onlySymbol = [](const uint32_t* counts, int n, int& symbol) {
    int used = 0;
    symbol = 0;
    for (int s = 0; s < n; ++s)
      if (counts[s]) {
        ++used;
        symbol = s;
      }
    return used <= 1;
  };

  bits_.Put(16, static_cast<uint32_t>(count));  // at most 65535

  int literalConstant;
  if (onlySymbol(literalCounts, kLiteralSymbols, literalConstant)) {
    // One symbol: it costs no bits, and neither code needs lengths.
    bits_.Put(kCodeLengthCountBits, 0);
    bits_.Put(kCodeLengthCountBits, 0);
    bits_.Put(kLiteralCountBits, 0);
    // The code-length code goes out as constant 0 and the literal code as constant;
    // MakeCodeLengths left all literal lengths at 0, so the tokens spend no bits on them.
    bits_.Put(kLiteralCountBits, static_cast<uint32_t>(literalConstant));
  } else {
    // The literal lengths as code-length symbols: 0 one zero, 1 a run of 3..18
    // zeros, 2 a run of 20..531 zeros, 3..18 the lengths 1..16.
    struct Item {
      uint8_t symbol;
      uint8_t extraBits;
      uint16_t extra;
    };
    std::vector<Item> items;
    int n = kLiteralSymbols;
    while (n > 0 && literalLengths[n - 1] == 0) --n;
    for (int i = 0; i < n;) {
      if (literalLengths[i]) {
        items.push_back({static_cast<uint8_t>(literalLengths[i] + 2), 0, 0});
        ++i;
        continue;
      }
      int run = 0;
      while (i + run < n && literalLengths[i + run] == 0) ++run;
      i += run;
      if (run <= 2) {
        for (int k = 0; k < run; ++k) items.push_back({0, 0, 0});
      } else if (run <= 18) {
        items.push_back({1, 4, static_cast<uint16_t>(run - 3)});
      } else if (run == 19) {
        items.push_back({0, 0, 0});
        items.push_back({1, 4, 15});
      } else {
        items.push_back({2, 9, static_cast<uint16_t>(run - 20)});
      }
    }
    uint32_t codeLengthCounts[kCodeLengthSymbols] = {};
    for (const Item& item : items) ++codeLengthCounts[item.symbol];
    uint8_t codeLengthLengths[kCodeLengthSymbols];
    uint16_t codeLengthCodes[kCodeLengthSymbols];
    int codeLengthConstant;
    if (onlySymbol(codeLengthCounts, kCodeLengthSymbols, codeLengthConstant)) {
      // Zero lengths make each item cost no bits, matching the constant table the decoder sets up
      // from a count of 0 and the symbol.
      std::memset(codeLengthLengths, 0, sizeof codeLengthLengths);
      std::memset(codeLengthCodes, 0, sizeof codeLengthCodes);
      bits_.Put(kCodeLengthCountBits, 0);
      bits_.Put(kCodeLengthCountBits, static_cast<uint32_t>(codeLengthConstant));
    } else {
      MakeCodeLengths(codeLengthCounts, kCodeLengthSymbols, kMaxCodeLength, codeLengthLengths);
      MakeCanonicalCodes(codeLengthLengths, kCodeLengthSymbols, codeLengthCodes);
      WriteLengths(codeLengthLengths, kCodeLengthSymbols, kCodeLengthCountBits, kCodeLengthZeroRunAt);
    }
    bits_.Put(kLiteralCountBits, static_cast<uint32_t>(n));
    for (const Item& item : items) {
      bits_.Put(codeLengthLengths[item.symbol], codeLengthCodes[item.symbol]);
      bits_.Put(item.extraBits, item.extra);
    }
  }

  int distanceConstant;
  if (onlySymbol(distanceCounts, kDistanceSymbols, distanceConstant)) {
    std::memset(distanceLengths, 0, sizeof distanceLengths);
    bits_.Put(kDistanceCountBits, 0);
    bits_.Put(kDistanceCountBits, static_cast<uint32_t>(distanceConstant));
  } else {
    WriteLengths(distanceLengths, kDistanceSymbols, kDistanceCountBits, -1);
  }

  uint16_t literalCodes[kLiteralSymbols];
  uint16_t distanceCodes[kDistanceSymbols];
  MakeCanonicalCodes(literalLengths, kLiteralSymbols, literalCodes);
  MakeCanonicalCodes(distanceLengths, kDistanceSymbols, distanceCodes);
  for (size_t t = 0; t < count; ++t) {
    const Token& token = tokens[t];
    bits_.Put(literalLengths[token.symbol], literalCodes[token.symbol]);
    if (token.symbol >= 256) {
      int j = DistanceSymbol(token.distance);
      bits_.Put(distanceLengths[j], distanceCodes[j]);
      // The top bit of the distance is implied by j, so only j - 1 bits follow; distance back 6 (d
      // = 5, binary 101) sends symbol 3 and then the 2 bits 01.
      if (j > 1) bits_.Put(j - 1, token.distance - (1u << (j - 1)));
    }
  }
}

}  // namespace zub::lh5
