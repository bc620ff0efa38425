/*
 * Unit tests of the stream layer: MemoryStream reads, writes, seeks and its short-read error,
 * CopyFrom, WriteBehindStream gathering writes into blocks and reporting a failed block,
 * ReadAheadStream filling reads, keeping to its limit, seeking within its block and giving back
 * unread bytes, SliceStream's bounds, FailureReason's text and the little-endian helpers. Test
 * doubles built on MemoryStream record or cap the calls that reach them, so each test can check
 * exactly what a wrapper passed through.
 */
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

// Read returns the count it copied: 4 of the 8 asked from position 1 of "hello", then 0 at the
// end; writing at End-2, position 3, overwrites "lo" and grows the data to 7 bytes.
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

// ReadBuffer, unlike Read, raises EReadError when fewer bytes than asked remain.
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

// The source starts at 10, so dst[0] is data[10] and dst[149999] is data[150009]; only 49,990
// bytes are left after the copy, so asking for 50,000 more raises.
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
  // Each count handed to Write, in order.
  std::vector<int32_t> writes;
  // While set, Write stores nothing and returns 0, and LastWriteError reports
  // testing::kDiskFullCode.
  bool full = false;
  int32_t Write(const void* buffer, int32_t count) override {
    writes.push_back(count);
    return full ? 0 : MemoryStream::Write(buffer, count);
  }
  int LastWriteError() const override { return full ? testing::kDiskFullCode : 0; }
};

// With a 10-byte block, "abcd" and "efgh" fill 8 bytes; "ijkl" would make 12, so those 8 are
// written and "ijkl" waits; the 12-byte piece first writes the 4 waiting bytes and then goes
// through as 12; "m" waits until Position flushes it as the write of 1, giving 4+4+4+12+1 = 25.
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
    // The second Flush has nothing buffered and adds no write, and the destructor adds none
    // either, as the list checked after the scope shows.
    s.Flush();
    s.Flush();
  }
  EXPECT_EQ(sink.writes, (std::vector<int32_t>{8, 4, 12, 1, 2}));
  EXPECT_EQ(std::string(sink.Data().begin(), sink.Data().end()), expected);
}

// The sink is touched only when the block is flushed; the raised EWriteError carries DiskFull
// taken from the sink's LastWriteError.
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

// Room(n) hands out n bytes inside the block, or null when n exceeds the block, and Commit(k)
// keeps only the first k of them: "abc" is kept, Room(6) finds only 5 bytes free behind it, so
// "abc" is written as 3 first, then 5 of "fghijk" are kept and flushed as 5.
TEST(WriteBehindStream, RoomIsWrittenOnlyWhenCommitted) {
  RecordingSink sink;
  WriteBehindStream s(sink, 8);
  EXPECT_EQ(s.Room(9), nullptr) << "more than a block";
  std::memcpy(s.Room(5), "abcde", 5);
  s.Commit(3);
  std::memcpy(s.Room(6), "fghijk", 6);  // does not fit behind "abc": the block goes first
  s.Commit(5);
  s.Flush();
  EXPECT_EQ(sink.writes, (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(std::string(sink.Data().begin(), sink.Data().end()), "abcfghij");
}

// A source that hands out at most 7 bytes per read.
class TricklingSource : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  // Capping each read at 7 makes the wrapper loop to fill a request.
  int32_t Read(void* buffer, int32_t count) override {
    return MemoryStream::Read(buffer, std::min(count, 7));
  }
};

// Inner starts at 2 with a limit of 30 bytes, so reading ends at inner position 32; Position
// reports the inner stream's position (14 after 12 bytes), and the second read gives 32 - 14 = 18
// bytes.
TEST(ReadAheadStream, FillsReadsWholeStopsAtItsLimitAndGivesBackWhatWasNotTaken) {
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
  TricklingSource inner(text.data(), text.size());
  inner.SetPosition(2);
  char got[32] = {};
  {
    ReadAheadStream s(inner, 30, 10);
    EXPECT_EQ(s.Read(got, 12), 12) << "a read is filled across blocks and short inner reads";
    EXPECT_EQ(std::string(got, 12), "23456789abcd");
    EXPECT_EQ(s.Position(), 14);
    EXPECT_EQ(s.Read(got, 32), 18) << "no further than the limit";
    EXPECT_EQ(std::string(got, 18), "efghijklmnopqrstuv");
    EXPECT_EQ(s.Read(got, 1), 0);
    EXPECT_EQ(inner.Position(), 32);
  }
  {
    inner.SetPosition(0);
    ReadAheadStream s(inner, 100, 16);
    s.Read(got, 3);
    EXPECT_GT(inner.Position(), 3) << "read ahead";
    // Settle moves the inner stream back from where reading ahead left it to the reader's
    // position, 3; the destructor does the same, leaving it at 5.
    s.Settle();
    EXPECT_EQ(inner.Position(), 3) << "back where the reader stopped";
    s.Read(got, 2);
    EXPECT_EQ(std::string(got, 2), "34");
  }
  EXPECT_EQ(inner.Position(), 5) << "settled on destruction";
  {
    // An inner stream of only 5 bytes ends the data before the limit of 100.
    TricklingSource end(text.data(), 5);
    ReadAheadStream s(end, 100, 16);
    EXPECT_EQ(s.Read(got, 8), 5) << "the data ends before the limit";
    EXPECT_EQ(s.Read(got, 8), 0);
  }
}

// Counts the reads and seeks that reach it.
class CountingSource : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  int reads = 0, seeks = 0;
  int32_t Read(void* buffer, int32_t count) override {
    ++reads;
    return MemoryStream::Read(buffer, count);
  }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    // Seek(0, Current) is only a position query, so it is not counted.
    if (!(origin == SeekOrigin::Current && offset == 0)) ++seeks;
    return MemoryStream::Seek(offset, origin);
  }
};

