/*
 * Checks the segment writer. BuildSegmentStream lays out a set header, then one scan record per
 * archive with its template and scan list, then one archive record per archive followed by its
 * data. WriteSegmentSet cuts that stream into files, and each file starts with an 8-byte id record
 * numbered from 1. The tests join the files' payloads back together and compare them with the
 * stream and with CutSegmentStream's output, so the files on disk and the in-memory cut must match
 * byte for byte.
 */
#include "segment/seg_writer.h"

#include <gtest/gtest.h>

#include "base/file_system.h"
#include "segment/tests/seg_test_support.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

using testing::ReadFile;
using testing::StoredArchive;
using testing::TempDir;

// The two archives differ in template, scan list and flags. The 3000-byte member makes the stream
// long enough that small limits spread it over many files.
std::vector<TSegSetArchive> TwoArchives() {
  TSegSetArchive a;
  a.Template = "c:\\app\\*.*";
  a.ScanNames = {"one.txt", "two.txt"};
  a.ArchiveData = StoredArchive({{"one.txt", "first"}, {"two.txt", std::string(3000, 'x')}});
  TSegSetArchive b;
  b.Template = "c:\\app\\data\\*.*";
  b.ScanNames = {"three.txt"};
  b.ArcFlags = 5;
  b.ArchiveData = StoredArchive({{"three.txt", "third"}});
  return {a, b};
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Joins the payloads and checks each identification record on the way.
std::vector<uint8_t> JoinPayloads(const std::vector<std::vector<uint8_t>>& segments) {
  std::vector<uint8_t> joined;
  for (size_t i = 0; i < segments.size(); ++i) {
    const auto& s = segments[i];
    EXPECT_GE(s.size(), 8u);
    TSegIdHeader h = TSegIdHeader::Unpack(s.data());
    EXPECT_TRUE(HasId(h.Id, "SSeg"));
    EXPECT_EQ(h.Reserved, 0);
    // Segment numbers count from 1 in file order.
    EXPECT_EQ(h.SegNumber, i + 1);
    // Only the bytes after the 8-byte id record belong to the stream.
    joined.insert(joined.end(), s.begin() + 8, s.end());
  }
  return joined;
}

TEST(SegmentStream, RecordsInStreamOrderWithZeroReservedFields) {
  auto archives = TwoArchives();
  std::vector<uint8_t> s = BuildSegmentStream(archives);
  TSegSetHeader set = TSegSetHeader::Unpack(s.data());
  ASSERT_TRUE(HasId(set.Id, "SHdr"));
  EXPECT_EQ(set.ArcCount, 2);
  for (uint8_t r : set.Reserved2) EXPECT_EQ(r, 0);

  // Scan records follow the set header back to back. Each one is followed by its template and then
  // ScanSize bytes of scan list, which this walk skips.
  size_t at = TSegSetHeader::Size;
  for (const auto& a : archives) {
    TSegScanHeader h = TSegScanHeader::Unpack(s.data() + at);
    ASSERT_TRUE(HasId(h.Id, "Scan"));
    EXPECT_EQ(h.Reserved, 0);
    EXPECT_EQ(h.TemplateLen, a.Template.size());
    EXPECT_EQ(h.ArcFlags, a.ArcFlags);
    at += TSegScanHeader::Size;
    EXPECT_EQ(std::string(s.begin() + at, s.begin() + at + h.TemplateLen), a.Template);
    at += h.TemplateLen + h.ScanSize;
  }
  // Archive records come only after all the scan records and are numbered from 0 in the archives'
  // order.
  for (uint16_t i = 0; i < 2; ++i) {
    TSegArcHeader h = TSegArcHeader::Unpack(s.data() + at);
    ASSERT_TRUE(HasId(h.Id, "SArc"));
    EXPECT_EQ(h.ArcNumber, i);
    EXPECT_EQ(h.Reserved, 0);
    for (uint8_t r : h.Reserved2) EXPECT_EQ(r, 0);
    at += TSegArcHeader::Size;
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + at, s.begin() + at + h.ArcSize), archives[i].ArchiveData);
    at += h.ArcSize;
  }
  // Nothing may follow the last archive's data.
  EXPECT_EQ(at, s.size());
}

