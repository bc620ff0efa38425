// The codec run around the decoders: chunked reading and writing, progress and
// abort, yields, scrambling, short input and the state a run leaves behind.
#include <gtest/gtest.h>

#include <vector>

#include "archive/tests/codec_test_util.h"
#include "base/exceptions.h"

namespace zub::testing {
namespace {

// Records the size of every read and write.
class RecordingStream : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  int32_t Read(void* buffer, int32_t count) override {
    reads.push_back(count);
    return MemoryStream::Read(buffer, count);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    writes.push_back(count);
    return MemoryStream::Write(buffer, count);
  }
  std::vector<int32_t> reads, writes;
};

class FullDisk : public MemoryStream {
 public:
  int32_t Write(const void*, int32_t count) override { return count > 0 ? count - 1 : 0; }
};

const TCompressionMethod kMethods[] = {coRLE, coLZH, coLZH5};

TEST(CodecRun, ReadsAndWritesInChunksOf8192) {
  Bytes data = RandomBytes(20000, 11);
  for (auto& b : data)
    if (b == 0x94) b = 0;  // so that the RLE stream is the data itself
  RecordingStream source(Encode(coRLE, data)), target;
  ASSERT_EQ(source.Size(), 20000);
  int yields = 0;
  CodecRunOptions options;
  options.YieldTimeSlice = [&] { ++yields; };
  uint32_t sum = RunCodec(target, source, 20000, 20000, coRLE, options).Sum;
  EXPECT_EQ(sum, SumOf(data));
  EXPECT_EQ(source.reads, (std::vector<int32_t>{8192, 8192, 3616}));
  EXPECT_EQ(target.writes, (std::vector<int32_t>{8192, 8192, 3616}));
  // One yield per input chunk and one before each full output buffer.
  EXPECT_EQ(yields, 5);
  EXPECT_TRUE(target.Data() == data);
}

TEST(CodecRun, ProgressMovesForwardToOneHundredOncePerChunk) {
  Bytes data = RandomBytes(60000, 12);
  for (TCompressionMethod method : kMethods) {
    Bytes packed = Encode(method, data);
    std::vector<int32_t> reports;
    CodecRunOptions options;
    options.OnShowProgress = [&](int32_t& percent) { reports.push_back(percent); };
    Decoded d = Decode(method, packed, static_cast<int32_t>(data.size()), options);
    EXPECT_TRUE(d.data == data) << method;
    ASSERT_EQ(reports.size(), (packed.size() + 8191) / 8192) << method;
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i], reports[i - 1]) << method;
    EXPECT_EQ(reports.back(), 100) << method;
    EXPECT_EQ(reports.front(), static_cast<int32_t>(8192 * 100 / packed.size())) << method;
  }
}

TEST(CodecRun, AbortAnswerEndsTheInputButNotTheRun) {
  Bytes data = TextBytes(200000, 13);
  for (TCompressionMethod method : kMethods) {
    Bytes packed = Encode(method, data);
    ASSERT_GT(packed.size(), 3u * 8192) << method;
    int calls = 0;
    CodecRunOptions options;
    options.OnShowProgress = [&](int32_t& percent) {
      if (++calls == 2) percent = -1;
    };
    Decoded d = Decode(method, packed, static_cast<int32_t>(data.size()), options);
    // No report after the abort, and nothing read past the chunk it refused.
    EXPECT_EQ(calls, 2) << method;
    EXPECT_EQ(d.sourcePosition, 2 * 8192) << method;
    EXPECT_NE(d.checksum, SumOf(data)) << method;
    EXPECT_EQ(d.checksum, SumOf(d.data)) << method;
    if (method == coRLE) {
      // RLE stops with its input: exactly the first chunk's worth is out.
      Decoded first = Decode(method, Bytes(packed.begin(), packed.begin() + 8192), 0);
      EXPECT_TRUE(d.data == first.data);
    } else {
      // What came before the abort is intact; the LZ decoders stop once they
      // would decode the zero bits after it, instead of making up the rest.
      EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8192, d.data.begin())) << method;
      EXPECT_LT(d.data.size(), data.size()) << method;
      EXPECT_GT(d.run.BitsPastEnd, 0) << method;
    }
  }
}

TEST(CodecRun, ExpandedSizeZeroReadsNothing) {
  for (TCompressionMethod method : {coLZH, coLZH5}) {
    Bytes packed = Encode(method, TextBytes(1000, 14));
    int reports = 0;
    CodecRunOptions options;
    options.OnShowProgress = [&](int32_t&) { ++reports; };
    Decoded d = Decode(method, packed, 0, options);
    EXPECT_TRUE(d.data.empty());
    EXPECT_EQ(d.checksum, 0u);
    EXPECT_EQ(d.sourcePosition, 0);
    EXPECT_EQ(reports, 0);
  }
}

TEST(CodecRun, BitsPastTheStoredDataReadAsZeroAndEndTheRun) {
  // A member whose stored data stops early decodes as if it went on with zero
  // bytes, until the decoder would use them: then the run ends and says so.
  Bytes data = TextBytes(100000, 15);
  for (TCompressionMethod method : {coLZH, coLZH5}) {
    Bytes packed = Encode(method, data);
    Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    Bytes padded = cut;
    padded.resize(packed.size() + 64, 0);
    Decoded fromPadding = Decode(method, padded, static_cast<int32_t>(data.size()));
    // Stored data shorter than the header says, and a header that says less than is there.
    for (const Decoded& d : {Decode(method, cut, static_cast<int32_t>(data.size()), {}, static_cast<int32_t>(packed.size())),
                             Decode(method, packed, static_cast<int32_t>(data.size()), {}, static_cast<int32_t>(cut.size()))}) {
      EXPECT_GT(d.run.BitsPastEnd, 0) << method;
      EXPECT_LT(d.data.size(), data.size()) << method;
      EXPECT_GE(d.data.size(), data.size() / 4) << method;
      EXPECT_TRUE(std::equal(d.data.begin(), d.data.end(), fromPadding.data.begin())) << method;
    }
    EXPECT_EQ(fromPadding.run.BitsPastEnd, 0) << method;
  }
}

