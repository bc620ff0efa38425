// TArcEngine: expanding members to disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "archive/arc_engine.h"
#include "archive/arc_writer.h"
#include "archive/tests/arc_test_util.h"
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
using testing::StringOf;
using testing::WriteFile;

// Empty subclass of testing::ArcFileTest. It gives these tests their own suite name while they
// share the base fixture's archive and output-directory setup.
class ArcEngineTest : public testing::ArcFileTest {};

// The committed stored archive, laid out by hand:
//   header "NON", TotalSize 22, archive lock 2
//   "readme.txt"    17 bytes, attr 0x20, 2025-03-14 10:30:20
//   "sub\data.bin"  5 bytes, attr 0x21 (read-only), 1999-12-31 23:59:58, locked (Lock 1), stored
//   "empty.txt"     0 bytes, after the total has been reached: not written
TEST_F(ArcEngineTest, ExpandsTheCommittedStoredArchiveWithDatesAndAttributes) {
  // The archive bytes come from the arc_test_data.inc table rather than from TArcWriter. The
  // engine is therefore checked against a fixed byte layout that does not depend on the writer.
  WriteFile(arcPath, StringOf(arc_stored, arc_stored_size));
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  // data.bin sits under "sub", which does not exist in outDir beforehand. Without MakeDirectories
  // that member could not be created; TargetThatCannotBeCreated shows that case.
  engine.MakeDirectories = true;
  engine.ExpandMembers(arcPath);  // Key 0: the locked stored member is copied all the same

  EXPECT_EQ("Hello, archive!\r\n", ReadFile(outDir + "\\readme.txt"));
  EXPECT_EQ(std::string("\x00\x01\xff\x80\x7f", 5), ReadFile(outDir + "\\sub\\data.bin"));
  // 17 + 5 = 22 bytes have been used by the time empty.txt is reached, which equals TotalSize, so
  // the walk ends before it.
  EXPECT_FALSE(Exists(outDir + "\\empty.txt"));

  FileSystem& fs = NativeFileSys();
  // Each member's packed FileDate is expected back verbatim from GetDosFileTime on the written
  // file.
  EXPECT_EQ(0x5A6E53CAu, fs.GetDosFileTime(outDir + "\\readme.txt"));
  EXPECT_EQ(0x279FBF7Du, fs.GetDosFileTime(outDir + "\\sub\\data.bin"));
  // Only the read-only bit is compared. Attr 0x20 leaves it clear and 0x21 carries it onto the
  // output file.
  EXPECT_EQ(0u, fs.GetAttributes(outDir + "\\readme.txt") & faReadOnly);
  EXPECT_NE(0u, fs.GetAttributes(outDir + "\\sub\\data.bin") & faReadOnly);
}

// Matching ignores ASCII case. A requested name with no member, such as "missing", is dropped. On
// return the list holds full target paths spelled as stored in the archive.
TEST_F(ArcEngineTest, SelectionListMatchesCaseInsensitivelyAndReturnsTargetPaths) {
  MakeArchive([](TArcWriter& w) {
    w.AddBytes(MemberDef("One.txt"), "1");
    w.AddBytes(MemberDef("two.txt"), "22");
    w.AddBytes(MemberDef("Three.TXT"), "333");
  });
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  TArcNameList list{"THREE.txt", "one.TXT", "missing"};
  engine.ExpandMembers(arcPath, &list);
  // The result follows archive order, One before Three, although the request named THREE first. So
  // the list is rebuilt from the walk, not edited in place.
  EXPECT_EQ((std::vector<std::string>{outDir + "\\One.txt", outDir + "\\Three.TXT"}), list.Texts());
  EXPECT_EQ((std::vector<std::string>{"One.txt", "Three.TXT"}), OutFiles());

  // A selection that matches nothing comes back as an empty list rather than keeping its unmatched
  // names.
  TArcNameList none{"nothing.here"};
  engine.ExpandMembers(arcPath, &none);
  EXPECT_TRUE(none.Empty());
}