TEST(SegmentStream, ScanListRecordsAreNulPadded) {
  // Each name fills a fixed-width record padded with NULs, and a longer name is cut. With width 4,
  // "ab" and "c" become 8 bytes.
  EXPECT_EQ(MakeScanList({"ab", "c"}, 4), Bytes(std::string("ab\0\0c\0\0\0", 8)));
  EXPECT_EQ(MakeScanList({"toolong"}, 3), Bytes("too"));
}

TEST(SegmentFiles, SizeLimitHoldsAndPayloadsJoinToTheStream) {
  auto archives = TwoArchives();
  std::vector<uint8_t> stream = BuildSegmentStream(archives);
  // A limit of 12 leaves 4 payload bytes per file after the id record.
  for (int64_t limit : {12, 1000, 100000}) {
    TempDir dir;
    std::vector<std::string> paths = WriteSegmentSet(dir.Path(), "disk", archives, TSegLayout{limit, {}});
    std::vector<std::vector<uint8_t>> files;
    for (const std::string& p : paths) {
      std::string f = ReadFile(p);
      // The limit counts the whole file, id record included.
      EXPECT_LE(static_cast<int64_t>(f.size()), limit);
      files.push_back(Bytes(f));
    }
    EXPECT_EQ(JoinPayloads(files), stream) << limit;
    EXPECT_EQ(files, CutSegmentStream(stream, TSegLayout{limit, {}})) << limit;
    EXPECT_EQ(paths.front(), dir / "disk.001");
  }
}

TEST(SegmentFiles, CutPointsMakeExactSegmentsIncludingEmptyOnes) {
  auto archives = TwoArchives();
  std::vector<uint8_t> stream = BuildSegmentStream(archives);
  int64_t end = static_cast<int64_t>(stream.size());
  // Cut points are stream offsets, and the limit of 0 leaves the split to them. The repeated
  // points 0, 3, 3 give empty segments, and a segment after the end point is empty too, so five
  // points make six files.
  TSegLayout layout{0, {0, 3, 3, 30, end}};
  TempDir dir;
  std::vector<std::string> paths = WriteSegmentSet(dir.Path(), "disk", archives, layout);
  ASSERT_EQ(paths.size(), 6u);
  std::vector<size_t> sizes;
  std::vector<std::vector<uint8_t>> files;
  for (const std::string& p : paths) {
    files.push_back(Bytes(ReadFile(p)));
    sizes.push_back(files.back().size() - 8);
  }
  // The payload sizes are the gaps 0 to 0, 0 to 3, 3 to 3, 3 to 30, 30 to the end, and the end to
  // the end.
  EXPECT_EQ(sizes, (std::vector<size_t>{0, 3, 0, 27, stream.size() - 30, 0}));
  EXPECT_EQ(JoinPayloads(files), stream);
  EXPECT_EQ(files, CutSegmentStream(stream, layout));
}

TEST(SegmentFiles, ArchiveTakenFromAFile) {
  TempDir dir;
  auto archives = TwoArchives();
  std::string data(archives[1].ArchiveData.begin(), archives[1].ArchiveData.end());
  testing::WriteFile(dir / "arc1.bin", data);
  TSegSetArchive fromFile = archives[1];
  fromFile.ArchiveData.clear();
  fromFile.ArchiveFile = dir / "arc1.bin";
  // An archive read from ArchiveFile must give the same stream as the same bytes passed in
  // ArchiveData.
  EXPECT_EQ(BuildSegmentStream({archives[0], fromFile}), BuildSegmentStream(archives));
}

}  // namespace
}  // namespace zub