// The size a member declares against what its coded data holds: more needs
// bits past the stored data, less leaves stored bytes unused or (RLE, which
// ends with its input) produces another size. A declared size far beyond the
// data makes no more output than the data holds.
TEST(CodecRun, DeclaredSizesThatDoNotFitTheCodedData) {
  Bytes data = TextBytes(50000, 17);
  for (TCompressionMethod method : kMethods) {
    Bytes packed = Encode(method, data);
    const int32_t size = static_cast<int32_t>(data.size());
    Decoded larger = Decode(method, packed, size + 1000);
    Decoded huge = Decode(method, packed, 0x7FFFFFFF);
    Decoded smaller = Decode(method, packed, size - 1000);
    if (method == coRLE) {
      for (const Decoded* d : {&larger, &huge, &smaller}) {
        EXPECT_EQ(d->run.Produced, size);
        EXPECT_EQ(d->run.BitsPastEnd, 0);
      }
    } else {
      EXPECT_GT(larger.run.BitsPastEnd, 0) << method;
      EXPECT_GT(huge.run.BitsPastEnd, 0) << method;
      EXPECT_LT(huge.run.Produced, size + 100000) << method;
      EXPECT_GE(smaller.run.BitsUnused, 8) << method;
      EXPECT_EQ(smaller.run.BitsPastEnd, 0) << method;
    }
  }
  // An RLE escape whose count the data does not hold.
  Decoded escape = Decode(coRLE, Bytes{0x41, 0x94}, 2);
  EXPECT_EQ(escape.data, (Bytes{0x41, 0x94}));
  EXPECT_EQ(escape.run.BitsPastEnd, 8);
}

TEST(CodecRun, CompressedSizeLimitsTheReading) {
  Bytes data = RandomBytes(30000, 16);
  for (TCompressionMethod method : kMethods) {
    Bytes packed = Encode(method, data);
    Bytes withNextMember = packed;
    withNextMember.resize(packed.size() + 9000, 0x55);
    Decoded d = Decode(method, withNextMember, static_cast<int32_t>(data.size()), {}, static_cast<int32_t>(packed.size()));
    EXPECT_TRUE(d.data == data) << method;
    EXPECT_EQ(d.sourcePosition, static_cast<int64_t>(packed.size())) << method;
  }
}

TEST(CodecRun, UnscramblesOnlyWithAKeyAndTheScrambledLock) {
  Bytes data = TextBytes(5000, 17);
  Bytes packed = Encode(coRLE, data);
  CodecRunOptions options;
  options.Scrambled = true;
  options.Key = 0;  // no key: the stored bytes are taken as they are
  EXPECT_TRUE(Decode(coRLE, packed, 5000, options).data == data);
  options.Key = 0x01020304;
  options.Scrambled = false;
  EXPECT_TRUE(Decode(coRLE, packed, 5000, options).data == data);
  options.Scrambled = true;
  Bytes scrambled = packed;
  int position = 0;
  ScrambleBytes(scrambled.data(), scrambled.size(), options.Key, position);
  EXPECT_TRUE(Decode(coRLE, scrambled, 5000, options).data == data);
  // A wrong key gives other bytes (and so, with the checksum, a failed member).
  options.Key = 0x01020305;
  EXPECT_FALSE(Decode(coRLE, scrambled, 5000, options).data == data);
}

TEST(CodecRun, TargetWriteErrorsPropagate) {
  Bytes data = RandomBytes(20000, 18);
  for (TCompressionMethod method : kMethods) {
    Bytes packed = Encode(method, data);
    MemoryStream source(packed);
    FullDisk target;
    EXPECT_THROW(RunCodec(target, source, static_cast<int32_t>(packed.size()), 20000, method, {}), EWriteError)
        << method;
  }
}

TEST(CodecRun, RunsLeaveNothingBehind) {
  // Two members decoded one after the other, the second scrambled: each starts afresh.
  Bytes first = TextBytes(70000, 19), second = TextBytes(50000, 20);
  for (TCompressionMethod method : kMethods) {
    Bytes packed1 = Encode(method, first), packed2 = Encode(method, second);
    Bytes both = packed1;
    int position = 0;
    Bytes scrambled = packed2;
    ScrambleBytes(scrambled.data(), scrambled.size(), 77, position);
    both.insert(both.end(), scrambled.begin(), scrambled.end());
    MemoryStream source(both), target1, target2;
    RunCodec(target1, source, static_cast<int32_t>(packed1.size()), 70000, method, {});
    CodecRunOptions options;
    options.Scrambled = true;
    options.Key = 77;
    uint32_t sum = RunCodec(target2, source, static_cast<int32_t>(packed2.size()), 50000, method, options).Sum;
    EXPECT_TRUE(target1.Data() == first) << method;
    EXPECT_TRUE(target2.Data() == second) << method;
    EXPECT_EQ(sum, SumOf(second)) << method;
  }
}

}  // namespace
}  // namespace zub::testing
