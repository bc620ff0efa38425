// The adaptive Huffman tree of coLZH, shared by its decoder and encoder so that
// both update it in the same steps. Counts are kept in non-decreasing order
// along the node array, so an update only swaps nodes on one leaf-to-root path.
#pragma once

#include <cstdint>

namespace zub {

class AdaptiveHuffmanTree {
 public:
  static constexpr int kSymbols = 314;              // 256 literals + lengths 3..60
  static constexpr int kTreeSize = 2 * kSymbols - 1;  // 627
  static constexpr int kRoot = kTreeSize - 1;       // 626
  static constexpr uint16_t kCountLimit = 0x8000;

  void StartTree();
  // Counts one more occurrence of symbol s, rebuilding first when the root is full.
  void UpdateTree(int s);

  // son: for an inner node the first of its two children; for a leaf kTreeSize + symbol.
  uint16_t son[kTreeSize];
  // parent[n] for nodes; parent[kTreeSize + s] is the leaf node of symbol s.
  uint16_t parent[kTreeSize + kSymbols];
  uint16_t freq[kTreeSize + 1];

 private:
  void RebuildTree();
};

}  // namespace zub
