#include "base/stream.h"

#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "base/little_endian.h"
#include "testing/fault_file_system.h"

#include <cstring>
#include <string>
#include <vector>

namespace zub {
namespace {

TEST(MemoryStream, ReadsWritesAndSeeks) {
  MemoryStream s;
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  s.SetPosition(1);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "ello");
  EXPECT_EQ(s.Read(buf, 8), 0);
  s.Seek(-2, SeekOrigin::End);
  s.WriteBuffer("LOOO", 4);
  EXPECT_EQ(std::string(s.Data().begin(), s.Data().end()), "helLOOO");
}

TEST(MemoryStream, ShortReadRaisesStreamReadError) {
  MemoryStream s("abc", 3);
  char buf[4];
  try {
    s.ReadBuffer(buf, 4);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

TEST(Stream, CopyFromCopiesExactlyTheCount) {
  std::vector<uint8_t> data(200000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  MemoryStream src(data), dst;
  src.SetPosition(10);
  dst.CopyFrom(src, 150000);
  ASSERT_EQ(dst.Size(), 150000);
  EXPECT_EQ(dst.Data()[0], data[10]);
  EXPECT_EQ(dst.Data()[149999], data[150009]);
  EXPECT_THROW(dst.CopyFrom(src, 50000), EReadError);
}

// Counts the writes that reach it and can be made to fail like a full disk.
class RecordingSink : public MemoryStream {
 public:
  std::vector<int32_t> writes;
  bool full = false;
  int32_t Write(const void* buffer, int32_t count) override {
    writes.push_back(count);
    return full ? 0 : MemoryStream::Write(buffer, count);
  }
  int LastWriteError() const override { return full ? testing::kDiskFullCode : 0; }
};

TEST(WriteBehindStream, GathersSmallWritesIntoBlocksInOrder) {
  RecordingSink sink;
  std::string expected;
  {
    WriteBehindStream s(sink, 10);
    for (const char* piece : {"abcd", "efgh", "ijkl", "0123456789AB", "m"}) {
      s.WriteBuffer(piece, static_cast<int32_t>(std::strlen(piece)));
      expected += piece;
    }
    EXPECT_EQ(sink.writes, (std::vector<int32_t>{8, 4, 12})) << "a block is written when the next piece would overflow it; "
                                                              "a piece as large as the block goes straight through";
    EXPECT_EQ(s.Position(), 25) << "seeking flushes first";
    s.WriteBuffer("xy", 2);
    expected += "xy";
    s.Flush();
    s.Flush();
  }
  EXPECT_EQ(sink.writes, (std::vector<int32_t>{8, 4, 12, 1, 2}));
  EXPECT_EQ(std::string(sink.Data().begin(), sink.Data().end()), expected);
}

TEST(WriteBehindStream, AFailedBlockWriteSurfacesAtFlushWithItsCause) {
  RecordingSink sink;
  WriteBehindStream s(sink, 64);
  sink.full = true;
  s.WriteBuffer("data", 4);  // only buffered
  try {
    s.Flush();
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
    EXPECT_TRUE(e.DiskFull);
  }
  s.Flush();  // the failed block is not written a second time
  EXPECT_EQ(sink.writes.size(), 1u);
}

TEST(FailureReason, AWriteErrorPutDownToAFullDiskSaysSo) {
  EWriteError plain, full;
  full.DiskFull = true;
  EXPECT_EQ("Stream write error", FailureReason(plain));
  EXPECT_EQ("Stream write error (the disk is full)", FailureReason(full));
  EXPECT_EQ("Cannot open file C:\\x", FailureReason(EFOpenError::ForFile("C:\\x")));
}

TEST(LittleEndian, RoundTrips) {
  uint8_t b[4];
  PutLE32(b, 0x89ABCDEF);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(GetLE32(b), 0x89ABCDEFu);
  EXPECT_EQ(GetLE32s(b), int32_t(0x89ABCDEF));
  PutLE16(b, 0xFFFE);
  EXPECT_EQ(GetLE16s(b), -2);
}

}  // namespace
}  // namespace zub
