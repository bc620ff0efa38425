// The decoders against streams that do not come from our encoders: streams
// built by hand from the coding rules, and damaged code tables.
#include <gtest/gtest.h>

#include <string>

#include "archive/tests/codec_test_util.h"
#include "codec_test_data.inc"

namespace zub::testing {
namespace {

Bytes FromArray(const unsigned char* data, size_t size) { return Bytes(data, data + size); }

// "0101 1" -> bytes, most significant bit first, padded with 0 bits.
Bytes FromBits(const std::string& bits) {
  Bytes out;
  int n = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

Bytes Text(const char* s) { return Bytes(s, s + std::string(s).size()); }

TEST(CommittedStreams, HandBuiltLzhStream) {
  // Four spaces from the initial window, literals, a run of one byte, and
  // overlapping matches, each symbol coded with the tree as it stands then.
  Bytes packed = FromArray(codec_lzh_hand, codec_lzh_hand_size);
  Bytes text = FromArray(codec_lzh_hand_text, codec_lzh_hand_text_size);
  ASSERT_EQ(std::string(text.begin(), text.begin() + 11), "    ZZZZZZu");
  Decoded d = Decode(coLZH, packed, static_cast<int32_t>(text.size()));
  EXPECT_TRUE(d.data == text);
  EXPECT_EQ(d.checksum, SumOf(text));
}

TEST(CommittedStreams, HandBuiltLzhStreamAcrossTreeRebuilds) {
  // Long enough for the root count to reach its limit twice: a decoder that
  // rebuilds the tree differently loses step with the coder and goes astray.
  Bytes packed = FromArray(codec_lzh_rebuild, codec_lzh_rebuild_size);
  Bytes text = FromArray(codec_lzh_rebuild_text, codec_lzh_rebuild_text_size);
  Decoded d = Decode(coLZH, packed, static_cast<int32_t>(text.size()));
  ASSERT_EQ(d.data.size(), text.size());
  size_t firstDifference = 0;
  while (firstDifference < text.size() && d.data[firstDifference] == text[firstDifference]) ++firstDifference;
  EXPECT_EQ(firstDifference, text.size());
  EXPECT_EQ(d.sourcePosition, static_cast<int64_t>(packed.size()));
}

TEST(HandBuiltStreams, Rle) {
  struct Row {
    Bytes stream;
    Bytes output;
  };
  const Row rows[] = {
      {{0x41, 0x94, 0x05}, Bytes(5, 0x41)},
      {{0x94, 0x00}, {0x94}},
      {{0x41, 0x41}, {0x41, 0x41}},
      {{0x41, 0x94, 0x01}, {0x41}},                          // a run of one: nothing more
      {{0x94, 0x03}, {0x00, 0x00}},                          // the previous byte starts as 0
      {{0x41, 0x94}, {0x41, 0x94}},                          // the missing count reads as 0
      {{0x41, 0x94, 0x03, 0x94, 0x02}, {0x41, 0x41, 0x41, 0x94}},  // after a run the previous byte is 0x94
      {{}, {}},
  };
  for (const Row& row : rows) {
    Decoded d = Decode(coRLE, row.stream, 12345);
    EXPECT_EQ(d.data, row.output);
    EXPECT_EQ(d.checksum, SumOf(row.output));
  }
}

struct Lh5Row {
  const char* name;
  std::string bits;
  int32_t expandedSize;
  Bytes output;
};

TEST(HandBuiltStreams, Lh5) {
  const std::string constantA = "00000 00000  000000000 001000001  0000 0000";
  const Lh5Row rows[] = {
      // Block of 3 symbols; one-symbol codes cost no bits.
      {"ConstantLiteral", "0000000000000011" + constantA, 3, Text("AAA")},
      // A match at distance 0 first of all copies the space-filled window.
      {"MatchIntoSpaces", "0000000000000010 00000 00000  000000000 100000000  0000 0000", 6, Text("      ")},
      // A match begun is completed past the expanded size.
      {"MatchRunsPastTheEnd", "0000000000000001 00000 00000  000000000 111111101  0000 0000", 10, Bytes(256, ' ')},
      // Two literals of one bit each, their lengths sent with a two-symbol
      // code-length code: 97 zero lengths (symbol 2 + 77), then 1, 1.
      {"SmallHuffmanCode",
       "0000000000000100"
       "00100 000 000 001 00 001"
       "001100011 0 001001101 1 1"
       "0000 0000"
       "0 1 1 0",
       4, Text("abba")},
  };
  for (const Lh5Row& row : rows) {
    Decoded d = Decode(coLZH5, FromBits(row.bits), row.expandedSize);
    EXPECT_EQ(d.data, row.output) << row.name;
    EXPECT_EQ(d.checksum, SumOf(row.output)) << row.name;
  }
}

TEST(HandBuiltStreams, Lh5BlockSizeZeroMeans65536Symbols) {
  Bytes packed = FromBits("0000000000000000 00000 00000 000000000 001000001 0000 0000"
                          "0000000000001010 00000 00000 000000000 001000010 0000 0000");
  Decoded d = Decode(coLZH5, packed, 65536 + 10);
  Bytes expected(65536, 'A');
  expected.insert(expected.end(), 10, 'B');
  EXPECT_TRUE(d.data == expected);
}

TEST(DamagedStreams, Lh5CodeTablesAreRejected) {
  const Lh5Row rows[] = {
      // One literal length of 1 (sent with a one-symbol code for "length 1").
      {"IncompleteCode", "0000000000000001 00000 00011 000000001", 5, {}},
      {"OverfullCode", "0000000000000001 00000 00011 000000011", 5, {}},
      {"TooManyLiteralLengths", "0000000000000001 00000 00000 111111111", 5, {}},
      {"TooManyCodeLengthLengths", "0000000000000001 10100", 5, {}},
      {"TooManyDistanceLengths", "0000000000000001 00000 00000 000000000 001000001 1111", 5, {}},
      {"LengthAbove16", "0000000000000001 00001 111 1111111111 0", 5, {}},
      {"ZeroRunPastTheEnd", "0000000000000001 00000 00010 000000001 111111111", 5, {}},
      {"ConstantLiteralOutOfRange", "0000000000000001 00000 00000 000000000 111111110", 5, {}},
      {"ConstantCodeLengthOutOfRange", "0000000000000001 00000 10011", 5, {}},
      {"ConstantDistanceOutOfRange", "0000000000000001 00000 00000 000000000 001000001 0000 1110", 5, {}},
  };
  for (const Lh5Row& row : rows) {
    MemoryStream source(FromBits(row.bits)), target;
    try {
      RunCodec(target, source, static_cast<int32_t>(source.Size()), row.expandedSize, coLZH5, {});
      ADD_FAILURE() << row.name << ": no exception";
    } catch (const ELZHBadDecodeTable& e) {
      EXPECT_EQ(e.Message(), "Bad decode table in archive!") << row.name;
    }
    EXPECT_TRUE(target.Data().empty()) << row.name;
  }
}

TEST(DamagedStreams, Lh5DamageInALaterBlockKeepsWhatCameBefore) {
  Bytes packed = FromBits("0000000000000011 00000 00000 000000000 001000001 0000 0000"
                          "0000000000000001 00000 00011 000000001");
  MemoryStream source(packed), target;
  EXPECT_THROW(RunCodec(target, source, static_cast<int32_t>(packed.size()), 10, coLZH5, {}), ELZHBadDecodeTable);
  // Bytes still in the output buffer are not written when a decoder fails.
  EXPECT_TRUE(target.Data().empty());
}

}  // namespace
}  // namespace zub::testing
