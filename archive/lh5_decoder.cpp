#include "archive/lh5_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "archive/codec_io.h"
#include "archive/huffman_table.h"

namespace zub {

namespace {

using namespace lh5;

constexpr int kLiteralTableBits = 12;
constexpr int kAuxTableBits = 8;
// Decoded bytes collect behind the dictionary in one flat buffer, so that
// matches are plain forward copies; the buffer slides back when full.
constexpr size_t kOutputSpan = 32768;
constexpr size_t kBufferSize = kDictionarySize + kOutputSpan + kLongestMatch + 16;

inline uint64_t LoadBigEndian64(const uint8_t* p) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
#else
  uint64_t r = 0;
  for (int i = 0; i < 8; ++i) r = (r << 8) | p[i];
  return r;
#endif
}

inline int EntryLength(uint32_t e) { return static_cast<int>((e >> 16) & 0xFF); }
inline int EntrySymbol(uint32_t e) { return static_cast<int>(e & 0xFFFF); }

[[noreturn]] void BadTable() { throw ELZHBadDecodeTable(kBadDecodeTable); }

class Lh5Decoder {
 public:
  explicit Lh5Decoder(CodecRun& io) : io_(io), buffer_(new uint8_t[kBufferSize]) {
    std::memset(buffer_.get(), ' ', kDictionarySize);
    in_ = inEnd_ = io.InPos();
  }

  void Run(int32_t expandedSize);

 private:
  // The coded stream is read at least 16 bits ahead, exactly like a 16-bit bit
  // window fed byte by byte; more is read ahead only within the chunk at hand,
  // so the next chunk (and its progress report) is asked for at the same point.
  uint32_t Peek(int n) const { return static_cast<uint32_t>(bits_ >> (64 - n)); }
  void FillBits(int n) {
    bits_ <<= n;
    count_ -= n;
    if (count_ < 16) Refill();
  }
  uint32_t TakeBits(int n) {
    if (n == 0) return 0;
    uint32_t v = Peek(n);
    FillBits(n);
    return v;
  }
  void Refill() {
    if (inEnd_ - in_ >= 8) {
      bits_ |= LoadBigEndian64(in_) >> count_;
      int taken = (63 - count_) >> 3;
      in_ += taken;
      count_ += taken * 8;
      return;
    }
    RefillSlow();
  }
  void RefillSlow();

  uint32_t Walk(const HuffmanDecodeTable& table, uint32_t e) const;
  uint32_t DecodeEntry(const HuffmanDecodeTable& table, int bits) const {
    uint32_t e = table.entry[Peek(bits)];
    if (e & HuffmanDecodeTable::kNodeFlag) e = Walk(table, e);
    return e;
  }
  // A literal byte (0..255) or a match length code (256..509).
  unsigned DecodeLiteral() {
    uint32_t e = DecodeEntry(literals_, kLiteralTableBits);
    FillBits(EntryLength(e));
    return static_cast<unsigned>(EntrySymbol(e));
  }
  // The distance back minus 1 (0..8191).
  unsigned DecodeDistance() {
    uint32_t e = DecodeEntry(distances_, kAuxTableBits);
    FillBits(EntryLength(e));
    unsigned j = static_cast<unsigned>(EntrySymbol(e));
    return j == 0 ? 0 : (1u << (j - 1)) + TakeBits(static_cast<int>(j) - 1);
  }
  void ReadBlockHeader();
  int ReadLengthCount(HuffmanDecodeTable& table, int symbols, int width);
  void ReadAuxLengths(HuffmanDecodeTable& table, int count, int width, int special);
  void ReadLiteralLengths();

  void FlushOutput() {
    io_.WriteBlock(buffer_.get() + emitted_, pos_ - emitted_);
    emitted_ = pos_;
  }
  void Slide() {
    FlushOutput();
    std::memmove(buffer_.get(), buffer_.get() + pos_ - kDictionarySize, kDictionarySize);
    pos_ = emitted_ = kDictionarySize;
  }

