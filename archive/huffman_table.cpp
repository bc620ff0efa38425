/*
 * Builds decoding tables for canonical Huffman codes, and derives length-limited code lengths and
 * their canonical codes for the encoder. BuildDecodeTable refuses lengths that do not form a
 * complete code. It then fills a direct look-up table for short codes and links longer codes
 * through small binary trees. MakeCodeLengths and MakeCanonicalCodes hand out codes in the same
 * order, so a table built from the lengths decodes what those codes write.
 */
#include "archive/huffman_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zub {

namespace {

// Every entry with a non-zero length is itself non-zero, so 0 can mark an empty slot or child.
uint32_t SymbolEntry(int symbol, int length) {
  return static_cast<uint32_t>(symbol) | (static_cast<uint32_t>(length) << 16);
}
}  // namespace

void HuffmanDecodeTable::SetConstant(int symbolCount, int symbol) {
  symbols = symbolCount;
  width = 0;
  for (uint32_t& e : entry) e = SymbolEntry(symbol, 0);
  std::memset(length, 0, sizeof length);
}

void HuffmanDecodeTable::BuildDecodeTable(int symbolCount, const uint8_t* lengths, int tableWidth) {
  symbols = symbolCount;
  width = tableWidth;
  uint32_t count[17] = {};
  for (int s = 0; s < symbolCount; ++s) {
    if (lengths[s] > 16) throw ELZHBadDecodeTable(kBadDecodeTable);
    ++count[lengths[s]];
    length[s] = lengths[s];
  }
  uint32_t start[18];
  start[1] = 0;
  // start[len] is the first code of that length, left-aligned in 16 bits; lengths {1,2,2} give
  // start[2]=0x8000 and start[3]=start[17]=0x10000, a complete code.
  for (int len = 1; len <= 16; ++len) start[len + 1] = start[len] + (count[len] << (16 - len));
  // Only a complete code is accepted: an incomplete one leaves codes undefined,
  // an over-full or empty one has no decoding at all.
  if (start[17] != 0x10000) throw ELZHBadDecodeTable(kBadDecodeTable);

  // From here on, start and weight of short codes count table entries, and those of long codes
  // count 16-bit code values.
  const int shift = 16 - tableWidth;
  const uint32_t size = 1u << tableWidth;
  uint32_t weight[17];
  for (int len = 1; len <= 16; ++len) {
    if (len <= tableWidth) {
      start[len] >>= shift;
      weight[len] = 1u << (tableWidth - len);
    } else {
      weight[len] = 1u << (16 - len);
    }
  }
  // Entries reached by longer codes start out empty and become tree roots.
  uint32_t firstLong = start[tableWidth + 1] >> shift;
  for (uint32_t i = firstLong; i < size; ++i) entry[i] = 0;

  int nextNode = symbolCount;
  for (int s = 0; s < symbolCount; ++s) {
    int len = lengths[s];
    if (len == 0) continue;
    if (len <= tableWidth) {
      uint32_t e = SymbolEntry(s, len);
      for (uint32_t i = start[len], end = start[len] + weight[len]; i < end; ++i) entry[i] = e;
    } else {
      uint32_t code = start[len];
      uint32_t* place = &entry[code >> shift];
      // Walks the len - tableWidth bits that follow the table index, from bit 15 - tableWidth down
      // to bit 16 - len, creating each missing node with both children empty.
      for (int bit = 15 - tableWidth; bit > 15 - len; --bit) {
        if (*place == 0) {
          if (nextNode >= kMaxNodes) throw ELZHBadDecodeTable(kBadDecodeTable);
          child[0][nextNode] = child[1][nextNode] = 0;
          *place = HuffmanDecodeTable::kNodeFlag | static_cast<uint32_t>(nextNode++);
        }
        uint32_t node = *place & 0xFFFF;
        place = &child[(code >> bit) & 1][node];
      }
      *place = SymbolEntry(s, len);
    }
    // Symbols are visited in increasing order, so each length hands out its codes by symbol, as
    // the canonical order requires.
    start[len] += weight[len];
  }
}

