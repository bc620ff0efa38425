/*
 * Keeps an adaptive Huffman tree over 314 symbols in flat arrays whose counts stay in
 * non-decreasing order. StartTree must run first and gives every symbol a count of 1. UpdateTree
 * raises one symbol's count on its path to the root, moving each node past all nodes with smaller
 * counts. When the root, which holds the total, reaches kCountLimit, RebuildTree halves all counts
 * and pairs the nodes again.
 */
#include "archive/huffman_adaptive.h"

#include <cstring>

namespace zub {

void AdaptiveHuffmanTree::StartTree() {
  for (int s = 0; s < kSymbols; ++s) {
    freq[s] = 1;
    son[s] = static_cast<uint16_t>(s + kTreeSize);
    parent[s + kTreeSize] = static_cast<uint16_t>(s);
  }
  int i = 0;
  for (int n = kSymbols; n < kTreeSize; ++n) {
    freq[n] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
    son[n] = static_cast<uint16_t>(i);
    parent[i] = parent[i + 1] = static_cast<uint16_t>(n);
    i += 2;
  }
  freq[kTreeSize] = 0xFFFF;  // sentinel that ends the search for a swap partner
  // Node 0 serves as the root's parent, which is where UpdateTree stops climbing.
  parent[kRoot] = 0;
}

void AdaptiveHuffmanTree::RebuildTree() {
  // Halve the leaf counts, gathering the leaves at the bottom of the array.
  int j = 0;
  for (int i = 0; i < kTreeSize; ++i) {
    if (son[i] >= kTreeSize) {
      // Rounding up keeps every leaf at a count of at least 1; for example, 3 becomes 2 and 1
      // stays 1.
      freq[j] = static_cast<uint16_t>((freq[i] + 1) / 2);
      son[j] = son[i];
      ++j;
    }
  }
  // Pair them up again, inserting each new inner node where its count keeps the order.
  int i = 0;
  for (j = kSymbols; j < kTreeSize; ++j) {
    uint16_t f = static_cast<uint16_t>(freq[i] + freq[i + 1]);
    int k = j - 1;
    while (k >= 0 && freq[k] > f) --k;
    ++k;
    std::memmove(&freq[k + 1], &freq[k], sizeof(freq[0]) * static_cast<size_t>(j - k));
    std::memmove(&son[k + 1], &son[k], sizeof(son[0]) * static_cast<size_t>(j - k));
    freq[k] = f;
    son[k] = static_cast<uint16_t>(i);
    i += 2;
  }
  for (i = 0; i < kTreeSize; ++i) {
    int k = son[i];
    parent[k] = static_cast<uint16_t>(i);
    if (k < kTreeSize) parent[k + 1] = static_cast<uint16_t>(i);
  }
}

void AdaptiveHuffmanTree::UpdateTree(int s) {
  if (freq[kRoot] == kCountLimit) RebuildTree();
  int n = parent[s + kTreeSize];
  do {
    uint16_t k = ++freq[n];
    if (k > freq[n + 1]) {
      int l = n + 1;
      while (k > freq[l + 1]) ++l;
      freq[n] = freq[l];
      freq[l] = k;
      int i = son[n];
      parent[i] = static_cast<uint16_t>(l);
      if (i < kTreeSize) parent[i + 1] = static_cast<uint16_t>(l);
      int j = son[l];
      son[l] = static_cast<uint16_t>(i);
      parent[j] = static_cast<uint16_t>(n);
      if (j < kTreeSize) parent[j + 1] = static_cast<uint16_t>(n);
      son[n] = static_cast<uint16_t>(j);
      n = l;
    }
    n = parent[n];
  } while (n != 0);
}

}  // namespace zub