// Only A-Z and a-z fold. The non-ASCII first byte must match exactly, while the ASCII tail
// "pfel.txt" still matches "PFEL.TXT".
TEST_F(ArcEngineTest, SelectionFoldsAsciiLettersOnly) {
  MakeArchive([](TArcWriter& w) { w.AddBytes(MemberDef("\xE4pfel.txt"), "a"); });
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  TArcNameList other{"\xC4PFEL.TXT"};  // a different letter outside ASCII
  engine.ExpandMembers(arcPath, &other);
  EXPECT_TRUE(other.Empty());
  // The first byte is identical here and only the ASCII letters differ in case, so this request
  // matches and is rewritten to one target path.
  TArcNameList same{"\xE4PFEL.TXT"};
  engine.ExpandMembers(arcPath, &same);
  EXPECT_EQ(1u, same.Count());
}

TEST(ArcEngineTargetPathTest, SetterAddsOneBackslash) {
  const struct {
    const char* in;
    const char* out;
  } table[] = {{"", ""}, {"C:\\dir", "C:\\dir\\"}, {"C:\\dir\\", "C:\\dir\\"}, {"x", "x\\"}, {"\\", "\\"}};
  TArcEngine engine;
  // A fresh engine starts with an empty target path.
  EXPECT_EQ("", engine.TargetPath());
  for (const auto& c : table) {
    engine.SetTargetPath(c.in);
    EXPECT_EQ(c.out, engine.TargetPath()) << c.in;
  }
}

// A member name starting with a backslash is written at that path and not under the target path. A
// relative member in the same archive still lands under outDir.
TEST_F(ArcEngineTest, RootedNamesIgnoreTargetPath) {
  std::string rooted = dir / "rooted.txt";
  FileSystem& fs = NativeFileSys();
  // RestoreDirectory puts the process's current directory back when the test leaves, even after a
  // failed ASSERT, because the branch below may change it.
  struct RestoreDirectory {
    FileSystem& fs;
    std::string path;
    ~RestoreDirectory() { fs.ChangeDirectory(path); }
  } restore{fs, fs.CurrentDirectory()};
  if (rooted.size() > 1 && rooted[1] == ':') {
    // A rooted name without a drive means the current drive: make it the temp dir's.
    ASSERT_TRUE(fs.ChangeDirectory(dir.Path()));
    // substr(2) drops the two-character drive prefix, so a path such as "C:\\tmp\\rooted.txt"
    // becomes "\\tmp\\rooted.txt".
    rooted = rooted.substr(2);
  }
  // Both branches must leave a name that starts with a backslash, or the test would not exercise
  // rooted names at all.
  ASSERT_EQ('\\', rooted[0]);
  MakeArchive([&](TArcWriter& w) {
    w.AddBytes(MemberDef(rooted), "abs");
    w.AddBytes(MemberDef("rel.txt"), "rel");
  });
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  TArcNameList list{rooted, "rel.txt"};
  engine.ExpandMembers(arcPath, &list);
  EXPECT_EQ("abs", ReadFile(rooted));
  // The rooted name comes back unchanged, while the relative one is prefixed with outDir.
  EXPECT_EQ((std::vector<std::string>{rooted, outDir + "\\rel.txt"}), list.Texts());
}

