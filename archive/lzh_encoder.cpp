/*
 * Encodes coLZH greedily: at each position the match finder gives a match found within kMaxChain
 * links, and the encoder sends a literal when it returns length 0, otherwise a length symbol and
 * the offset. LzhSymbolWriter codes symbols with the adaptive Huffman tree that LZHDecode keeps,
 * updating it after each symbol so both trees stay in step. An offset is sent as its upper six
 * bits in the fixed code of kOffsetCode, then six plain bits.
 */
#include "archive/lzh_encoder.h"

#include <algorithm>
#include <memory>

#include "archive/bit_writer.h"
#include "archive/codec_match_finder.h"
#include "archive/huffman_adaptive.h"
#include "archive/lzh_decoder.h"

namespace zub {

namespace {

using lzh::kLongestMatch;
using lzh::kShortestMatch;
using lzh::kWindowSize;
using Tree = AdaptiveHuffmanTree;

constexpr int kMaxChain = 128;

class LzhSymbolWriter {
 public:
  explicit LzhSymbolWriter(Stream& output) : bits_(output) {
    tree_ = std::make_unique<Tree>();
    tree_->StartTree();
    // The first byte value that starts each upper-offset code, and its length.
    for (int i = 255; i >= 0; --i) {
      int p = lzh::kOffsetCode.upper[i];
      int length = lzh::kOffsetCode.length[i];
      offsetCode_[p] = static_cast<uint8_t>(i >> (8 - length));
      offsetLength_[p] = static_cast<uint8_t>(length);
    }
  }

  // Sends the path from the root to the symbol's leaf, then counts the symbol.
  void Symbol(int s) {
    uint64_t path = 0;
    int depth = 0;
    for (int node = tree_->parent[s + Tree::kTreeSize]; node != Tree::kRoot; node = tree_->parent[node]) {
      // The bit is 0 or 1 as the node is its parent's son or son + 1.
      int bit = node - tree_->son[tree_->parent[node]];
      path |= static_cast<uint64_t>(bit) << depth;
      ++depth;
    }
    // Gathered leaf first into the low bits, so the value reads root first.
    while (depth > 0) {
      // The path may be longer than 32 bits, so it is put in pieces of at most 32, highest first.
      int n = std::min(depth, 32);
      depth -= n;
      bits_.Put(n, static_cast<uint32_t>(path >> depth));
    }
    // The tree changes only after the code is sent, the same order as DecodeSymbol.
    tree_->UpdateTree(s);
  }

  void Offset(unsigned offset) {
    // offset is the distance minus 1, below the 4096-byte window, so upper is 0..63.
    unsigned upper = offset >> 6;
    bits_.Put(offsetLength_[upper], offsetCode_[upper]);
    bits_.Put(6, offset & 0x3F);
  }

  void Finish() { bits_.Finish(); }
  int64_t BytesWritten() const { return bits_.BytesWritten(); }

 private:
  BitWriter bits_;
  std::unique_ptr<Tree> tree_;
  uint8_t offsetCode_[64];
  uint8_t offsetLength_[64];
};

}  // namespace

EncodeResult LZHEncode(Stream& input, int64_t inputSize, Stream& output) {
  auto finder = std::make_unique<MatchFinder<kWindowSize, kLongestMatch>>(input, inputSize);
  LzhSymbolWriter out(output);
  for (;;) {
    finder->Fill();
    int lookahead = finder->Lookahead();
    if (lookahead == 0) break;
    int distance = 0;
    int length = finder->Find(kShortestMatch - 1, std::min(lookahead, kLongestMatch), kMaxChain, kLongestMatch, distance);
    if (length == 0) {
      out.Symbol(finder->Cursor()[0]);
      finder->Advance();
      continue;
    }
    // Length 3 becomes symbol 256, which LZHDecode turns back with c - 253.
    out.Symbol(length + 256 - kShortestMatch);
    out.Offset(static_cast<unsigned>(distance - 1));
    // Fill before each Advance keeps the lookahead topped up while the match is passed over.
    for (int k = 0; k < length; ++k) {
      finder->Fill();
      finder->Advance();
    }
  }
  out.Finish();
  EncodeResult result;
  result.PackedSize = out.BytesWritten();
  result.Checksum = finder->Checksum();
  return result;
}

}  // namespace zub
