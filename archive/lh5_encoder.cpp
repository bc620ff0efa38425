#include "archive/lh5_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/bit_writer.h"
#include "archive/codec_match_finder.h"
#include "archive/huffman_table.h"
#include "archive/lh5_decoder.h"

namespace zub {

namespace {

using namespace lh5;

// Tokens gather in units; the block boundaries are chosen among unit edges.
constexpr int kUnit = 2048;
constexpr int kUnitsPerBuffer = 64;
constexpr int kMaxUnitsPerBlock = 31;  // a block holds at most 65535 symbols

struct Token {
  uint16_t symbol;    // literal byte, or 253 + match length
  uint16_t distance;  // for a match: distance back minus 1
};

int DistanceSymbol(unsigned d) {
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

// f * log2(f), tabulated for the block-size estimates.
class EntropyTable {
 public:
  EntropyTable() : value_(65536 * 2 + 1) {
    for (size_t f = 1; f < value_.size(); ++f) value_[f] = static_cast<float>(f * std::log2(static_cast<double>(f)));
  }
  float operator()(uint32_t f) const {
    return f < value_.size() ? value_[f] : static_cast<float>(f * std::log2(static_cast<double>(f)));
  }

 private:
  std::vector<float> value_;
};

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
  EntropyTable entropy_;
};

float BlockWriter::EstimateCost(const uint32_t* histogram) const {
  // Entropy of both codes plus a rough price for sending their code lengths.
  float cost = 60;
  uint32_t literalTotal = 0, distanceTotal = 0;
  for (int s = 0; s < kLiteralSymbols; ++s) {
    uint32_t f = histogram[s];
    if (f) {
      literalTotal += f;
      cost += 4.0f - entropy_(f);
    }
  }
  for (int s = kLiteralSymbols; s < kHistogramSize; ++s) {
    uint32_t f = histogram[s];
    if (f) {
      distanceTotal += f;
      cost += 4.0f - entropy_(f);
    }
  }
  return cost + entropy_(literalTotal) + entropy_(distanceTotal);
}

void BlockWriter::WriteTokens(const std::vector<Token>& tokens) {
  const size_t units = (tokens.size() + kUnit - 1) / kUnit;
  if (units == 0) return;
  // Prefix histograms at unit edges, so that any run of units can be priced.
  std::vector<uint32_t> prefix((units + 1) * kHistogramSize, 0);
  for (size_t u = 0; u < units; ++u) {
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
    best[end] = -1;
    // Block lengths (in units) worth pricing; the others seldom win.
    static const size_t kSpans[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, kMaxUnitsPerBlock};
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
      bits_.Put(c - 6, ((1u << (c - 7)) - 1) << 1);
    }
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
  for (size_t t = 0; t < count; ++t) {
    ++literalCounts[tokens[t].symbol];
    if (tokens[t].symbol >= 256) ++distanceCounts[DistanceSymbol(tokens[t].distance)];
  }
  uint8_t literalLengths[kLiteralSymbols];
  uint8_t distanceLengths[kDistanceSymbols];
  MakeCodeLengths(literalCounts, kLiteralSymbols, kMaxCodeLength, literalLengths);
  MakeCodeLengths(distanceCounts, kDistanceSymbols, kMaxCodeLength, distanceLengths);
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
      if (j > 1) bits_.Put(j - 1, token.distance - (1u << (j - 1)));
    }
  }
}

// Optimal parsing: the input is cut into segments; for each position all useful
// matches are gathered, and the cheapest way through the segment is found with
// bit prices taken from the codes a first pass would use.
constexpr int kSegment = 16384;
constexpr int kMaxCandidates = 8;
constexpr int kParseChain = 12;
constexpr int kParseNice = 32;   // a match this long is taken without looking inside it
constexpr int kCoveringLength = 8;
constexpr int kCoveredChain = 3;
constexpr int kLengthSpread = 4;  // for long matches only the longest lengths are tried