// OnCheckFile receives each selected target path by reference. Leaving it alone keeps the target;
// setting it to empty skips the member; "*" stops the walk; any other value redirects the write
// there.
TEST_F(ArcEngineTest, OnCheckFileRedirectsSkipsAndStops) {
  MakeArchive([](TArcWriter& w) {
    w.AddBytes(MemberDef("a.txt"), "aaaa");
    w.AddBytes(MemberDef("b.txt"), "bb");
    w.AddBytes(MemberDef("c.txt"), "c");
    w.AddBytes(MemberDef("d.txt"), "d");
  });
  struct Case {
    // Answers are keyed by bare file name. "written" is the sorted listing of outDir the case
    // expects.
    std::map<std::string, std::string> answers;  // stored file name -> answer; missing: keep
    std::vector<std::string> written;            // file names in outDir
  };
  // Stopping at c.txt still leaves a.txt and b.txt on disk, so a stop does not undo earlier
  // writes. A "*" on the first member writes nothing.
  const Case cases[] = {
      // Skipped members are not counted, so the run still reaches the end.
      {{{"a.txt", ""}}, {"b.txt", "c.txt", "d.txt"}},
      {{{"a.txt", ""}, {"b.txt", ""}, {"c.txt", ""}}, {"d.txt"}},
      {{{"c.txt", "*"}}, {"a.txt", "b.txt"}},
      {{{"a.txt", "*"}}, {}},
      {{{"b.txt", "moved.txt"}}, {"a.txt", "c.txt", "d.txt", "moved.txt"}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty outDir so that OutFiles reflects only this run.
    testing::RemoveTree(outDir);
    NativeFileSys().MakeDirectory(outDir);
    TArcEngine engine;
    engine.SetTargetPath(outDir);
    std::vector<std::string> offered;
    engine.OnCheckFile = [&](std::string& path, TCProcessMode mode) {
      EXPECT_EQ(cpExpand, mode);
      offered.push_back(path);
      std::string name = path.substr(path.rfind('\\') + 1);
      auto it = c.answers.find(name);
      if (it == c.answers.end()) return;
      // Empty and "*" answers pass through unchanged. Any other answer becomes a path under
      // outDir, which is how moved.txt ends up there.
      path = it->second.empty() || it->second == "*" ? it->second : outDir + "\\" + it->second;
    };
    TArcNameList list{"a.txt", "b.txt", "c.txt", "d.txt"};
    engine.ExpandMembers(arcPath, &list);
    EXPECT_EQ(c.written, OutFiles());
    std::vector<std::string> expectedList;
    // The list holds full paths, so only the bare names are compared. Sorted, they must equal the
    // files written: skipped members are gone and the redirected one appears under its new name.
    for (const std::string& name : list.Texts()) expectedList.push_back(name.substr(name.rfind('\\') + 1));
    std::vector<std::string> sortedList = expectedList;
    std::sort(sortedList.begin(), sortedList.end());
    EXPECT_EQ(c.written, sortedList) << "the list holds exactly the files written";
    // In every case a.txt is offered first with its default target, even when its answer skips it
    // or stops the walk.
    EXPECT_EQ(outDir + "\\a.txt", offered.at(0));
  }
}

// The walk stops as soon as the running size equals TotalSize, not only when it exceeds it. 4 + 2
// = 6 is reached at b.txt, so even zero.txt, which would leave the sum at 6, is never written.
TEST_F(ArcEngineTest, TotalSizeEndsTheWalk) {
  MakeArchive([](TArcWriter& w) {
    w.AddBytes(MemberDef("a.txt"), "aaaa");
    w.AddBytes(MemberDef("b.txt"), "bb");
    w.AddBytes(MemberDef("zero.txt"), "");
    w.AddBytes(MemberDef("c.txt"), "c");
    w.SetTotalSize(6);  // reached after b.txt
  });
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  engine.ExpandMembers(arcPath);
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), OutFiles());

  // Members passed over by the selection still count toward the total.
  TArcNameList list{"b.txt", "c.txt"};
  testing::RemoveTree(outDir);
  NativeFileSys().MakeDirectory(outDir);
  // a.txt is not selected, but its 4 bytes still count. After b.txt the sum is 6, so c.txt is
  // never reached.
  engine.ExpandMembers(arcPath, &list);
  EXPECT_EQ((std::vector<std::string>{"b.txt"}), OutFiles());
}

TEST_F(ArcEngineTest, ShortArchiveExpandsNothing) {
  // A 5-byte file is shorter than an archive header. It reads as an empty archive: no exception,
  // no files, and the list cleared because nothing matched.
  WriteFile(arcPath, std::string("KRDA\x1a", 5));
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  TArcNameList list{"x"};
  engine.ExpandMembers(arcPath, &list);
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(OutFiles().empty());
}

