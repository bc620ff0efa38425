// Canonical Huffman codes of the -lh5- method: codes are handed out in order of
// increasing length, and within one length in order of increasing symbol.
#pragma once

#include <cstdint>

#include "archive/arc_types.h"

namespace zub {

constexpr const char* kBadDecodeTable = "Bad decode table in archive!";

// A decode table: the next `width` bits index `entry`; codes longer than width
// continue in a binary tree whose nodes are numbered from the symbol count up.
// Each entry (and each child of a node) holds a symbol in its low 16 bits and
// its code length in bits 16..23, or kNodeFlag plus a node number.
struct HuffmanDecodeTable {
  static constexpr int kMaxNodes = 1024;
  static constexpr uint32_t kNodeFlag = 0x80000000u;
  uint32_t entry[4096];
  uint32_t child[2][kMaxNodes];
  uint8_t length[512];
  int symbols = 0;
  int width = 0;

  // Builds the table from code lengths (0 = unused, at most 16). Raises
  // ELZHBadDecodeTable unless the lengths form a complete code; lengths that
  // are all 0 describe no code at all and are refused too.
  void BuildDecodeTable(int symbolCount, const uint8_t* lengths, int tableWidth);
  // A code of one symbol that costs no bits: every look-up yields it.
  void SetConstant(int symbolCount, int symbol);
};

// Code lengths, at most maxLength, for the given symbol counts; unused symbols get 0.
// With fewer than two symbols used, the lengths stay 0.
void MakeCodeLengths(const uint32_t* counts, int symbolCount, int maxLength, uint8_t* lengths);

// The canonical codes for the given lengths (codes[s] holds lengths[s] bits).
void MakeCanonicalCodes(const uint8_t* lengths, int symbolCount, uint16_t* codes);

}  // namespace zub
