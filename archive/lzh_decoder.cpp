#include "archive/lzh_decoder.h"

#include <cstring>
#include <memory>

#include "archive/codec_io.h"
#include "archive/huffman_adaptive.h"

namespace zub {

namespace lzh {

OffsetCode::OffsetCode() {
  // Code length L takes (number of p values) x (2^(8-L) first bytes each).
  struct Range {
    int values;
    int codeLength;
  };
  static const Range ranges[] = {{1, 3}, {3, 4}, {8, 5}, {12, 6}, {24, 7}, {16, 8}};
  int i = 0;
  int p = 0;
  for (const Range& range : ranges) {
    for (int v = 0; v < range.values; ++v, ++p) {
      for (int k = 0; k < (1 << (8 - range.codeLength)); ++k, ++i) {
        upper[i] = static_cast<uint8_t>(p);
        length[i] = static_cast<uint8_t>(range.codeLength);
      }
    }
  }
}

const OffsetCode kOffsetCode;

}  // namespace lzh

namespace {

// Holds up to 16 bits, topped up one byte at a time whenever 8 or fewer are left,
// so that the input is read exactly as far as the coded stream needs.
class LzhBitReader {
 public:
  explicit LzhBitReader(CodecRun& io) : io_(io) {}

  int ReadBit() {
    TopUp();
    int bit = static_cast<int>(buffer_ >> 15);
    buffer_ = (buffer_ << 1) & 0xFFFF;
    --valid_;
    return bit;
  }
  int ReadBits(int n) {
    TopUp();
    int bits = static_cast<int>(buffer_ >> (16 - n));
    buffer_ = (buffer_ << n) & 0xFFFF;
    valid_ -= n;
    return bits;
  }
  int ReadOctet() { return ReadBits(8); }
  // Bits read ahead and not used yet.
  int Held() const { return valid_; }

 private:
  void TopUp() {
    if (valid_ <= 8) {
      buffer_ |= static_cast<uint32_t>(io_.CodecReadByte()) << (8 - valid_);
      valid_ += 8;
    }
  }

  CodecRun& io_;
  uint32_t buffer_ = 0;
  int valid_ = 0;
};

int DecodeSymbol(AdaptiveHuffmanTree& tree, LzhBitReader& bits) {
  const uint16_t* son = tree.son;
  unsigned n = son[AdaptiveHuffmanTree::kRoot];
  while (n < AdaptiveHuffmanTree::kTreeSize) n = son[n + bits.ReadBit()];
  int s = static_cast<int>(n) - AdaptiveHuffmanTree::kTreeSize;
  tree.UpdateTree(s);
  return s;
}

unsigned DecodeOffset(LzhBitReader& bits) {
  int first = bits.ReadOctet();
  int codeLength = lzh::kOffsetCode.length[first];
  int low = ((first << (codeLength - 2)) | bits.ReadBits(codeLength - 2)) & 0x3F;
  return (static_cast<unsigned>(lzh::kOffsetCode.upper[first]) << 6) | static_cast<unsigned>(low);
}

}  // namespace

void LZHDecode(CodecRun& io, int32_t ExpandedSize) {
  using lzh::kWindowSize;
  if (ExpandedSize == 0) return;
  auto tree = std::make_unique<AdaptiveHuffmanTree>();
  tree->StartTree();
  LzhBitReader bits(io);
  uint8_t window[kWindowSize];
  std::memset(window, ' ', lzh::kStartPosition);
  std::memset(window + lzh::kStartPosition, 0, kWindowSize - lzh::kStartPosition);
  unsigned r = lzh::kStartPosition;
  int64_t produced = 0;
  while (produced < ExpandedSize) {
    // Past the stored data only zero bits are left: decoding them would make up the rest.
    if (io.EndOfInput && io.PastEnd(bits.Held())) break;
    int c = DecodeSymbol(*tree, bits);
    if (c < 256) {
      io.CodecWriteByte(static_cast<uint8_t>(c));
      window[r] = static_cast<uint8_t>(c);
      r = (r + 1) & (kWindowSize - 1);
      ++produced;
      continue;
    }
    unsigned source = (r - DecodeOffset(bits) - 1) & (kWindowSize - 1);
    int length = c - 253;
    for (int k = 0; k < length; ++k) {
      uint8_t b = window[(source + k) & (kWindowSize - 1)];
      io.CodecWriteByte(b);
      window[r] = b;
      r = (r + 1) & (kWindowSize - 1);
    }
    produced += length;
  }
  io.SetHeldBits(bits.Held());
}

}  // namespace zub