struct Match {
  uint16_t length;
  uint16_t distance;  // 1..8192 bytes back
};

class Prices {
 public:
  // A rough start: literals by their frequency in the segment, matches by length and distance.
  void Initial(const uint8_t* bytes, int n) {
    uint32_t counts[256] = {};
    for (int i = 0; i < n; ++i) ++counts[bytes[i]];
    for (int s = 0; s < 256; ++s) literal[s] = Bits(counts[s], static_cast<uint32_t>(n)) + 0.5f;
    for (int s = 256; s < kLiteralSymbols; ++s) literal[s] = 4.0f + 0.25f * static_cast<float>(std::min(s - 256, 24));
    for (int j = 0; j < kDistanceSymbols; ++j) distance[j] = 3.5f + static_cast<float>(j > 1 ? j - 1 : 0);
  }
  void FromCounts(const uint32_t* literalCounts, const uint32_t* distanceCounts) {
    uint32_t total = 0;
    for (int s = 0; s < kLiteralSymbols; ++s) total += literalCounts[s];
    for (int s = 0; s < kLiteralSymbols; ++s) literal[s] = Bits(literalCounts[s], total);
    total = 0;
    for (int j = 0; j < kDistanceSymbols; ++j) total += distanceCounts[j];
    for (int j = 0; j < kDistanceSymbols; ++j)
      distance[j] = Bits(distanceCounts[j], total) + static_cast<float>(j > 1 ? j - 1 : 0);
  }
  float Match(int length, int distanceBack) const {
    return literal[length + 256 - kShortestMatch] + distance[DistanceSymbol(static_cast<unsigned>(distanceBack - 1))];
  }

  float literal[kLiteralSymbols];
  float distance[kDistanceSymbols];

 private:
  static float Bits(uint32_t count, uint32_t total) {
    if (total == 0) return 8.0f;
    // Unseen symbols are dear but not impossible.
    double c = count ? static_cast<double>(count) : 0.3;
    return static_cast<float>(std::max(1.0, std::log2(static_cast<double>(total) / c)));
  }
};

class SegmentParser {
 public:
  SegmentParser()
      : bytes_(kSegment), counts_(kSegment), matches_(static_cast<size_t>(kSegment) * kMaxCandidates), nodes_(kSegment + 1) {}

  uint8_t* Bytes() { return bytes_.data(); }
  Match* MatchesAt(int i) { return &matches_[static_cast<size_t>(i) * kMaxCandidates]; }
  void SetCount(int i, int count) { counts_[static_cast<size_t>(i)] = static_cast<uint8_t>(count); }

  // The cheapest tokens for the first n positions, appended to out.
  void Parse(int n, std::vector<Token>& out) {
    // The first segment starts from a rough guess and is solved twice; later
    // ones take the prices from the segment before.
    if (!havePrices_) {
      Prices guess;
      guess.Initial(bytes_.data(), n);
      std::vector<Token> first;
      Solve(n, guess, first, 0);
      Learn(first.data(), first.size());
      havePrices_ = true;
    }
    size_t start = out.size();
    Solve(n, last_, out, kLengthSpread);
    Learn(out.data() + start, out.size() - start);
  }

 private:
  void Learn(const Token* tokens, size_t count) {
    uint32_t literalCounts[kLiteralSymbols] = {};
    uint32_t distanceCounts[kDistanceSymbols] = {};
    for (size_t t = 0; t < count; ++t) {
      ++literalCounts[tokens[t].symbol];
      if (tokens[t].symbol >= 256) ++distanceCounts[DistanceSymbol(tokens[t].distance)];
    }
    last_.FromCounts(literalCounts, distanceCounts);
  }

  struct Node {
    float cost;
    uint16_t length;  // how this position is reached: 1 a literal, else a match
    uint16_t distance;
  };

