// The compressed file format: headers, method identifiers, the catalogue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/arc_engine.h"
#include "archive/arc_format.h"
#include "archive/arc_writer.h"
#include "base/little_endian.h"
#include "testing/temp_dir.h"

#include "arc_test_data.inc"

namespace zub {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Wraps a byte table from arc_test_data.inc in a string sized explicitly, so zero bytes inside it
// are kept.
std::string Bytes(const unsigned char* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Packs an archive header with key 0. Passing a type other than caMulti lets tests build headers
// that must be refused.
std::string ArchiveHeaderBytes(const char* methodId, int32_t total, uint8_t type = caMulti) {
  uint8_t raw[kArchiveHeaderSize];
  PackArchiveHeader(FillArchiveHeader(methodId, total, type, 0), raw);
  return std::string(reinterpret_cast<char*>(raw), sizeof raw);
}

// Packs a member header followed by the name. A negative nameLength means the name's real length
// is used, so tests can also write a length that disagrees with the name. Fields not set here keep
// TMemberHeader's defaults.
std::string MemberBytes(const std::string& name, int32_t expanded, int32_t compressed, uint8_t method = coNone,
                        int16_t nameLength = -1) {
  TMemberHeader h;
  h.NameLength = nameLength >= 0 ? nameLength : static_cast<int16_t>(name.size());
  h.ExpandedSize = expanded;
  h.CompressedSize = compressed;
  h.Method = method;
  uint8_t raw[kMemberHeaderSize];
  PackMemberHeader(h, raw);
  return std::string(reinterpret_cast<char*>(raw), sizeof raw) + name;
}

TEST(ArcHeaderTest, FillArchiveHeaderLaysOutTheFields) {
  uint8_t raw[kArchiveHeaderSize];
  // Only the first three characters of "LH5xyz" are stored. The 32-bit total is little-endian, so
  // 0x01020304 becomes 4, 3, 2, 1.
  PackArchiveHeader(FillArchiveHeader("LH5xyz", 0x01020304, caMulti, 7), raw);
  const uint8_t expected[kArchiveHeaderSize] = {'K', 'R', 'D', 'A', 0x1A, 'L', 'H', '5', 4, 3, 2, 1, 1,
                                                0,   0,   0,   0,   2,    0,   0,   0};
  EXPECT_EQ(0, std::memcmp(raw, expected, sizeof raw));
  // A key of 0 or below leaves the archive unlocked.
  EXPECT_EQ(0, FillArchiveHeader("NON", 0, caMulti, 0).ArchiveLock);
  EXPECT_EQ(0, FillArchiveHeader("NON", 0, caMulti, -5).ArchiveLock);
}

// Every field survives packing and unpacking, including negative dates, attributes and checksums.
// NameLength 300 = 0x012C is stored low byte first, and Method sits at offset 16.
TEST(ArcHeaderTest, MemberHeaderRoundTripsSignedFields) {
  TMemberHeader h;
  h.NameLength = 300;
  h.FileDate = -2;
  h.FileAttr = -1;
  h.ExpandedSize = 0x7FFFFFFF;
  h.CompressedSize = 12;
  h.Method = 200;
  h.Checksum = -123456;
  h.Lock = 2;
  uint8_t raw[kMemberHeaderSize];
  PackMemberHeader(h, raw);
  EXPECT_EQ(0x2C, raw[0]);
  EXPECT_EQ(0x01, raw[1]);
  EXPECT_EQ(200, raw[16]);
  TMemberHeader back = UnpackMemberHeader(raw);
  EXPECT_EQ(h.NameLength, back.NameLength);
  EXPECT_EQ(h.FileDate, back.FileDate);
  EXPECT_EQ(h.FileAttr, back.FileAttr);
  EXPECT_EQ(h.ExpandedSize, back.ExpandedSize);
  EXPECT_EQ(h.CompressedSize, back.CompressedSize);
  EXPECT_EQ(h.Method, back.Method);
  EXPECT_EQ(h.Checksum, back.Checksum);
  EXPECT_EQ(h.Lock, back.Lock);
}

// Each table id maps to its method and back. A null handler is never consulted for table entries.
TEST(ArcMethodTest, RecognizesTheTableExactly) {
  const struct {
    const char* id;
    TCompressionMethod method;
  } table[] = {{"NON", coNone}, {"RLE", coRLE}, {"LZH", coLZH}, {"CUS", coCustom}, {"LH5", coLZH5}};
  for (const auto& c : table) {
    EXPECT_EQ(c.method, RecognizeMethod(c.id, nullptr)) << c.id;
    EXPECT_EQ(c.id, MethodIdOf(c.method));
  }
}

// An id outside the table throws unless OnRecognize sets "recognized". The handler always starts
// with it false, and an accepted id yields coCustom. Ids are case-sensitive, so "lh5" is unknown.
TEST(ArcMethodTest, UnknownIdentifiersGoToOnRecognize) {
  try {
    RecognizeMethod("lh5", nullptr);
    FAIL() << "no exception";
  } catch (const EUnrecognizedCompressionMethod& e) {
    EXPECT_EQ("Unrecognized compression method: \"lh5\" in header", e.Message());
  }

  std::vector<std::string> asked;
  TRecognizeEvent accept = [&](const std::string& id, bool& recognized) {
    asked.push_back(id);
    EXPECT_FALSE(recognized);
    recognized = id == "ZIP";
  };
  EXPECT_EQ(coCustom, RecognizeMethod("ZIP", accept));
  EXPECT_THROW(RecognizeMethod("ARJ", accept), EUnrecognizedCompressionMethod);
  EXPECT_EQ(coLZH5, RecognizeMethod("LH5", accept));  // table entries never reach the handler
  EXPECT_EQ((std::vector<std::string>{"ZIP", "ARJ"}), asked);
}

// The signature byte, any type other than caMulti (both 0 and 2), and a case-sensitive method id
// each fail with their own message.
TEST(ArcHeaderTest, ReadArchiveHeaderChecksSignatureTypeAndMethod) {
  const struct {
    std::string bytes;
    std::string message;
  } bad[] = {
      {"KRDA\x1bNON" + ArchiveHeaderBytes("NON", 0).substr(8), "Can't recognize compressed file header"},
      {ArchiveHeaderBytes("NON", 0, 2), "Archive type must be caMulti"},
      {ArchiveHeaderBytes("NON", 0, 0), "Archive type must be caMulti"},
      {ArchiveHeaderBytes("Lh5", 0), "Unrecognized compression method: \"Lh5\" in header"},
  };
  for (const auto& c : bad) {
    MemoryStream s(c.bytes.data(), c.bytes.size());
    std::string id;
    try {
      ReadArchiveHeader(s, id, nullptr);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(c.message, e.Message());
    }
  }
  // The class of each failure, as the callers catch them.
  MemoryStream sig(("KRDB" + ArchiveHeaderBytes("NON", 0).substr(4)).data(), kArchiveHeaderSize);
  std::string id;
  EXPECT_THROW(ReadArchiveHeader(sig, id, nullptr), EInvalidHeader);
  std::string typeBytes = ArchiveHeaderBytes("NON", 0, 3);
  MemoryStream type(typeBytes.data(), typeBytes.size());
  EXPECT_THROW(ReadArchiveHeader(type, id, nullptr), EInvalidHeaderArchiveType);
}

// A stream shorter than the 21-byte archive header reads as a default header. There is no
// exception, and the stream position stays at 0.
TEST(ArcHeaderTest, ShortStreamGivesAnEmptyDefaultHeader) {
  std::string bytes = "KRDA\x1aNON";  // 8 bytes: no header fits
  MemoryStream s(bytes.data(), bytes.size());
  std::string id = "xxxxx";
  TArchiveHeader h = ReadArchiveHeader(s, id, nullptr);
  EXPECT_EQ(0, h.TotalSize);
  EXPECT_EQ(caMulti, h.ArchiveType);
  // Only the length of id is checked; the "xxxxx" it held is replaced by three characters.
  EXPECT_EQ(3u, id.size());
  EXPECT_EQ(0, s.Position());  // nothing read
}

// The full record is 25 header bytes plus 8 name bytes. A cut inside the header (0, 10, 24) or
// inside the name (25, 30) makes ReadMemberHeader return false.
TEST(ArcHeaderTest, ReadMemberHeaderStopsAtCutOrDamagedRecords) {
  std::string full = MemberBytes("name.txt", 5, 5);
  for (size_t cut : {size_t(0), size_t(10), size_t(24), size_t(25), size_t(30)}) {
    MemoryStream s(full.data(), cut);
    TMemberHeader h;
    std::string name;
    EXPECT_FALSE(ReadMemberHeader(s, h, name)) << cut;
  }
  MemoryStream whole(full.data(), full.size());
  TMemberHeader h;
  std::string name;
  ASSERT_TRUE(ReadMemberHeader(whole, h, name));
  EXPECT_EQ("name.txt", name);

  std::string negative = MemberBytes("", 0, 0, coNone, 0);
  // Setting the first two bytes to 0xFF makes NameLength -1. The 40 spare bytes ensure the refusal
  // comes from the sign and not from a short stream.
  negative[0] = '\xFF';
  negative[1] = '\xFF';
  negative += std::string(40, 'x');
  MemoryStream n(negative.data(), negative.size());
  EXPECT_FALSE(ReadMemberHeader(n, h, name));
}

// The committed catalogue fixture, laid out by hand:
//   header "LH5", TotalSize 1000
//   at 21:  "a.lh5"      LH5, lock 2, 4 data bytes
//   at 55:  ""           RLE, attr -1, 2 data bytes
//   at 82:  "dir\c.cus"  CUS, lock 1, no data, checksum -5
//   at 116: "d.lzh"      LZH, lock -1, 3 data bytes
//   24 trailing bytes, too few for another member header
TEST(ArcCatalogueTest, ListsTheCommittedArchive) {
  MemoryStream s(arc_catalogue, arc_catalogue_size);
  TArcNameList list;
  // The archive id "LH5" is in the table, so no handler is needed.
  ReadCatalogue(s, list, nullptr);
  ASSERT_EQ(4u, list.Count());
  const struct {
    const char* name;
    int32_t date;
    int16_t attr;
    int32_t expanded, compressed;
    TCompressionMethod method;
    int32_t checksum, offset;
    bool locked;
  } expected[] = {
      {"a.lh5", 0x11112222, 0x01, 300, 4, coLZH5, 0x01020304, 21, true},
      {"", 0, -1, 0, 2, coRLE, 0, 55, false},
      {"dir\\c.cus", 0x33334444, 0x20, 7, 0, coCustom, -5, 82, true},
      {"d.lzh", 0x7FFFFFFF, 0x02, 9, 3, coLZH, 77, 116, false},
  };
  for (size_t i = 0; i < 4; ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.name, list[i]);
    const TArcMemberInfo& info = *list.Object(i);
    EXPECT_EQ(e.date, info.FileDate);
    EXPECT_EQ(e.attr, info.FileAttr);
    EXPECT_EQ(e.expanded, info.ExpandedSize);
    EXPECT_EQ(e.compressed, info.CompressedSize);
    EXPECT_EQ(e.method, info.Method);
    EXPECT_EQ(e.checksum, info.Checksum);
    EXPECT_EQ(e.offset, info.HeaderOffset);
    // Locked is true only for a positive lock (1 and 2 here). A lock of -1 counts as unlocked.
    EXPECT_EQ(e.locked, info.Locked);
  }
}

// The file overload appends to the list it is given rather than clearing it. It releases the file
// after each call, so the file can be deleted afterwards.
TEST(ArcCatalogueTest, FileRoutineAppendsAndClosesTheFile) {
  TempDir dir;
  WriteFile(dir / "cat.arc", Bytes(arc_catalogue, arc_catalogue_size));
  TArcEngine engine;
  TArcNameList list{"kept"};
  engine.ReadCatalogue(dir / "cat.arc", list);
  engine.ReadCatalogue(dir / "cat.arc", list);
  EXPECT_EQ((std::vector<std::string>{"kept", "a.lh5", "", "dir\\c.cus", "d.lzh", "a.lh5", "", "dir\\c.cus",
                                      "d.lzh"}),
            list.Texts());
  // Closed again: it can be removed and opened exclusively.
  EXPECT_NO_THROW(engine.ReadCatalogue(dir / "cat.arc", list));
  EXPECT_TRUE(NativeFileSys().Delete(dir / "cat.arc"));
  EXPECT_THROW(engine.ReadCatalogue(dir / "cat.arc", list), EFOpenError);
}

// Up to 45 bytes list nothing and never throw, whatever the bytes hold. The smallest listable file
// is a 21-byte archive header plus a 25-byte member header, 46 bytes. At 46 the same garbage is
// validated and throws EInvalidHeader.
TEST(ArcCatalogueTest, ShortFilesListNothingWhateverTheirBytes) {
  std::string garbage(45, '\x5A');
  std::string valid = ArchiveHeaderBytes("NON", 0) + MemberBytes("", 0, 0);  // exactly 46
  ASSERT_EQ(46u, valid.size());
  for (size_t size = 0; size <= 45; ++size) {
    MemoryStream s(garbage.data(), size);
    TArcNameList list;
    EXPECT_NO_THROW(ReadCatalogue(s, list, nullptr)) << size;
    EXPECT_EQ(0u, list.Count());
  }
  MemoryStream ok(valid.data(), valid.size());
  TArcNameList list;
  ReadCatalogue(ok, list, nullptr);
  EXPECT_EQ(1u, list.Count());

  garbage.push_back('\x5A');
  MemoryStream bad(garbage.data(), garbage.size());
  EXPECT_THROW(ReadCatalogue(bad, list, nullptr), EInvalidHeader);
}

TEST(ArcCatalogueTest, MembersKeepTheirOwnMethodAndCaseSensitiveIdNeedsTheHandler) {
  // The archive id "non" is unknown without a handler. Once accepted, each member is listed with
  // the method from its own header, here coLZH5.
  std::string bytes = ArchiveHeaderBytes("non", 0) + MemberBytes("x", 1, 1, coLZH5) + "z";
  MemoryStream s(bytes.data(), bytes.size());
  TArcNameList list;
  EXPECT_THROW(ReadCatalogue(s, list, nullptr), EUnrecognizedCompressionMethod);
  s.SetPosition(0);
  ReadCatalogue(s, list, [](const std::string&, bool& ok) { ok = true; });
  ASSERT_EQ(1u, list.Count());
  EXPECT_EQ(coLZH5, list.Object(0)->Method);
}

TEST(ArcCatalogueTest, DamagedSizesEndTheWalk) {
  const struct {
    const char* what;
    std::string second;
  } cases[] = {
      {"negative name length", MemberBytes("", 0, 0, coNone, 0).replace(0, 2, "\xF0\xFF", 2) + std::string(64, 'q')},
      {"negative compressed size", MemberBytes("b", 1, -30) + std::string(64, 'q')},
      {"negative expanded size", MemberBytes("b", -1, 0) + std::string(64, 'q')},
      {"name cut short", MemberBytes("longer-name", 0, 0).substr(0, 30)},
  };
  for (const auto& c : cases) {
    // The first member's single data byte "A" matches its CompressedSize of 1, so the walk lands
    // exactly on the damaged second record.
    std::string bytes = ArchiveHeaderBytes("NON", 0) + MemberBytes("a", 1, 1) + "A" + c.second;
    MemoryStream s(bytes.data(), bytes.size());
    TArcNameList list;
    // Damage ends the walk quietly, keeping the members listed before it.
    EXPECT_NO_THROW(ReadCatalogue(s, list, nullptr)) << c.what;
    EXPECT_EQ((std::vector<std::string>{"a"}), list.Texts()) << c.what;
  }
}

TEST(ArcCatalogueTest, SizesBeyondTheFileEndTheWalkWithoutError) {
  // A CompressedSize of 0x7FFFFFF0 jumps far past the end of this short stream. The walk ends
  // there without error and never lists "b".
  std::string bytes = ArchiveHeaderBytes("NON", 0) + MemberBytes("a", 1, 0x7FFFFFF0) + "A" + MemberBytes("b", 0, 0);
  MemoryStream s(bytes.data(), bytes.size());
  TArcNameList list;
  ReadCatalogue(s, list, nullptr);
  EXPECT_EQ((std::vector<std::string>{"a"}), list.Texts());
}

// Names are refused if they contain a colon or a component of two or more dots, such as "..",
// "..." or ".. ", with either separator. A single ".", dots inside a longer name, a rooted name
// and the empty name pass.
TEST(ArcNameTest, RefusesNamesThatLeaveTheTarget) {
  const struct {
    const char* name;
    bool safe;
  } table[] = {
      {"file.txt", true},       {"sub\\dir\\file.txt", true}, {"\\windows\\file.txt", true},
      {"a..b\\c", true},        {"..file", true},             {".\\x", true},
      {"", true},               {"..", false},                {"..\\x", false},
      {"a\\..\\..\\x", false},  {"a\\..", false},             {"a/../x", false},
      {"\\..\\x", false},       {"C:x", false},               {"c:\\x", false},
      {"a\\b:stream", false},   {"a\\...\\x", false},         {"a\\.. \\x", false},
  };
  for (const auto& c : table) EXPECT_EQ(c.safe, IsSafeMemberName(c.name)) << c.name;
}

}  // namespace
}  // namespace zub
