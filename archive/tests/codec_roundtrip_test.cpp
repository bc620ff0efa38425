// Every method, encoded by our encoders and decoded through the codec run, over
// one table of inputs chosen to reach the corners of each coding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/tests/codec_test_util.h"

namespace zub::testing {
namespace {

struct Sample {
  std::string name;
  Bytes data;
};

Bytes Repeat(const std::string& unit, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

std::vector<Sample> MakeSamples() {
  std::vector<Sample> s;
  s.push_back({"Empty", {}});
  s.push_back({"OneByte", {0x41}});
  s.push_back({"OneMarkerByte", {0x94}});
  s.push_back({"TwoEqualBytes", {0x41, 0x41}});
  s.push_back({"ThreeZeros", {0, 0, 0}});
  {
    Bytes runs;
    const size_t lengths[] = {1, 2, 3, 4, 254, 255, 256, 257, 509, 510, 511, 1000, 70000};
    uint8_t value = 0;
    for (size_t len : lengths) {
      runs.insert(runs.end(), len, value);
      value = static_cast<uint8_t>(value + 37);
    }
    s.push_back({"LongRuns", runs});
  }
  {
    Bytes marker(600, 0x94);
    marker.push_back(0x41);
    marker.insert(marker.end(), 5, 0x94);
    for (int i = 0; i < 300; ++i) {
      marker.push_back(0x94);
      marker.push_back(static_cast<uint8_t>(i));
      marker.push_back(static_cast<uint8_t>(i));
    }
    s.push_back({"MarkerBytes", marker});
  }
  {
    Bytes all;
    for (int round = 0; round < 3; ++round)
      for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    s.push_back({"AllByteValues", all});
  }
  s.push_back({"Random", RandomBytes(100000, 1)});
  s.push_back({"TextOverSeveralBlocks", TextBytes(400000, 2)});
  s.push_back({"OverlappingTwoByteMatches", Repeat("ab", 50000)});
  s.push_back({"OverlappingSevenByteMatches", Repeat("abcdefg", 20000)});
  {
    // Matches at the longest distances the windows allow.
    Bytes far = RandomBytes(8192, 3);
    Bytes again = far;
    far.insert(far.end(), again.begin(), again.end());
    Bytes tail = RandomBytes(4096, 4);
    far.insert(far.end(), tail.begin(), tail.end());
    far.insert(far.end(), tail.begin(), tail.end());
    s.push_back({"FarMatches", far});
  }
  {
    // Text and random mixed, so that blocks differ in character.
    Bytes mixed = TextBytes(50000, 5);
    Bytes r = RandomBytes(30000, 6);
    mixed.insert(mixed.end(), r.begin(), r.end());
    Bytes t = TextBytes(90000, 7);
    mixed.insert(mixed.end(), t.begin(), t.end());
    s.push_back({"Mixed", mixed});
  }
  return s;
}

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = MakeSamples();
  return samples;
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<TCompressionMethod, int>> {};

std::string MethodName(TCompressionMethod m) {
  switch (m) {
    case coRLE:
      return "RLE";
    case coLZH:
      return "LZH";
    case coLZH5:
      return "LH5";
    default:
      return "None";
  }
}

TEST_P(RoundTrip, DecodesToTheInputWithItsSum) {
  auto [method, index] = GetParam();
  const Sample& sample = Samples()[static_cast<size_t>(index)];
  EncodeResult encoded;
  Bytes packed = Encode(method, sample.data, &encoded);
  EXPECT_EQ(encoded.PackedSize, static_cast<int64_t>(packed.size()));
  EXPECT_EQ(encoded.Checksum, SumOf(sample.data));
  Decoded d = Decode(method, packed, static_cast<int32_t>(sample.data.size()));
  ASSERT_EQ(d.data.size(), sample.data.size());
  EXPECT_TRUE(d.data == sample.data);
  EXPECT_EQ(d.checksum, SumOf(sample.data));
  // The decoder asks for the last stored byte, so the stream stands at the next member.
  EXPECT_EQ(d.sourcePosition, static_cast<int64_t>(packed.size()));
  // A whole stream ends inside its stored data: no bit past it, at most the
  // last byte's padding unused. zub holds every member to exactly this.
  EXPECT_EQ(d.run.BitsPastEnd, 0);
  EXPECT_LT(d.run.BitsUnused, 8);
  EXPECT_EQ(d.run.Produced, static_cast<int64_t>(sample.data.size()));
}

TEST_P(RoundTrip, ScrambledWithAKey) {
  auto [method, index] = GetParam();
  const Sample& sample = Samples()[static_cast<size_t>(index)];
  Bytes packed = Encode(method, sample.data);
  const int32_t key = static_cast<int32_t>(0x9E3779B1u);
  int position = 0;
  ScrambleBytes(packed.data(), packed.size(), key, position);
  CodecRunOptions options;
  options.Scrambled = true;
  options.Key = key;
  Decoded d = Decode(method, packed, static_cast<int32_t>(sample.data.size()), options);
  EXPECT_TRUE(d.data == sample.data);
  EXPECT_EQ(d.checksum, SumOf(sample.data));
}

// The same measure over every length up to a few hundred bytes, where the
// last code's padding falls on every bit position.
TEST(ValidStreams, EndInsideTheirStoredDataAtEveryLength) {
  for (TCompressionMethod method : {coRLE, coLZH, coLZH5}) {
    for (size_t size = 0; size <= 300; ++size) {
      for (const Bytes& data : {RandomBytes(size, static_cast<uint32_t>(size)), TextBytes(size, 9)}) {
        Bytes packed = Encode(method, data);
        Decoded d = Decode(method, packed, static_cast<int32_t>(data.size()));
        ASSERT_EQ(d.run.BitsPastEnd, 0) << MethodName(method) << " " << size;
        ASSERT_LT(d.run.BitsUnused, 8) << MethodName(method) << " " << size;
        ASSERT_TRUE(d.data == data) << MethodName(method) << " " << size;
      }
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<TCompressionMethod, int>>& info) {
  return MethodName(std::get<0>(info.param)) + "_" + Samples()[static_cast<size_t>(std::get<1>(info.param))].name;
}

INSTANTIATE_TEST_SUITE_P(AllMethods, RoundTrip,
                         ::testing::Combine(::testing::Values(coRLE, coLZH, coLZH5),
                                            ::testing::Range(0, static_cast<int>(Samples().size()))),
                         CaseName);

TEST(Encode, NoneCopiesTheInput) {
  Bytes data = TextBytes(30000, 9);
  EncodeResult r;
  Bytes packed = Encode(coNone, data, &r);
  EXPECT_TRUE(packed == data);
  EXPECT_EQ(r.Checksum, SumOf(data));
}

TEST(Encode, ScrambleBytesCyclesTheKeyAcrossCalls) {
  Bytes data(10, 0);
  int position = 0;
  ScrambleBytes(data.data(), 3, 0x44332211, position);
  ScrambleBytes(data.data() + 3, 7, 0x44332211, position);
  EXPECT_EQ(data, (Bytes{0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22}));
  EXPECT_EQ(position, 2);
}

TEST(Encode, RleFollowsTheRunRule) {
  struct Row {
    Bytes input;
    Bytes stream;
  };
  const Row rows[] = {
      {{0x41, 0x41}, {0x41, 0x41}},
      {{0x41, 0x41, 0x41, 0x41, 0x41}, {0x41, 0x94, 0x05}},
      {{0x94}, {0x94, 0x00}},
      {{0x94, 0x94}, {0x94, 0x00, 0x94, 0x00}},
      // The first byte of a member never starts a run, even of zeros.
      {{0x00, 0x00, 0x00}, {0x00, 0x94, 0x03}},
  };
  for (const Row& row : rows) EXPECT_EQ(Encode(coRLE, row.input), row.stream);
  // A run longer than 255 restarts with a literal.
  Bytes run(300, 0x41);
  EXPECT_EQ(Encode(coRLE, run), (Bytes{0x41, 0x94, 0xFF, 0x41, 0x94, 0x2D}));
}

}  // namespace
}  // namespace zub::testing
