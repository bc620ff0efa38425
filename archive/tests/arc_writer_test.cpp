// The archive writer, and coded members taken through the whole expansion.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "archive/arc_engine.h"
#include "archive/arc_writer.h"
#include "archive/codec_run.h"
#include "archive/tests/arc_test_util.h"
#include "base/dialogs.h"
#include "base/file_system.h"
#include "testing/temp_dir.h"

#include "arc_test_data.inc"

namespace zub {
namespace {

using testing::ForwardingFileSystem;
using testing::MemberDef;
using testing::RawHeader;
using testing::ReadFile;
using testing::ScopedFileSys;
using testing::SortedNames;
using testing::StringOf;
using testing::TempDir;
using testing::WriteFile;

// Builds exactly size bytes from a fixed word list with a fixed-seed generator, so equal sizes
// always give equal text and tests can rebuild the expected content; the loop may overshoot by up
// to one word, which resize trims.
std::string Compressible(size_t size) {
  std::string text;
  const char* words[] = {"archive ", "member ", "header ", "checksum ", "expand ", "\r\n"};
  std::mt19937 rng(7);
  while (text.size() < size) text += words[rng() % 6];
  text.resize(size);
  return text;
}

// Each byte is the low 8 bits of one generator output, so the same size and seed always give the
// same bytes, which hardly shrink when coded.
std::string Random(size_t size, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  return data;
}

// Compares with the committed bytes in arc_test_data.inc, so the key, locks, dates, attributes and
// member order here must stay exactly as they are, and any change to the header layout shows up as
// a mismatch.
TEST(ArcWriterTest, WritesTheCommittedStoredArchiveByteForByte) {
  MemoryStream out;
  TArcWriter w(out, "NON", 0x1234);
  w.AddBytes(MemberDef("readme.txt", coNone, 0, 0x5A6E53CA, 0x20), "Hello, archive!\r\n");
  w.AddBytes(MemberDef("sub\\data.bin", coNone, 1, 0x279FBF7D, 0x21), std::string("\x00\x01\xff\x80\x7f", 5));
  w.AddBytes(MemberDef("empty.txt", coNone, 0, 0x5A6E53CA, 0x20), "");
  w.Finish();
  EXPECT_EQ(StringOf(arc_stored, arc_stored_size), StringOf(out.Data()));
}

// Each call must throw: a 40000-character name does not fit the int16_t NameLength that headers
// use (at most 32767), and neither coCustom nor the out-of-range method 9 is accepted.
TEST(ArcWriterTest, RefusesWhatTheFormatCannotHold) {
  MemoryStream out;
  TArcWriter w(out, "LH5");
  EXPECT_THROW(w.AddBytes(MemberDef(std::string(40000, 'n'), coNone), "x"), Exception);
  EXPECT_THROW(w.AddBytes(MemberDef("c", coCustom), "x"), Exception);
  EXPECT_THROW(w.AddBytes(MemberDef("c", static_cast<TCompressionMethod>(9)), "x"), Exception);
}

// Without the third argument AddFile takes the member's date and attributes from the file itself;
// with true the MemberDef's date (77) is kept, and afterwards the directory must hold only the
// input and the archive.
TEST(ArcWriterTest, AddFileTakesDateAndAttributesAndLeavesNoScratchFile) {
  TempDir dir;
  FileSystem& fs = NativeFileSys();
  WriteFile(dir / "in.txt", Compressible(50000));
  ASSERT_TRUE(fs.SetDosFileTime(dir / "in.txt", 0x5A6E53CA));
  ASSERT_TRUE(fs.SetAttributes(dir / "in.txt", faArchive | faReadOnly));
  {
    auto out = fs.Create(dir / "out.arc");
    TArcWriter w(*out, "LH5");
    w.AddFile(dir / "in.txt", MemberDef("stored\\in.txt", coNone));
    EXPECT_EQ(0x5A6E53CA, w.LastHeader().FileDate);
    EXPECT_NE(0u, w.LastHeader().FileAttr & faReadOnly);
    w.AddFile(dir / "in.txt", MemberDef("kept.txt", coNone, 0, 77, faArchive), true);
    EXPECT_EQ(77, w.LastHeader().FileDate);
    w.Finish();
  }
  EXPECT_EQ((std::vector<std::string>{"in.txt", "out.arc"}), SortedNames(dir.Path()));
  // Clears the read-only flag set above so the scratch directory can remove the file.
  fs.SetAttributes(dir / "in.txt", faArchive);

  TArcNameList list;
  TArcEngine engine;
  // Reading the catalogue back shows the writer's headers parse, with the input's 50000 bytes as
  // the first member's ExpandedSize.
  engine.ReadCatalogue(dir / "out.arc", list);
  ASSERT_EQ(2u, list.Count());
  EXPECT_EQ(50000, list.Object(0)->ExpandedSize);
}

// The writer starts its archive where the stream stands, leaving the 7-byte prefix intact; read
// from offset 7, the header's TotalSize is 5 = 3 + 2, the expanded sizes of both members.
TEST(ArcWriterTest, ArchiveMayStartInsideTheOutputStream) {
  MemoryStream out;
  out.WriteBuffer("prefix!", 7);
  TArcWriter w(out, "NON");
  w.AddBytes(MemberDef("a.txt", coNone), "abc");
  w.AddBytes(MemberDef("b.txt", coNone), "de");
  w.Finish();
  MemoryStream archive(out.Data().data() + 7, out.Data().size() - 7);
  std::string id;
  EXPECT_EQ(5, ReadArchiveHeader(archive, id, nullptr).TotalSize);
  EXPECT_EQ("prefix!", StringOf(out.Data()).substr(0, 7));
}

// Records the files the writer creates.
class CreateRecorder : public ForwardingFileSystem {
 public:
  // Every path passed to Create, in call order, including those the writer opens through the
  // installed file system.
  std::vector<std::string> created;
  std::unique_ptr<FileStream> Create(const std::string& p) override {
    created.push_back(p);
    return real.Create(p);
  }
};

// Coded members are staged in a scratch file named after the output plus ".$$$" unless ScratchFile
// names one; the expected list shows one scratch file per writer, even with two coded members, and
// Finish removes it.
TEST(ArcWriterTest, CodedDataWaitsInAScratchFileNotInMemory) {
  TempDir dir;
  CreateRecorder fs;
  ScopedFileSys scoped(&fs);
  {
    auto out = fs.Create(dir / "out.arc");
    TArcWriter w(*out, "LH5");
    w.AddBytes(MemberDef("one.txt", coLZH5), Compressible(40000));
    w.AddBytes(MemberDef("two.txt", coRLE), Compressible(1000));
    w.Finish();
  }
  {
    auto out = fs.Create(dir / "named.arc");
    TArcWriter w(*out, "LH5");
    w.ScratchFile = dir / "chosen.tmp";
    w.AddBytes(MemberDef("one.txt", coLZH, 0), Compressible(100));
    w.Finish();
  }
  // Uninstalls the recorder, so the checks and expansion below go to the native file system and
  // are not recorded.
  SetFileSys(nullptr);
  EXPECT_EQ((std::vector<std::string>{dir / "out.arc", dir / "out.arc.$$$", dir / "named.arc", dir / "chosen.tmp"}),
            fs.created);
  EXPECT_FALSE(NativeFileSys().FileExists(dir / "out.arc.$$$"));
  EXPECT_FALSE(NativeFileSys().FileExists(dir / "chosen.tmp"));

  TArcEngine engine;
  engine.SetTargetPath(dir.Path());
  // Expanding the first archive shows the coded data did reach the output despite never being held
  // in memory.
  engine.ExpandMembers(dir / "out.arc");
  EXPECT_TRUE(ReadFile(dir / "one.txt") == Compressible(40000));
  EXPECT_TRUE(ReadFile(dir / "two.txt") == Compressible(1000));
}

// --- coded members: these need the encoders and decoders ---

class ArcRoundTripTest : public testing::ArcFileTest {};

// For every method and lock level this checks the header checksum, the exact stored bytes and that
// expansion restores data and date.
TEST_F(ArcRoundTripTest, EveryMethodAndLockExpandsToTheOriginal) {
  const int32_t key = 0x5A17C3E1;
  // Repetitive text followed by incompressible bytes, so each coder meets both kinds of input.
  const std::string data = Compressible(70000) + Random(3000);
  for (TCompressionMethod method : {coNone, coRLE, coLZH, coLZH5}) {
    for (int32_t lock : {0, 1, 2}) {
      SCOPED_TRACE(MethodIdOf(method) + " lock " + std::to_string(lock));
      MemoryStream plain;
      {
        MemoryStream input(data.data(), data.size());
        // Coding the data directly gives the bytes the writer is expected to store for this
        // member.
        EncodeMember(method, input, static_cast<int64_t>(data.size()), plain);
      }
      MakeArchive(
          [&](TArcWriter& w) {
            w.AddBytes(MemberDef("file.bin", method, lock, 0x5A6E53CA), data);
            const TMemberHeader& h = w.LastHeader();
            // The checksum is the byte sum modulo 2^32, plus the key for any lock above 0; for
            // data "ab" that is 97 + 98 = 195, or 195 + key when locked.
            uint32_t sum = 0;
            for (unsigned char c : data) sum += c;
            EXPECT_EQ(static_cast<int32_t>(lock > 0 ? sum + static_cast<uint32_t>(key) : sum), h.Checksum);
          },
          MethodIdOf(method), key);
      // The stored bytes: the coder's output, XORed with the key for lock 2 (never for stored data).
      std::string archive = ReadFile(arcPath);
      // Member data begins after the archive header, one member header and the 8 bytes of the name
      // "file.bin".
      std::string stored = archive.substr(kArchiveHeaderSize + kMemberHeaderSize + 8);
      std::vector<uint8_t> expected = plain.Data();
      if (lock == 2 && method != coNone) {
        // Scrambling starts at position 0, the first byte of the member data.
        int position = 0;
        ScrambleBytes(expected.data(), expected.size(), key, position);
      }
      EXPECT_TRUE(stored == StringOf(expected));

      TArcEngine engine;
      engine.SetTargetPath(outDir);
      engine.Key = key;
      engine.ExpandMembers(arcPath);
      EXPECT_TRUE(ReadFile(outDir + "\\file.bin") == data);
      EXPECT_EQ(0x5A6E53CAu, NativeFileSys().GetDosFileTime(outDir + "\\file.bin"));
    }
  }
}

// The archive is written with key 0x2222; expanding with key 0 or 0x1111 must throw EInvalidKey,
// any other Exception fails the test, and no partly written file may remain.
TEST_F(ArcRoundTripTest, WrongOrMissingKeyDeletesTheTarget) {
  const std::string data = Compressible(20000);
  for (TCompressionMethod method : {coRLE, coLZH, coLZH5}) {
    for (int32_t lock : {1, 2}) {
      for (int32_t key : {0, 0x1111}) {
        SCOPED_TRACE(MethodIdOf(method) + " lock " + std::to_string(lock) + " key " + std::to_string(key));
        MakeArchive([&](TArcWriter& w) { w.AddBytes(MemberDef("file.bin", method, lock), data); }, "LH5", 0x2222);
        TArcEngine engine;
        engine.SetTargetPath(outDir);
        engine.Key = key;
        try {
          engine.ExpandMembers(arcPath);
          ADD_FAILURE() << "no exception";
        } catch (const EInvalidKey& e) {
          EXPECT_EQ("File locked -- valid key required", e.Message());
        } catch (const Exception& e) {
          ADD_FAILURE() << e.Message();
        }
        EXPECT_FALSE(Exists(outDir + "\\file.bin"));
      }
    }
  }
}

// The random noise does not shrink, so it is stored as coNone at its 30000 bytes while the text
// keeps coLZH5; TotalSize is 60000 because it sums expanded, not stored, sizes.
TEST_F(ArcRoundTripTest, StoreIfNotSmallerKeepsWhatDoesNotShrink) {
  const std::string noise = Random(30000, 9);
  const std::string text = Compressible(30000);
  MemoryStream out;
  TArcWriter w(out, "LH5");
  w.StoreIfNotSmaller = true;
  w.AddBytes(MemberDef("noise.bin", coLZH5), noise);
  EXPECT_EQ(coNone, w.LastHeader().Method);
  EXPECT_EQ(30000, w.LastHeader().CompressedSize);
  w.AddBytes(MemberDef("text.txt", coLZH5), text);
  EXPECT_EQ(coLZH5, w.LastHeader().Method);
  EXPECT_LT(w.LastHeader().CompressedSize, 30000);
  w.Finish();
  EXPECT_EQ(60000, w.TotalSize());

  // The engine expands from a path, so the in-memory archive is written to disk first.
  WriteFile(arcPath, StringOf(out.Data()));
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  engine.ExpandMembers(arcPath);
  EXPECT_TRUE(ReadFile(outDir + "\\noise.bin") == noise);
  EXPECT_TRUE(ReadFile(outDir + "\\text.txt") == text);
}

// Counts yields; ProcessMessages does nothing, so the test needs no message loop.
class CountingApplication : public Application {
 public:
  int yields = 0;
  void ProcessMessages() override {}
  void YieldTimeSlice() override { ++yields; }
};

// Random data stays near 100000 bytes when coded, so expansion reads several buffers and reports
// progress more than once, in rising order, ending at 100.
TEST_F(ArcRoundTripTest, ProgressAndYieldDuringCodedMembers) {
  const std::string data = Random(100000, 3);  // stays large when coded: several input buffers
  MakeArchive([&](TArcWriter& w) { w.AddBytes(MemberDef("big.bin", coLZH5), data); }, "LH5");
  CountingApplication app;
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  engine.App = &app;
  std::vector<int32_t> seen;
  engine.OnShowProgress = [&](int32_t& percent) { seen.push_back(percent); };
  engine.ExpandMembers(arcPath);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(100, seen.back());
  EXPECT_GE(app.yields, 2);

  // Answering -1 aborts the member; the short output fails the checksum.
  engine.OnShowProgress = [](int32_t& percent) { percent = -1; };
  EXPECT_THROW(engine.ExpandMembers(arcPath), EBadChecksum);
}

// The raw member declares ExpandedSize 0 over 5 stored bytes; expansion must decode none of them
// and make no progress report, yet skip all 5 so the next member's header is found.
TEST_F(ArcRoundTripTest, ZeroExpandedSizeReadsNothingAndTheNextMemberFollows) {
  MakeArchive(
      [](TArcWriter& w) {
        const std::string badTable = "\xFF\xFF\xFF\xFF\xFF";  // would be a bad table if it were read
        w.AddRaw(RawHeader("empty.lh5", badTable, coLZH5, 0, 0, 0), "empty.lh5", badTable);
        w.AddBytes(MemberDef("next.txt", coLZH5), "next member");
      },
      "LH5");
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  int progress = 0;
  engine.OnShowProgress = [&](int32_t&) { ++progress; };
  // The name list limits the first expansion to the empty member; the second, unlimited one must
  // then reach next.txt behind it.
  TArcNameList list{"empty.lh5"};
  engine.ExpandMembers(arcPath, &list);
  EXPECT_EQ("", ReadFile(outDir + "\\empty.lh5"));
  EXPECT_EQ(0, progress);
  engine.ExpandMembers(arcPath);
  EXPECT_EQ("next member", ReadFile(outDir + "\\next.txt"));
}

// Flipping one bit of the stored checksum leaves the coded data intact, so decoding completes and
// only the final comparison fails.
TEST_F(ArcRoundTripTest, BadChecksumOfACodedMember) {
  MakeArchive(
      [](TArcWriter& w) {
        w.AddBytes(MemberDef("file.txt", coLZH5, 0, 0x5A6E53CA, faArchive | faReadOnly), "checksum me");
      },
      "LH5");
  std::string bytes = ReadFile(arcPath);
  bytes[kArchiveHeaderSize + 17] ^= 1;  // the stored checksum
  WriteFile(arcPath, bytes);
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  try {
    engine.ExpandMembers(arcPath);
    FAIL() << "no exception";
  } catch (const EBadChecksum& e) {
    EXPECT_EQ("Bad checksum during expansion -- data may be invalid", e.Message());
  }
  // The complete but unverified file stays, with its attributes and without its date.
  std::string target = outDir + "\\file.txt";
  EXPECT_EQ("checksum me", ReadFile(target));
  EXPECT_NE(0u, NativeFileSys().GetAttributes(target) & faReadOnly);
  EXPECT_NE(0x5A6E53CAu, NativeFileSys().GetDosFileTime(target));
  // Clears read-only so the scratch directory can remove the file.
  NativeFileSys().SetAttributes(target, faArchive);
}

// A member that declares more than its coded data holds: the decoder reads
// zero bits past the stored data. Here the sum of what it then makes up is put
// in the header, so that only the end of the data can tell. The expansion
// fails it like a bad checksum (a wrong key for a locked member) instead of
// installing made-up bytes, and stops decoding soon after the data ends.
TEST_F(ArcRoundTripTest, CodedDataThatEndsBeforeTheDeclaredSizeIsDamage) {
  const std::string content = Compressible(30000);
  for (TCompressionMethod method : {coLZH, coLZH5}) {
    for (int32_t lock : {0, 1}) {
      SCOPED_TRACE(std::to_string(method) + " lock " + std::to_string(lock));
      MemoryStream in(content.data(), content.size()), packed;
      EncodeMember(method, in, static_cast<int64_t>(content.size()), packed);
      const std::string stored = StringOf(packed.Data());
      // What zero bits past the data decode to, and its sum.
      const int32_t declared = static_cast<int32_t>(content.size()) + 200000;
      // 100000 zero bytes after the stored data give the decoder the zero bits it would see past
      // the end, so the made-up output can be produced and summed.
      std::string padded = stored + std::string(100000, '\0');
      MemoryStream paddedSource(padded.data(), padded.size()), madeUp;
      RunCodec(madeUp, paddedSource, static_cast<int32_t>(padded.size()), declared, method, {});
      ASSERT_GE(madeUp.Size(), declared);
      uint32_t sum = 0;
      for (uint8_t b : madeUp.Data()) sum += b;
      const int32_t key = 7;
      MakeArchive(
          [&](TArcWriter& w) {
            // The header checksum is the sum of the made-up output, plus the key when locked, so
            // the sum alone cannot expose the damage.
            w.AddRaw(RawHeader("x.txt", stored, method, static_cast<int32_t>(sum + (lock ? key : 0)), lock, declared),
                     "x.txt", stored);
          },
          "LH5", key);
      TArcEngine engine;
      engine.SetTargetPath(outDir);
      engine.Key = key;
      try {
        engine.ExpandMembers(arcPath);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(lock ? "File locked -- valid key required" : "Bad checksum during expansion -- data may be invalid",
                  e.Message());
      }
      if (!lock) {
        // Decoding stops soon after the data ends, so far fewer than 230000 / 2 = 115000 bytes
        // reach the file.
        EXPECT_LT(NativeFileSys().FileSize(outDir + "\\x.txt"), declared / 2);
      }
      // Resets attributes and deletes x.txt so the next pass starts without it.
      NativeFileSys().SetAttributes(outDir + "\\x.txt", faArchive);
      NativeFileSys().Delete(outDir + "\\x.txt");
    }
  }
}

// The same broken table surfaces as ELZHBadDecodeTable and leaves the target when unlocked, but as
// a key error that removes the target when the member is locked.
TEST_F(ArcRoundTripTest, BadDecodeTableIsAKeyErrorOnlyForLockedMembers) {
  // One -lh5- block whose literal code is a single symbol of length 1: block size 1,
  // code-length code "no bits, always 3", one literal length read as 3 - 2 = 1.
  const std::string incomplete("\x00\x01\x00\xC0\x20", 5);
  for (int32_t lock : {0, 1}) {
    MakeArchive(
        [&](TArcWriter& w) { w.AddRaw(RawHeader("x.bin", incomplete, coLZH5, 0, lock, 10), "x.bin", incomplete); },
        "LH5", 7);
    TArcEngine engine;
    engine.SetTargetPath(outDir);
    engine.Key = 7;
    try {
      engine.ExpandMembers(arcPath);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(lock ? "File locked -- valid key required" : "Bad decode table in archive!", e.Message());
      if (lock == 0) {
        EXPECT_NE(nullptr, dynamic_cast<const ELZHBadDecodeTable*>(&e));
      }
    }
    EXPECT_EQ(lock == 0, Exists(outDir + "\\x.bin"));
  }
}

}  // namespace
}  // namespace zub
