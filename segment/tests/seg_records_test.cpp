/*
 * Checks how segment files are named and how the four segment records are packed. Each record
 * packs as a four-character id, two zero reserved bytes and then little-endian fields. Unpack
 * reads back what Pack wrote.
 */
#include "segment/seg_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace zub {
namespace {

TEST(SegmentNames, NumberedAndFixedExtensions) {
  struct Case {
    std::string base, ext;
    uint32_t number;
    std::string expected;
  } cases[] = {
      {"disk", "", 1, "disk.001"},   {"disk", "", 12, "disk.012"},  {"disk", "", 999, "disk.999"},
      {"disk", "", 1000, "disk.1000"}, {"disk", "", 65535, "disk.65535"}, {"disk", "seg", 3, "disk.seg"},
  };
  // The number is zero-padded to three digits and written in full above 999. A non-empty extension
  // replaces the number, so number 3 with "seg" gives disk.seg.
  for (const Case& c : cases) EXPECT_EQ(SegmentFileName(c.base, c.ext, c.number), c.expected) << c.number;
}

TEST(SegmentNames, OneTrailingBackslashOfTheDirectoryIsDropped) {
  EXPECT_EQ(SegmentFilePath("a:\\", "disk.001"), "a:\\disk.001");
  // A directory without a trailing backslash gets one, and one that ends in a backslash keeps just
  // that one.
  EXPECT_EQ(SegmentFilePath("a:", "disk.001"), "a:\\disk.001");
  EXPECT_EQ(SegmentFilePath("c:\\dist", "disk.002"), "c:\\dist\\disk.002");
}

TEST(SegmentRecords, PackedLittleEndianLayout) {
  // The 0xEE fill shows which bytes each Pack writes. Byte 21 must still hold it after the 21-byte
  // set header.
  std::vector<uint8_t> b(32, 0xEE);

  TSegIdHeader id;
  id.SegNumber = 0x0102;
  id.Pack(b.data());
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8), (std::vector<uint8_t>{'S', 'S', 'e', 'g', 0, 0, 2, 1}));

  TSegScanHeader scan;
  scan.TemplateLen = 0x0304;
  scan.ArcFlags = 0x7F;
  scan.RecordLen = 0x05060708;
  // -2 packs as FE FF FF FF, so ScanSize is a signed 32-bit field that round-trips through Unpack.
  scan.ScanSize = -2;
  scan.Pack(b.data());
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 17),
            (std::vector<uint8_t>{'S', 'c', 'a', 'n', 0, 0, 4, 3, 0x7F, 8, 7, 6, 5, 0xFE, 0xFF, 0xFF, 0xFF}));
  TSegScanHeader back = TSegScanHeader::Unpack(b.data());
  EXPECT_EQ(back.TemplateLen, 0x0304);
  EXPECT_EQ(back.RecordLen, 0x05060708);
  EXPECT_EQ(back.ScanSize, -2);

  TSegArcHeader arc;
  arc.ArcNumber = 7;
  arc.ArcSize = 0x11223344;
  arc.Pack(b.data());
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 16),
            (std::vector<uint8_t>{'S', 'A', 'r', 'c', 0, 0, 7, 0, 0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));

  TSegSetHeader set;
  set.ArcCount = 513;
  set.Pack(b.data());
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 21),
            (std::vector<uint8_t>{'S', 'H', 'd', 'r', 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(b[21], 0xEE);
  EXPECT_EQ(TSegSetHeader::Unpack(b.data()).ArcCount, 513);
}

TEST(SegmentRecords, IdsCompareCaseSensitively) {
  TSegIdHeader h;
  // A default-built id header already carries "SSeg", and a lowercase id does not match.
  EXPECT_TRUE(HasId(h.Id, "SSeg"));
  EXPECT_FALSE(HasId(h.Id, "sseg"));
}

}  // namespace
}  // namespace zub