void MakeCodeLengths(const uint32_t* counts, int symbolCount, int maxLength, uint8_t* lengths) {
  std::memset(lengths, 0, static_cast<size_t>(symbolCount));
  std::vector<std::pair<uint32_t, int>> leaves;
  for (int s = 0; s < symbolCount; ++s)
    if (counts[s] != 0) leaves.emplace_back(counts[s], s);
  const int m = static_cast<int>(leaves.size());
  if (m < 2) return;
  std::sort(leaves.begin(), leaves.end());

  // Two queues: the sorted leaves and the inner nodes, which are made in
  // non-decreasing weight order.
  std::vector<uint64_t> weight(static_cast<size_t>(2 * m - 1));
  std::vector<int> parent(static_cast<size_t>(2 * m - 1));
  for (int i = 0; i < m; ++i) weight[static_cast<size_t>(i)] = leaves[static_cast<size_t>(i)].first;
  int nextLeaf = 0;
  int nextInner = m;
  // Ties go to the leaf. Every parent gets a higher index than its children, which lets the depths
  // below be filled from the root down.
  for (int k = m; k < 2 * m - 1; ++k) {
    int pick[2];
    for (int& p : pick) {
      if (nextLeaf < m && (nextInner >= k || weight[static_cast<size_t>(nextLeaf)] <= weight[static_cast<size_t>(nextInner)]))
        p = nextLeaf++;
      else
        p = nextInner++;
    }
    weight[static_cast<size_t>(k)] = weight[static_cast<size_t>(pick[0])] + weight[static_cast<size_t>(pick[1])];
    parent[static_cast<size_t>(pick[0])] = parent[static_cast<size_t>(pick[1])] = k;
  }
  std::vector<int> depth(static_cast<size_t>(2 * m - 1));
  depth[static_cast<size_t>(2 * m - 2)] = 0;
  for (int k = 2 * m - 3; k >= 0; --k) depth[static_cast<size_t>(k)] = depth[static_cast<size_t>(parent[static_cast<size_t>(k)])] + 1;

  // Clamp to maxLength, then push leaves down until the code is complete again.
  std::vector<int> perLength(static_cast<size_t>(std::max(maxLength, 1) + 1), 0);
  for (int i = 0; i < m; ++i) ++perLength[static_cast<size_t>(std::min(depth[static_cast<size_t>(i)], maxLength))];
  uint64_t kraft = 0;
  for (int len = 1; len <= maxLength; ++len) kraft += static_cast<uint64_t>(perLength[static_cast<size_t>(len)]) << (maxLength - len);
  while (kraft > (uint64_t{1} << maxLength)) {
    int bits = maxLength - 1;
    while (perLength[static_cast<size_t>(bits)] == 0) --bits;
    // Takes one leaf at maxLength and one at the deepest shorter length bits, and hangs both below
    // the latter's place at bits + 1; the Kraft sum, counted in units of 2^-maxLength, drops by
    // exactly 1 each time.
    --perLength[static_cast<size_t>(bits)];
    perLength[static_cast<size_t>(bits + 1)] += 2;
    --perLength[static_cast<size_t>(maxLength)];
    --kraft;
  }
  // The rarest symbols get the longest codes.
  int leaf = 0;
  // leaves is sorted by count, so counts A:1, B:1, C:2 give depths 2, 2 and 1, and A and B take
  // the length-2 slots.
  for (int len = maxLength; len >= 1; --len)
    for (int k = 0; k < perLength[static_cast<size_t>(len)]; ++k)
      lengths[leaves[static_cast<size_t>(leaf++)].second] = static_cast<uint8_t>(len);
}

void MakeCanonicalCodes(const uint8_t* lengths, int symbolCount, uint16_t* codes) {
  uint32_t count[17] = {};
  for (int s = 0; s < symbolCount; ++s) ++count[lengths[s]];
  uint32_t next[17];
  uint32_t start = 0;
  for (int len = 1; len <= 16; ++len) {
    // next[len] is the first right-aligned code of each length; lengths C:1, A:2, B:2 give C=0,
    // A=10 and B=11 in binary.
    next[len] = start >> (16 - len);
    start += count[len] << (16 - len);
  }
  for (int s = 0; s < symbolCount; ++s) {
    int len = lengths[s];
    codes[s] = len ? static_cast<uint16_t>(next[len]++) : 0;
  }
}

}  // namespace zub