// One inner read fills a 16-byte block; skipping forward 3 to "56", going back to 1 for "12" and
// seeking to 16 are all served from that block, while 30 lies beyond it and reads "uvw", leaving
// the position at 33.
TEST(ReadAheadStream, MovesWithinTheBlockReadAheadWithoutTouchingTheInnerStream) {
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
  CountingSource inner(text.data(), text.size());
  ReadAheadStream s(inner, 100, 16);
  char got[8] = {};
  s.Read(got, 2);
  s.Seek(3, SeekOrigin::Current);
  s.Read(got, 2);
  EXPECT_EQ(std::string(got, 2), "56");
  s.Seek(1, SeekOrigin::Begin);
  s.Read(got, 2);
  EXPECT_EQ(std::string(got, 2), "12");
  s.Seek(16, SeekOrigin::Begin);  // the end of the block: still no seek
  EXPECT_EQ(inner.reads, 1);
  EXPECT_EQ(inner.seeks, 0);
  s.Seek(30, SeekOrigin::Begin);  // past the block
  s.Read(got, 3);
  EXPECT_EQ(std::string(got, 3), "uvw");
  EXPECT_EQ(s.Position(), 33);
}

// The slice covers the 8 bytes "456789ab" from parent position 4; Seek returns a slice-relative
// position, 3 + 2 = 5, which leaves 3 bytes, "9ab", and the parent ends at 4 + 8 = 12.
TEST(SliceStream, ReadsAndSkipsOnlyItsOwnBytes) {
  const std::string text = "0123456789abcdefghij";
  MemoryStream parent(text.data(), text.size());
  parent.SetPosition(4);
  char got[16] = {};
  SliceStream slice(parent, 8);
  EXPECT_EQ(slice.Read(got, 3), 3);
  EXPECT_EQ(std::string(got, 3), "456");
  EXPECT_EQ(slice.Seek(2, SeekOrigin::Current), 5);
  EXPECT_EQ(slice.Read(got, 16), 3) << "no further than the slice";
  EXPECT_EQ(std::string(got, 3), "9ab");
  EXPECT_EQ(parent.Position(), 12);
  EXPECT_THROW(slice.Seek(1, SeekOrigin::Begin), EReadError) << "forward only";

  parent.SetPosition(0);
  SliceStream rest(parent, 6);
  rest.Seek(50, SeekOrigin::Begin);
  EXPECT_EQ(rest.Position(), 6) << "seeking past the end stops at the end";
  EXPECT_EQ(parent.Position(), 6);
  // A negative length gives an empty slice, not an error.
  SliceStream negative(parent, -5);
  EXPECT_EQ(negative.Size(), 0);
  EXPECT_EQ(negative.Read(got, 4), 0);
}

// FailureReason adds the disk-full note only when DiskFull is set; an open error's text names the
// file.
TEST(FailureReason, AWriteErrorPutDownToAFullDiskSaysSo) {
  EWriteError plain, full;
  full.DiskFull = true;
  EXPECT_EQ("Stream write error", FailureReason(plain));
  EXPECT_EQ("Stream write error (the disk is full)", FailureReason(full));
  EXPECT_EQ("Cannot open file C:\\x", FailureReason(EFOpenError::ForFile("C:\\x")));
}

TEST(LittleEndian, RoundTrips) {
  uint8_t b[4];
  // The lowest byte is stored first, so b[0] is 0xEF.
  PutLE32(b, 0x89ABCDEF);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(GetLE32(b), 0x89ABCDEFu);
  EXPECT_EQ(GetLE32s(b), int32_t(0x89ABCDEF));
  PutLE16(b, 0xFFFE);
  // 0xFFFE read back as a signed 16-bit value is -2.
  EXPECT_EQ(GetLE16s(b), -2);
}

}  // namespace
}  // namespace zub