  // spread: how many lengths below each match's longest are tried too.
  void Solve(int n, const Prices& prices, std::vector<Token>& out, int spread) {
    const float kInfinity = 1e30f;
    for (int i = 0; i <= n; ++i) nodes_[static_cast<size_t>(i)].cost = kInfinity;
    nodes_[0].cost = 0;
    for (int i = 0; i < n; ++i) {
      const float here = nodes_[static_cast<size_t>(i)].cost;
      Relax(i + 1, here + prices.literal[bytes_[static_cast<size_t>(i)]], 1, 0);
      const Match* m = MatchesAt(i);
      int shorter = kShortestMatch - 1;
      for (int k = 0; k < counts_[static_cast<size_t>(i)]; ++k) {
        int longest = std::min<int>(m[k].length, n - i);
        if (longest <= shorter) continue;
        float distancePrice = prices.distance[DistanceSymbol(static_cast<unsigned>(m[k].distance - 1))];
        int from = std::max(shorter + 1, longest - spread);
        for (int len = from; len <= longest; ++len)
          Relax(i + len, here + prices.literal[len + 256 - kShortestMatch] + distancePrice, len, m[k].distance);
        shorter = longest;
      }
    }
    size_t start = out.size();
    for (int i = n; i > 0;) {
      const Node& node = nodes_[static_cast<size_t>(i)];
      if (node.length == 1) {
        out.push_back({bytes_[static_cast<size_t>(i - 1)], 0});
      } else {
        out.push_back({static_cast<uint16_t>(node.length + 256 - kShortestMatch), static_cast<uint16_t>(node.distance - 1)});
      }
      i -= node.length;
    }
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
  }

  void Relax(int at, float cost, int length, int distance) {
    Node& node = nodes_[static_cast<size_t>(at)];
    if (cost < node.cost) {
      node.cost = cost;
      node.length = static_cast<uint16_t>(length);
      node.distance = static_cast<uint16_t>(distance);
    }
  }

  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> counts_;
  std::vector<Match> matches_;
  std::vector<Node> nodes_;
  Prices last_;
  bool havePrices_ = false;
};

}  // namespace

EncodeResult LH5Encode(Stream& input, int64_t inputSize, Stream& output) {
  auto finder = std::make_unique<MatchFinder<kDictionarySize, kLongestMatch>>(input, inputSize);
  auto writer = std::make_unique<BlockWriter>(output);
  auto parser = std::make_unique<SegmentParser>();
  std::vector<Token> tokens;
  std::vector<Token> parsed;
  tokens.reserve(kUnit * kUnitsPerBuffer);
  for (;;) {
    int n = 0;
    int searchFrom = 0;
    int coveredUntil = 0;  // inside a fair match, a short look suffices
    while (n < kSegment) {
      finder->Fill();
      int lookahead = finder->Lookahead();
      if (lookahead == 0) break;
      parser->Bytes()[n] = finder->Cursor()[0];
      int count = 0;
      if (n >= searchFrom) {
        Match* m = parser->MatchesAt(n);
        int chain = n < coveredUntil ? kCoveredChain : kParseChain;
        count = finder->FindAll(std::min(lookahead, kLongestMatch), chain, kParseNice, m, kMaxCandidates);
        if (count) {
          int longest = m[count - 1].length;
          if (longest >= kParseNice) searchFrom = n + longest;
          if (longest >= kCoveringLength) coveredUntil = std::max(coveredUntil, n + longest);
        }
      }
      parser->SetCount(n, count);
      finder->Advance();
      ++n;
    }
    if (n == 0) break;
    parsed.clear();
    parser->Parse(n, parsed);
    for (const Token& t : parsed) {
      tokens.push_back(t);
      if (tokens.size() == static_cast<size_t>(kUnit) * kUnitsPerBuffer) {
        writer->WriteTokens(tokens);
        tokens.clear();
      }
    }
  }
  writer->WriteTokens(tokens);
  writer->Finish();
  EncodeResult result;
  result.PackedSize = writer->BytesWritten();
  result.Checksum = finder->Checksum();
  return result;
}

}  // namespace zub