// Each case fails before any member is written. The caller's list keeps its original names instead
// of being turned into target paths.
TEST_F(ArcEngineTest, HeaderErrorsWriteNothingAndKeepTheList) {
  const struct {
    std::string patch;  // bytes 0..12 of the archive header
    std::string message;
  } cases[] = {
      {std::string("KRDA\x00NON\x05\x00\x00\x00\x01", 13), "Can't recognize compressed file header"},
      {std::string("KRDA\x1aNON\x05\x00\x00\x00\x02", 13), "Archive type must be caMulti"},
      {std::string("KRDA\x1aXYZ\x05\x00\x00\x00\x01", 13), "Unrecognized compression method: \"XYZ\" in header"},
  };
  for (const auto& c : cases) {
    // The archive is rebuilt for each case because the previous iteration patched it in place.
    MakeArchive([](TArcWriter& w) { w.AddBytes(MemberDef("a.txt"), "aaaaa"); });
    std::string bytes = ReadFile(arcPath);
    // Only the first 13 bytes change. TotalSize stays 5 and the member record is untouched, so the
    // header check alone decides each case.
    bytes.replace(0, 13, c.patch);
    WriteFile(arcPath, bytes);
    TArcEngine engine;
    engine.SetTargetPath(outDir);
    TArcNameList list{"a.txt"};
    try {
      engine.ExpandMembers(arcPath, &list);
      ADD_FAILURE() << "no exception: " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(c.message, e.Message());
    }
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), list.Texts());
    EXPECT_TRUE(OutFiles().empty());
  }
  // OnRecognize lets an unknown archive identifier through; members keep their own method.
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  // The archive left by the last case still carries the id "XYZ". Once the handler accepts it,
  // a.txt expands with its own method and reads back unchanged.
  engine.OnRecognize = [](const std::string& id, bool& ok) { ok = id == "XYZ"; };
  engine.ExpandMembers(arcPath);
  EXPECT_EQ("aaaaa", ReadFile(outDir + "\\a.txt"));
}

TEST_F(ArcEngineTest, MissingArchiveRaisesTheOpenError) {
  TArcEngine engine;
  try {
    // No target path is set. The open failure surfaces as EFOpenError whose message names the
    // archive path.
    engine.ExpandMembers(dir / "missing.arc");
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ("Cannot open file " + (dir / "missing.arc"), e.Message());
  }
}

// A coCustom member is handed to OnExpand with its stored and expanded sizes and the archive id.
// The handler writes the output and reports the checksum, and the next ordinary member still
// expands.
TEST_F(ArcEngineTest, CustomMembersGoToOnExpand) {
  MakeArchive(
      [](TArcWriter& w) {
        // The header checksum is 3 * 'z' = 366, while "xyz" sums to 120 + 121 + 122 = 363. The
        // expansion passes only because the handler reports 366 back.
        w.AddRaw(RawHeader("c.txt", "XYZ", coCustom, 3 * 'z'), "c.txt", "XYZ");
        w.AddBytes(MemberDef("after.txt"), "after");
      },
      "CUS");
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  int calls = 0;
  engine.OnExpand = [&](Stream& dest, Stream& source, int32_t sourceSize, int32_t destSize,
                        const std::string& id, int32_t& checksum) {
    ++calls;
    EXPECT_EQ(3, sourceSize);
    EXPECT_EQ(3, destSize);
    EXPECT_EQ("CUS", id);
    // The checksum arrives as 0 for the handler to fill in.
    EXPECT_EQ(0, checksum);
    std::string data(3, '\0');
    source.ReadBuffer(&data[0], 3);
    // Adding 32 turns the stored "XYZ" into "xyz". The file contents therefore prove the handler's
    // bytes were written, not the raw data.
    for (char& ch : data) ch = static_cast<char>(ch + 32);
    dest.WriteBuffer(data.data(), 3);
    checksum = 3 * 'z';  // not the sum: whatever the handler says is compared
  };
  engine.ExpandMembers(arcPath);
  EXPECT_EQ(1, calls);
  EXPECT_EQ("xyz", ReadFile(outDir + "\\c.txt"));
  EXPECT_EQ("after", ReadFile(outDir + "\\after.txt"));
}

