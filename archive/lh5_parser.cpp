/*
 * Picks a segment's tokens as the cheapest path over positions 0..n, where each step is a literal
 * or a stored match priced in bits. Parse runs Solve, and Learn then counts the chosen symbols
 * into prices for the next segment. The first segment starts from Initial's guess and is solved
 * once with spread 0 before the real pass.
 */
#include "archive/lh5_parser.h"

#include <algorithm>
#include <cmath>

namespace zub::lh5 {

void Prices::Initial(const uint8_t* bytes, int n) {
  uint32_t counts[256] = {};
  for (int i = 0; i < n; ++i) ++counts[bytes[i]];
  // A byte seen 1024 times in 16384 costs log2(16) + 0.5 = 4.5 bits.
  for (int s = 0; s < 256; ++s) literal[s] = Bits(counts[s], static_cast<uint32_t>(n)) + 0.5f;
  // Length symbols start at 4 bits and rise 0.25 per length up to 24 lengths above the shortest,
  // so they never exceed 10 bits.
  for (int s = 256; s < kLiteralSymbols; ++s) literal[s] = 4.0f + 0.25f * static_cast<float>(std::min(s - 256, 24));
  // Distance symbol j above 1 adds j - 1 plain bits: j = 5 costs 3.5 + 4 = 7.5.
  for (int j = 0; j < kDistanceSymbols; ++j) distance[j] = 3.5f + static_cast<float>(j > 1 ? j - 1 : 0);
}

void Prices::FromCounts(const uint32_t* literalCounts, const uint32_t* distanceCounts) {
  uint32_t total = 0;
  for (int s = 0; s < kLiteralSymbols; ++s) total += literalCounts[s];
  for (int s = 0; s < kLiteralSymbols; ++s) literal[s] = Bits(literalCounts[s], total);
  total = 0;
  for (int j = 0; j < kDistanceSymbols; ++j) total += distanceCounts[j];
  for (int j = 0; j < kDistanceSymbols; ++j)
    distance[j] = Bits(distanceCounts[j], total) + static_cast<float>(j > 1 ? j - 1 : 0);
}

float Prices::Bits(uint32_t count, uint32_t total) {
  // With no symbols of this kind counted, every price is a flat 8 bits.
  if (total == 0) return 8.0f;
  // Unseen symbols are dear but not impossible.
  double c = count ? static_cast<double>(count) : 0.3;
  // Prices never fall below 1 bit; an unseen symbol with total 1000 costs log2(1000 / 0.3), about
  // 11.7 bits.
  return static_cast<float>(std::max(1.0, std::log2(static_cast<double>(total) / c)));
}

void SegmentParser::Parse(int n, std::vector<Token>& out) {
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

void SegmentParser::Learn(const Token* tokens, size_t count) {
  uint32_t literalCounts[kLiteralSymbols] = {};
  uint32_t distanceCounts[kDistanceSymbols] = {};
  CountSymbols(tokens, count, literalCounts, distanceCounts);
  last_.FromCounts(literalCounts, distanceCounts);
}

// Only a strictly cheaper cost replaces a node, so on a tie the edge relaxed first stays.
void SegmentParser::Relax(int at, float cost, int length, int distance) {
  Node& node = nodes_[static_cast<size_t>(at)];
  if (cost < node.cost) {
    node.cost = cost;
    node.length = static_cast<uint16_t>(length);
    node.distance = static_cast<uint16_t>(distance);
  }
}

void SegmentParser::Solve(int n, const Prices& prices, std::vector<Token>& out, int spread) {
  const float kInfinity = 1e30f;
  // Positions 0..n need n + 1 nodes, so n may not exceed kSegment.
  for (int i = 0; i <= n; ++i) nodes_[static_cast<size_t>(i)].cost = kInfinity;
  nodes_[0].cost = 0;
  for (int i = 0; i < n; ++i) {
    const float here = nodes_[static_cast<size_t>(i)].cost;
    Relax(i + 1, here + prices.literal[bytes_[static_cast<size_t>(i)]], 1, 0);
    const Match* m = MatchesAt(i);
    // shorter holds the longest length already tried from an earlier match at i, so each length is
    // tried from the first listed match that reaches it.
    int shorter = kShortestMatch - 1;
    for (int k = 0; k < counts_[static_cast<size_t>(i)]; ++k) {
      // Matches are clipped at the segment end, so none runs into the next segment.
      int longest = std::min<int>(m[k].length, n - i);
      if (longest <= shorter) continue;
      float distancePrice = prices.distance[DistanceSymbol(static_cast<unsigned>(m[k].distance - 1))];
      // With shorter 2, longest 20 and spread 4, lengths 16..20 are tried; with spread 0, only 20.
      int from = std::max(shorter + 1, longest - spread);
      for (int len = from; len <= longest; ++len)
        Relax(i + len, here + prices.literal[len + 256 - kShortestMatch] + distancePrice, len, m[k].distance);
      shorter = longest;
    }
  }
  size_t start = out.size();
  // Follows the chosen steps back from n, which gives the tokens last first, hence the reverse
  // after the loop.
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

}  // namespace zub::lh5