  CodecRun& io_;
  uint64_t bits_ = 0;
  int count_ = 0;
  const uint8_t* in_;
  const uint8_t* inEnd_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t pos_ = kDictionarySize;
  size_t emitted_ = kDictionarySize;
  HuffmanDecodeTable literals_;
  HuffmanDecodeTable codeLengths_;
  HuffmanDecodeTable distances_;
};

void Lh5Decoder::RefillSlow() {
  while (count_ <= 56 && in_ < inEnd_) {
    bits_ |= static_cast<uint64_t>(*in_++) << (56 - count_);
    count_ += 8;
  }
  while (count_ < 16) {
    uint8_t byte = 0;
    bool stored = false;
    // Past the end of the stored data the stream reads as 0 bits.
    if (!io_.EndOfInput) {
      // Hand over the output first, so the target stands where byte-wise
      // decoding would have left it when the next chunk is read.
      FlushOutput();
      io_.Take(in_);
      if (io_.Refill()) {
        in_ = io_.InPos();
        inEnd_ = io_.InEnd();
        byte = *in_++;
        stored = true;
      } else {
        in_ = inEnd_ = io_.InPos();
      }
    }
    if (!stored) io_.CountPadding();
    bits_ |= static_cast<uint64_t>(byte) << (56 - count_);
    count_ += 8;
    while (count_ <= 56 && in_ < inEnd_) {
      bits_ |= static_cast<uint64_t>(*in_++) << (56 - count_);
      count_ += 8;
    }
  }
}

uint32_t Lh5Decoder::Walk(const HuffmanDecodeTable& table, uint32_t e) const {
  for (int bit = table.width; e & HuffmanDecodeTable::kNodeFlag; ++bit) {
    if (bit >= 16) BadTable();
    e = table.child[(bits_ >> (63 - bit)) & 1][e & 0xFFFF];
    if (e == 0) BadTable();
  }
  return e;
}

// How many code lengths follow. A count of 0 is followed by the one symbol the
// code has, which then costs no bits; the table is set and 0 returned.
int Lh5Decoder::ReadLengthCount(HuffmanDecodeTable& table, int symbols, int width) {
  int n = static_cast<int>(TakeBits(width));
  if (n == 0) {
    int c = static_cast<int>(TakeBits(width));
    if (c >= symbols) BadTable();
    table.SetConstant(symbols, c);
    return 0;
  }
  if (n > symbols) BadTable();
  return n;
}

void Lh5Decoder::ReadAuxLengths(HuffmanDecodeTable& table, int count, int width, int special) {
  const int n = ReadLengthCount(table, count, width);
  if (n == 0) return;
  uint8_t lengths[kCodeLengthSymbols] = {};
  int i = 0;
  while (i < n) {
    int c = static_cast<int>(Peek(3));
    if (c == 7) {
      // Lengths from 7 up continue in unary: one more for each further 1-bit.
      uint32_t window = Peek(16);
      for (uint32_t mask = 1u << 12; mask & window; mask >>= 1) ++c;
      if (c > kMaxCodeLength) BadTable();
    }
    FillBits(c < 7 ? 3 : c - 3);
    lengths[i++] = static_cast<uint8_t>(c);
    if (i == special) {
      int zeros = static_cast<int>(TakeBits(2));
      if (i + zeros > count) BadTable();
      i += zeros;
    }
  }
  table.BuildDecodeTable(count, lengths, kAuxTableBits);
}

void Lh5Decoder::ReadLiteralLengths() {
  const int n = ReadLengthCount(literals_, kLiteralSymbols, kLiteralCountBits);
  if (n == 0) return;
  uint8_t lengths[kLiteralSymbols] = {};
  int i = 0;
  while (i < n) {
    uint32_t e = DecodeEntry(codeLengths_, kAuxTableBits);
    FillBits(EntryLength(e));
    int c = EntrySymbol(e);
    if (c <= 2) {
      int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(TakeBits(4)) + 3 : static_cast<int>(TakeBits(9)) + 20;
      if (i + zeros > kLiteralSymbols) BadTable();
      i += zeros;
    } else {
      lengths[i++] = static_cast<uint8_t>(c - 2);
    }
  }
  literals_.BuildDecodeTable(kLiteralSymbols, lengths, kLiteralTableBits);
}

void Lh5Decoder::ReadBlockHeader() {
  ReadAuxLengths(codeLengths_, kCodeLengthSymbols, kCodeLengthCountBits, kCodeLengthZeroRunAt);
  ReadLiteralLengths();
  ReadAuxLengths(distances_, kDistanceSymbols, kDistanceCountBits, -1);
}

void Lh5Decoder::Run(int32_t expandedSize) {
  Refill();
  uint32_t blockLeft = 0;
  int64_t produced = 0;
  uint8_t* const buffer = buffer_.get();
  while (produced < expandedSize) {
    if (blockLeft == 0) {
      blockLeft = TakeBits(16);
      if (blockLeft == 0) blockLeft = 0x10000;  // a block size of 0 stands for 65536 symbols
      ReadBlockHeader();
    }
    // A batch of symbols that can neither reach the expanded size nor fill the
    // buffer (each gives at most 256 bytes) needs no checks between them; near
    // either end the batch shrinks to one symbol.
    size_t room = std::min<int64_t>(expandedSize - produced, static_cast<int64_t>(kDictionarySize + kOutputSpan - pos_));
    uint32_t batch = std::min<uint32_t>(blockLeft, std::max<uint32_t>(1, static_cast<uint32_t>(room / kLongestMatch)));
    blockLeft -= batch;
    const size_t start = pos_;
    do {
      // pos_ stays current: a refill hands over the output up to it.
      unsigned symbol = DecodeLiteral();
      if (symbol < 256) {
        buffer[pos_++] = static_cast<uint8_t>(symbol);
        continue;
      }
      unsigned length = symbol - (256 - kShortestMatch);
      size_t distance = size_t{DecodeDistance()} + 1;
      uint8_t* dst = buffer + pos_;
      const uint8_t* src = dst - distance;
      if (distance >= 8) {
        // Whole 8-byte steps never read ahead of what is already written.
        for (unsigned k = 0; k < length; k += 8) std::memcpy(dst + k, src + k, 8);
      } else if (distance == 1) {
        std::memset(dst, dst[-1], length);
      } else {
        for (unsigned k = 0; k < length; ++k) dst[k] = src[k];
      }
      pos_ += length;
    } while (--batch);
    produced += static_cast<int64_t>(pos_ - start);
    if (pos_ >= kDictionarySize + kOutputSpan) Slide();
    // Past the stored data only zero bits are left: decoding them would make up the rest.
    if (io_.EndOfInput && io_.PastEnd(count_)) break;
  }
  FlushOutput();
  io_.Take(in_);
  io_.SetHeldBits(count_);
}

}  // namespace

void LH5Decode(CodecRun& io, int32_t ExpandedSize) {
  if (ExpandedSize == 0) return;
  auto decoder = std::make_unique<Lh5Decoder>(io);
  decoder->Run(ExpandedSize);
}

}  // namespace zub
