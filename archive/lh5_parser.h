// The optimal parser of the -lh5- encoder: the input is cut into segments; for
// each position all useful matches are gathered, and the cheapest way through
// the segment is found with bit prices taken from the codes a first pass would use.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/lh5_block_writer.h"

namespace zub::lh5 {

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

// Bit prices of literals, match lengths and distance codes.
class Prices {
 public:
  // A rough start: literals by their frequency in the segment, matches by length and distance.
  void Initial(const uint8_t* bytes, int n);
  void FromCounts(const uint32_t* literalCounts, const uint32_t* distanceCounts);

  float literal[kLiteralSymbols];
  float distance[kDistanceSymbols];

 private:
  static float Bits(uint32_t count, uint32_t total);
};

class SegmentParser {
 public:
  SegmentParser()
      : bytes_(kSegment), counts_(kSegment), matches_(static_cast<size_t>(kSegment) * kMaxCandidates), nodes_(kSegment + 1) {}

  uint8_t* Bytes() { return bytes_.data(); }
  Match* MatchesAt(int i) { return &matches_[static_cast<size_t>(i) * kMaxCandidates]; }
  void SetCount(int i, int count) { counts_[static_cast<size_t>(i)] = static_cast<uint8_t>(count); }

  // The cheapest tokens for the first n positions, appended to out.
  void Parse(int n, std::vector<Token>& out);

 private:
  struct Node {
    float cost;
    uint16_t length;  // how this position is reached: 1 a literal, else a match
    uint16_t distance;
  };

  void Learn(const Token* tokens, size_t count);
  // spread: how many lengths below each match's longest are tried too.
  void Solve(int n, const Prices& prices, std::vector<Token>& out, int spread);
  void Relax(int at, float cost, int length, int distance);

  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> counts_;
  std::vector<Match> matches_;
  std::vector<Node> nodes_;
  Prices last_;
  bool havePrices_ = false;
};

}  // namespace zub::lh5