// Key and checksum rules, decoded through OnExpand so that no codec is involved.
TEST_F(ArcEngineTest, ChecksumAndKeyRules) {
  // 'o' + 'k' = 111 + 107 = 218, the byte sum of "ok" that every handler below reports.
  const int32_t sum = 'o' + 'k';
  // A lock of 0 or below is unlocked, and the stored value must equal the handler's sum whatever
  // Key is. With lock 1 or more, Key 0 fails as locked. Otherwise the stored value may be the sum
  // plus Key or the sum alone, and anything else fails as locked, not as a bad checksum. For
  // example, key -1 accepts 218 + (-1) = 217.
  const struct {
    const char* what;
    int32_t stored, lock, key;
    const char* error;  // nullptr: expands
  } cases[] = {
      {"matching sum", sum, 0, 0, nullptr},
      {"bad sum", sum + 1, 0, 0, "Bad checksum during expansion -- data may be invalid"},
      {"bad sum, key set but member unlocked", sum + 9, 0, 9, "Bad checksum during expansion -- data may be invalid"},
      {"locked, sum plus key", sum + 9, 1, 9, nullptr},
      {"locked, sum alone", sum, 1, 9, nullptr},
      {"locked, wrong key", sum + 9, 1, 8, "File locked -- valid key required"},
      {"locked, no key", sum, 1, 0, "File locked -- valid key required"},
      {"locked above 2", sum + 9, 7, 9, nullptr},
      {"sum plus key wraps around", sum - 1, 2, -1, nullptr},
      {"negative lock is unlocked", sum, -1, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeArchive([&](TArcWriter& w) {
      TMemberHeader h = RawHeader("m.txt", "ok", coCustom, c.stored, c.lock);
      // A read-only attribute and a fixed date are set so the failure branches can tell which of
      // them reached the file.
      h.FileAttr = faArchive | faReadOnly;
      h.FileDate = 0x5A6E53CA;
      w.AddRaw(h, "m.txt", "ok");
    });
    std::string target = outDir + "\\m.txt";
    // A previous case may have left a read-only m.txt. The attribute is cleared first so the
    // delete can go through.
    if (Exists(target)) {
      NativeFileSys().SetAttributes(target, faArchive);
      NativeFileSys().Delete(target);
    }
    TArcEngine engine;
    engine.SetTargetPath(outDir);
    engine.Key = c.key;
    bool called = false;
    engine.OnExpand = [&](Stream& dest, Stream& source, int32_t, int32_t, const std::string&, int32_t& checksum) {
      called = true;
      dest.CopyFrom(source, 2);
      // The handler always reports 218, so only the header's stored value, its lock and Key vary
      // across cases.
      checksum = sum;
    };
    TArcNameList list{"m.txt"};
    if (!c.error) {
      engine.ExpandMembers(arcPath, &list);
      EXPECT_EQ("ok", ReadFile(target));
      EXPECT_EQ((std::vector<std::string>{target}), list.Texts());
      continue;
    }
    try {
      engine.ExpandMembers(arcPath, &list);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(c.error, e.Message());
    }
    EXPECT_EQ((std::vector<std::string>{"m.txt"}), list.Texts());
    // Both failures arrive as Exception. The message text decides which on-disk state to expect.
    if (std::string(c.error).find("locked") != std::string::npos) {
      EXPECT_FALSE(Exists(target)) << "a key failure deletes the target";
    } else {
      // A bad checksum leaves the file with its attributes, without its date.
      EXPECT_TRUE(called);
      EXPECT_EQ("ok", ReadFile(target));
      EXPECT_NE(0u, NativeFileSys().GetAttributes(target) & faReadOnly);
      EXPECT_NE(0x5A6E53CAu, NativeFileSys().GetDosFileTime(target));
    }
  }
}

// A locked coLZH5 member with Key 0 throws EInvalidKey. first.txt stays written, the refused
// target is not left behind, and the list keeps its original names.
TEST_F(ArcEngineTest, LockedCodedMemberWithoutKeyIsRefusedBeforeReading) {
  MakeArchive([](TArcWriter& w) {
    w.AddBytes(MemberDef("first.txt"), "first");
    w.AddRaw(RawHeader("locked.bin", "\x01\x02\x03\x04", coLZH5, 0, 1, 100), "locked.bin", "\x01\x02\x03\x04");
  });
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  int progress = 0;
  engine.OnShowProgress = [&](int32_t&) { ++progress; };
  TArcNameList list{"first.txt", "locked.bin"};
  try {
    engine.ExpandMembers(arcPath, &list);
    FAIL() << "no exception";
  } catch (const EInvalidKey& e) {
    EXPECT_EQ("File locked -- valid key required", e.Message());
  }
  // No progress callback fires in this run, neither for the stored first.txt nor for the refused
  // member.
  EXPECT_EQ(0, progress);
  EXPECT_EQ((std::vector<std::string>{"first.txt"}), OutFiles()) << "earlier files stay, the locked one is deleted";
  EXPECT_EQ((std::vector<std::string>{"first.txt", "locked.bin"}), list.Texts());
}

// The member has lock 2, no Key, and a stored checksum of 12345 that cannot match "stored". It
// still expands, because locks and checksums are not applied to stored data here.
TEST_F(ArcEngineTest, LockedStoredMemberIsCopiedWithoutChecksumTest) {
  MakeArchive([](TArcWriter& w) {
    w.AddRaw(RawHeader("s.txt", "stored", coNone, 12345, 2), "s.txt", "stored");
  });
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  engine.ExpandMembers(arcPath);
  EXPECT_EQ("stored", ReadFile(outDir + "\\s.txt")) << "stored data is never scrambled";
}

TEST_F(ArcEngineTest, UndecodableMembersArePassedOverWhole) {
  // Each unreadable member's data looks like a member header, to catch a walk that reads it as one.
  std::string fake;
  {
    MemoryStream m;
    TArcWriter w(m, "NON");
    w.AddBytes(MemberDef("evil.txt"), "evil");
    // The writer's output minus its archive header is one complete member record for evil.txt. It
    // is used below as member data.
    fake = std::string(m.Data().begin() + kArchiveHeaderSize, m.Data().end());
  }
  MakeArchive([&](TArcWriter& w) {
    // Method 9 is not in the method table. Like a coCustom member without OnExpand, the member is
    // passed over by its CompressedSize. If the walk parsed the fake record, evil.txt would show
    // up in the list and in outDir.
    w.AddRaw(RawHeader("unknown.bin", fake, 9, 0), "unknown.bin", fake);
    w.AddRaw(RawHeader("custom.bin", fake, coCustom, 0), "custom.bin", fake);
    w.AddBytes(MemberDef("good.txt"), "good");
  });
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  TArcNameList list{"unknown.bin", "custom.bin", "good.txt", "evil.txt"};
  engine.ExpandMembers(arcPath, &list);
  EXPECT_EQ((std::vector<std::string>{"good.txt"}), OutFiles());
  // unknown.bin, custom.bin and evil.txt are dropped from the list, just like names that match
  // nothing.
  EXPECT_EQ((std::vector<std::string>{outDir + "\\good.txt"}), list.Texts());
}

TEST_F(ArcEngineTest, HostileNamesAreRefusedBeforeAnythingHappens) {
  for (const std::string name : {"..\\escaped.txt", "sub\\..\\..\\escaped.txt", "C:escaped.txt",
                                 "sub/../../escaped.txt", "\\..\\escaped.txt"}) {
    SCOPED_TRACE(name);
    MakeArchive([&](TArcWriter& w) {
      w.AddBytes(MemberDef("before.txt"), "b");
      w.AddBytes(MemberDef(name), "bad");
      w.AddBytes(MemberDef("after.txt"), "a");
    });
    TArcEngine engine;
    engine.SetTargetPath(outDir);
    engine.MakeDirectories = true;
    std::vector<std::string> offered;
    engine.OnCheckFile = [&](std::string& path, TCProcessMode) { offered.push_back(path); };
    try {
      engine.ExpandMembers(arcPath);
      ADD_FAILURE() << "no exception";
    } catch (const EUnsafeMemberName& e) {
      EXPECT_NE(std::string::npos, e.Message().find(name)) << e.Message();
    }
    // Only before.txt reached OnCheckFile. The refused member was stopped before its own offer,
    // and the walk ended, so after.txt was never offered.
    EXPECT_EQ(1u, offered.size());
    // Nothing is created outside outDir under the name the member tried to reach.
    EXPECT_FALSE(Exists(dir / "escaped.txt"));
    EXPECT_FALSE(Exists(outDir + "\\after.txt"));
  }
}

// A negative size in a member header throws EInvalidHeader during expansion. ReadCatalogue instead
// stops quietly after the members before it.
TEST_F(ArcEngineTest, NegativeSizesAreDamage) {
  for (bool expandedNegative : {false, true}) {
    MakeArchive([&](TArcWriter& w) {
      w.AddBytes(MemberDef("ok.txt"), "ok");
      TMemberHeader h = RawHeader("bad.bin", "", coNone, 0);
      (expandedNegative ? h.ExpandedSize : h.CompressedSize) = -25 - 7 - 2;  // would land on ok.txt's header
      w.AddRaw(h, "bad.bin", "");
      // A TotalSize of 1000 is far above the data, so the total cannot end the walk before bad.bin
      // is read.
      w.SetTotalSize(1000);
    });
    TArcEngine engine;
    engine.SetTargetPath(outDir);
    TArcNameList list{"bad.bin"};  // damage is reported even for a member not selected
    EXPECT_THROW(engine.ExpandMembers(arcPath, &list), EInvalidHeader);
    EXPECT_EQ((std::vector<std::string>{"bad.bin"}), list.Texts());

    // The catalogue walk treats the same damage as the end of the archive and keeps ok.txt.
    TArcNameList catalogue;
    engine.ReadCatalogue(arcPath, catalogue);
    EXPECT_EQ((std::vector<std::string>{"ok.txt"}), catalogue.Texts());
  }
}

// Without MakeDirectories, a member in a nonexistent subdirectory cannot be created. By default it
// is dropped from the list and later members still expand. With ExceptionOnFileError the failure
// throws EFCreateError naming the target, and the list keeps its original names.
TEST_F(ArcEngineTest, TargetThatCannotBeCreated) {
  MakeArchive([](TArcWriter& w) {
    w.AddBytes(MemberDef("nodir\\a.txt"), "a");
    w.AddBytes(MemberDef("b.txt"), "b");
  });
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  TArcNameList list{"nodir\\a.txt", "b.txt"};
  engine.ExpandMembers(arcPath, &list);  // skipped quietly
  EXPECT_EQ((std::vector<std::string>{outDir + "\\b.txt"}), list.Texts());

  engine.ExceptionOnFileError = true;
  TArcNameList again{"nodir\\a.txt"};
  try {
    engine.ExpandMembers(arcPath, &again);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ("Cannot create file " + outDir + "\\nodir\\a.txt", e.Message());
  }
  EXPECT_EQ((std::vector<std::string>{"nodir\\a.txt"}), again.Texts());
}

TEST_F(ArcEngineTest, MakeDirectoriesCreatesNestedPaths) {
  MakeArchive([](TArcWriter& w) { w.AddBytes(MemberDef("a\\b\\c\\deep.txt"), "deep"); });
  TArcEngine engine;
  // Neither "new\\root" nor the member's "a\\b\\c" exists beforehand. MakeDirectories must build
  // the whole chain.
  engine.SetTargetPath(outDir + "\\new\\root");
  engine.MakeDirectories = true;
  engine.ExpandMembers(arcPath);
  EXPECT_EQ("deep", ReadFile(outDir + "\\new\\root\\a\\b\\c\\deep.txt"));
}

// The using-declarations make these TArcEngine helpers public, so the tests can call them
// directly.
class ForceDirectoryProbe : public TArcEngine {
 public:
  using TArcEngine::ForceDirectoryPath;
  using TArcEngine::FreeSpaceFor;
  using TArcEngine::IsDirectory;
};

// ForceDirectoryPath throws EInOutError when a path component is an existing file. It does nothing
// for "" or a drive root, and it tolerates a doubled trailing backslash.
TEST_F(ArcEngineTest, ForceDirectoryPathReportsFailureAsIoError) {
  WriteFile(dir / "file", "x");
  ForceDirectoryProbe engine;
  EXPECT_THROW(engine.ForceDirectoryPath(dir / "file\\sub\\"), EInOutError);
  EXPECT_NO_THROW(engine.ForceDirectoryPath(""));
  EXPECT_NO_THROW(engine.ForceDirectoryPath("C:\\"));
  engine.ForceDirectoryPath(dir / "x\\y\\\\");
  EXPECT_TRUE(engine.IsDirectory(dir / "x\\y"));
  EXPECT_FALSE(engine.IsDirectory(dir / "file"));
}

// FreeSpace returns whatever "free" holds and records each path it is asked about.
class LowSpaceFileSystem : public ForwardingFileSystem {
 public:
  int64_t free = 0;
  std::vector<std::string> asked;
  int64_t FreeSpace(const std::string& p) override {
    asked.push_back(p);
    return free;
  }
};

TEST_F(ArcEngineTest, CheckSpaceBeforeExpand) {
  MakeArchive([](TArcWriter& w) {
    w.AddBytes(MemberDef("small.txt"), "12");
    w.AddBytes(MemberDef("big.txt"), std::string(100, 'b'));
  });
  LowSpaceFileSystem fs;
  ScopedFileSys scoped(&fs);
  // Fifty bytes free: enough for small.txt (2 bytes) but not for big.txt (100 bytes).
  fs.free = 50;
  TArcEngine engine;
  engine.SetTargetPath(outDir);

  engine.ExpandMembers(arcPath);  // off: free space is never asked
  EXPECT_TRUE(fs.asked.empty());
  // The files from the unchecked run are removed so the checked run finds no old files to count as
  // free space.
  NativeFileSys().Delete(outDir + "\\small.txt");
  NativeFileSys().Delete(outDir + "\\big.txt");

  engine.CheckSpaceBeforeExpand = true;
  try {
    engine.ExpandMembers(arcPath);
    FAIL() << "no exception";
  } catch (const EInsufficientDiskSpace& e) {
    // The message names the target that did not fit. small.txt, checked first, passed.
    EXPECT_EQ("Not enough disk space to expand " + outDir + "\\big.txt", e.Message());
  }

  // The old file of 60 bytes will be overwritten, so its size counts as free.
  WriteFile(outDir + "\\big.txt", std::string(60, 'o'));
  // 40 bytes free plus the 60 of the old big.txt make 100, exactly the member's size, which is
  // accepted.
  fs.free = 40;
  engine.ExpandMembers(arcPath);
  EXPECT_EQ(std::string(100, 'b'), ReadFile(outDir + "\\big.txt"));

  // Unknown or huge amounts do not stop the run.
  for (int64_t amount : {int64_t(-1), int64_t(1) << 40}) {
    // A negative amount and one beyond 32 bits both let the run through.
    fs.free = amount;
    EXPECT_NO_THROW(engine.ExpandMembers(arcPath));
  }
}

// FreeSpaceFor returns 2147483647 while the check is off. Otherwise it adds the size of an
// existing file at the target to the free space and clamps the sum at 2147483647: 2147483640 + 10
// is clamped, 5 + 10 = 15, and a new file gets just 5.
TEST_F(ArcEngineTest, FreeSpaceForClampsToMaxInt) {
  LowSpaceFileSystem fs;
  ScopedFileSys scoped(&fs);
  WriteFile(outDir + "\\old", std::string(10, 'o'));
  ForceDirectoryProbe engine;
  EXPECT_EQ(2147483647, engine.FreeSpaceFor(outDir + "\\old"));  // the check is off
  engine.CheckSpaceBeforeExpand = true;
  fs.free = 2147483640;
  EXPECT_EQ(2147483647, engine.FreeSpaceFor(outDir + "\\old"));
  fs.free = 5;
  EXPECT_EQ(15, engine.FreeSpaceFor(outDir + "\\old"));
  EXPECT_EQ(5, engine.FreeSpaceFor(outDir + "\\new"));
}

// A failure while writing output throws EWriteError with the stream's message. It is not skipped
// quietly the way a creation failure is when ExceptionOnFileError is off.
TEST_F(ArcEngineTest, WriteErrorPropagates) {
  MakeArchive([](TArcWriter& w) { w.AddBytes(MemberDef("big.txt"), std::string(100000, 'b')); });
  // Every created file fails after a few bytes, like a full disk.
  testing::FailingWritesFileSystem fs("", 10, testing::kOtherWriteErrorCode);
  ScopedFileSys scoped(&fs);
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  try {
    engine.ExpandMembers(arcPath);
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ("Stream write error", e.Message());
  }
}

TEST_F(ArcEngineTest, StoredMemberCutShortRaisesReadError) {
  MakeArchive([](TArcWriter& w) { w.AddBytes(MemberDef("cut.txt"), std::string(1000, 'c')); });
  std::string bytes = ReadFile(arcPath);
  // Cutting the last 10 bytes leaves a stored member shorter than its header claims. The copy then
  // throws EReadError.
  WriteFile(arcPath, bytes.substr(0, bytes.size() - 10));
  TArcEngine engine;
  engine.SetTargetPath(outDir);
  try {
    engine.ExpandMembers(arcPath);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ("Stream read error", e.Message());
  }
}

}  // namespace
}  // namespace zub
