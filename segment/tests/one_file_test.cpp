/*
 * Tests the one-file program format: a setup program followed by stored files (a script and
 * segment files) and a trailer that lists them. InspectProgram is checked on images built by
 * OneFileBytes. The tests cover the directory it recovers, how it tells plain programs from
 * one-file ones, and that it refuses each kind of damage with a message naming the reason. The
 * writer is checked to refuse what the reader would. OneFileView, opened over a real temporary
 * file, is checked as a read-only file system that shows the stored files under a directory named
 * after the program. Other paths go to the file system it wraps, and ScopedFileSys installs the
 * view as the global one for a scope.
 */
#include "segment/one_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/file_system.h"
#include "segment/one_file_view.h"
#include "segment/seg_records.h"
#include "testing/one_file_programs.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

using testing::OneFileBytes;
using testing::ProgramImage;
using testing::ReadFile;
using testing::StoredBytes;
using testing::TempDir;
using testing::TrailerOf;
using testing::WithTrailer;
using testing::WriteFile;

// A segment file of number n with some payload.
std::string Segment(uint16_t n, size_t payload) {
  TSegIdHeader h;
  h.SegNumber = n;
  std::string s(TSegIdHeader::Size, '\0');
  h.Pack(reinterpret_cast<uint8_t*>(&s[0]));
  // The payload letters depend on n, so segments of different numbers differ byte for byte: n=1
  // gives "abcd...", n=2 gives "aceg...".
  for (size_t i = 0; i < payload; ++i) s += static_cast<char>('a' + (i * n) % 26);
  return s;
}

// disk.001 is 3008 bytes and disk.002 is 108. Cutting 900 bytes from the end, trailer included,
// therefore lands inside disk.001.
StoredBytes ThreeStored() {
  return {{"install.cfg", "[Setup - Main]\r\nInstall Dir=Demo\r\n"}, {"disk.001", Segment(1, 3000)},
          {"disk.002", Segment(2, 100)}};
}

// Wraps the bytes in a MemoryStream; d is filled only when given.
ProgramKind Inspect(const std::string& bytes, OneFileDirectory* d = nullptr) {
  MemoryStream s(bytes.data(), bytes.size());
  return InspectProgram(s, d);
}

TEST(OneFileProgram, WrittenProgramListsItsFilesWhereTheyLie) {
  const std::string program = ProgramImage();
  const StoredBytes stored = ThreeStored();
  const std::string bytes = OneFileBytes(program, stored);

  OneFileDirectory d;
  ASSERT_EQ(Inspect(bytes, &d), ProgramKind::OneFile);
  // The stored data begins right after the program image.
  EXPECT_EQ(d.ProgramEnd, static_cast<int64_t>(program.size()));
  EXPECT_EQ(d.SegmentCount, 2);
  ASSERT_EQ(d.Files.size(), stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(d.Files[i].Name, stored[i].first);
    // Each entry's offset and size select exactly the bytes stored under that name.
    EXPECT_EQ(bytes.substr(static_cast<size_t>(d.Files[i].Offset), static_cast<size_t>(d.Files[i].Size)),
              stored[i].second);
  }
  // Nothing but the program, the files and a trailer of well under 1 KB a file.
  size_t content = program.size();
  for (const auto& f : stored) content += f.second.size();
  EXPECT_EQ(static_cast<size_t>(d.FileSize), bytes.size());
  // The file is the program, the stored bytes and the trailer, with nothing else between or after.
  EXPECT_EQ(bytes.size(), content + static_cast<size_t>(d.TrailerSize));
  EXPECT_LT(d.TrailerSize, 64 * static_cast<int64_t>(stored.size()));
  // The file ends with the 8-byte marker "ZUB1FILE".
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "ZUB1FILE");
}

TEST(OneFileProgram, KindOfFile) {
  struct Case {
    const char* what;
    std::string bytes;
    ProgramKind kind;
  };
  // Symbols after a program's sections must not be taken for stored data, and a segment file or a
  // bare MZ header is not a program at all.
  const std::vector<Case> cases = {
      {"a program and nothing after it", ProgramImage(), ProgramKind::PlainProgram},
      {"a program with COFF symbols after its sections", ProgramImage(1024, 3), ProgramKind::PlainProgram},
      {"a one-file program whose setup program has symbols", OneFileBytes(ProgramImage(1024, 3), ThreeStored()),
       ProgramKind::OneFile},
      {"a segment file", Segment(1, 100), ProgramKind::NotAProgram},
      {"a DOS program without a Windows header", "MZ" + std::string(200, '\0'), ProgramKind::NotAProgram},
      {"nothing", "", ProgramKind::NotAProgram},
  };
  for (const Case& c : cases) EXPECT_EQ(Inspect(c.bytes), c.kind) << c.what;
}

// What a damaged program says, with the program and what was done to it.
struct Damage {
  const char* what;
  // make takes the good image and its recovered directory and returns the damaged bytes.
  std::function<std::string(const std::string& good, const OneFileDirectory& d)> make;
  const char* message;  // a part of the refusal
};

// Returns a copy, so each case edits its own list.
std::vector<StoredFile> Files(const OneFileDirectory& d) { return d.Files; }

TEST(OneFileProgram, DamageIsRefusedWithTheReason) {
  const std::string good = OneFileBytes(ProgramImage(), ThreeStored());
  OneFileDirectory d;
  ASSERT_EQ(Inspect(good, &d), ProgramKind::OneFile);
  // Replaces the good trailer, whose size is taken from the directory, with one listing the edited
  // files.
  auto retrailer = [](const std::string& g, const OneFileDirectory& dir, std::vector<StoredFile> files) {
    return WithTrailer(g, dir.TrailerSize, files);
  };
  const std::vector<Damage> table = {
      {"cut short in a segment", [](const std::string& g, const OneFileDirectory&) { return g.substr(0, g.size() - 900); },
       "ends without the trailer"},
      {"cut short in the trailer", [](const std::string& g, const OneFileDirectory&) { return g.substr(0, g.size() - 3); },
       "ends without the trailer"},
      {"bytes added at the end", [](const std::string& g, const OneFileDirectory&) { return g + "junk"; },
       "ends without the trailer"},
      {"cut inside the setup program", [](const std::string& g, const OneFileDirectory&) { return g.substr(0, 1000); },
       "setup program at its start is cut short"},
      {"a file that runs past the trailer",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // disk.002 is stored last, so growing it by 10 runs it into the trailer.
         f[2].Size += 10;
         return retrailer(g, dir, f);
       },
       "points outside the file"},
      {"a file inside the setup program",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // Offset 100 lies inside the setup program.
         f[0].Offset = 100;
         return retrailer(g, dir, f);
       },
       "points outside the file"},
      {"an offset far beyond the file",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // An offset this close to INT64_MAX makes offset plus size overflow.
         f[1].Offset = INT64_MAX - 5;
         return retrailer(g, dir, f);
       },
       "points outside the file"},
      {"a file in the headers of a program whose headers claim no size",
       [&](const std::string& g, const OneFileDirectory& dir) {
         std::string b = g;
         uint8_t* p = reinterpret_cast<uint8_t*>(&b[0]);
         // The PE header offset sits at 0x3C. Past the 4-byte signature and the 20-byte file
         // header, at +24, begins the optional header.
         const uint32_t peAt = GetLE32(p + 0x3C);
         const uint16_t sections = GetLE16(p + peAt + 6);
         const uint16_t optionalSize = GetLE16(p + peAt + 20);
         PutLE32(p + peAt + 24 + 60, 0);  // SizeOfHeaders
         // Each section header is 40 bytes; offset 16 in it is its raw data size, zeroed so no
         // section claims bytes either.
         for (uint16_t i = 0; i < sections; ++i) PutLE32(p + peAt + 24 + optionalSize + i * 40 + 16, 0);
         auto f = Files(dir);
         // Placed in the headers, which now claim no size, the file must still be refused.
         f[0].Offset = peAt + 24;
         return retrailer(b, dir, f);
       },
       "points outside the file"},
      {"a size that wraps around",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         f[1].Size = -1;
         return retrailer(g, dir, f);
       },
       "points outside the file"},
      {"a table larger than the file",
       [](const std::string& g, const OneFileDirectory&) {
         std::string b = g;
         PutLE32(reinterpret_cast<uint8_t*>(&b[b.size() - 24]), 0x7FFFFFF0);
         return b;
       },
       "points outside the file"},
      {"sizes that overlap",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // disk.001 grows by one byte and so reaches the first byte of disk.002.
         f[1].Size += 1;
         return retrailer(g, dir, f);
       },
       "overlap"},
      {"two names for the same bytes",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // extra.txt lies wholly inside disk.001.
         f.push_back({"extra.txt", f[1].Offset + 8, 16});
         return retrailer(g, dir, f);
       },
       "overlap"},
      {"a stored name with a path in it",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         f[0].Name = "..\\install.cfg";
         return retrailer(g, dir, f);
       },
       "with a path in it"},
      {"a stored name with a drive",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // "C:" alone is a drive-relative path and counts as a path.
         f[0].Name = "C:install.cfg";
         return retrailer(g, dir, f);
       },
       "with a path in it"},
      {"a stored name Windows would shorten",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // Windows drops a trailing blank, which would make this name disk.001.
         f[0].Name = "disk.001 ";
         return retrailer(g, dir, f);
       },
       "ending in a dot or blank"},
      {"a file stored twice",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // Names compare regardless of case, and the refusal quotes the name as stored.
         f[2].Name = "DISK.001";
         return retrailer(g, dir, f);
       },
       "DISK.001 twice"},
      {"a second setup program",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // install.exe is the name under which the view shows the program itself, so no stored
         // file may take it.
         f[0].Name = "Install.exe";
         return retrailer(g, dir, f);
       },
       "the setup program itself"},
      {"no script",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         f.erase(f.begin());
         return retrailer(g, dir, f);
       },
       "stores no install.cfg"},
      {"no first segment",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // Segments must start at disk.001 and run on without gaps.
         f[1].Name = "disk.003";
         return retrailer(g, dir, f);
       },
       "stores no disk.001"},
      {"a gap in the segments",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         f[2].Name = "disk.003";
         return retrailer(g, dir, f);
       },
       "stores disk.003 but not disk.002"},
      {"segments under each other's names",
       [&](const std::string& g, const OneFileDirectory& dir) {
         auto f = Files(dir);
         // Each stored segment's identification record must carry the number in its name.
         std::swap(f[1].Name, f[2].Name);
         return retrailer(g, dir, f);
       },
       "is not segment"},
      {"a changed byte in the trailer",
       [](const std::string& g, const OneFileDirectory& dir) {
         std::string b = g;
         // Flips one bit in the third byte of the trailer.
         b[b.size() - static_cast<size_t>(dir.TrailerSize) + 2] ^= 0x40;
         return b;
       },
       "checksum does not match"},
      {"an unknown format version",
       [](const std::string& g, const OneFileDirectory&) {
         std::string b = g;
         // Writes 7 into the trailer's format version field; the refusal quotes the number.
         PutLE32(reinterpret_cast<uint8_t*>(&b[b.size() - 12]), 7);
         return b;
       },
       "format version 7"},
      {"no stored file at all",
       [&](const std::string& g, const OneFileDirectory& dir) { return retrailer(g, dir, {}); },
       "counts 0 stored files"},
  };
  // Each case must throw EOneFileError, whose message contains the expected part. Any other
  // exception type escapes and fails the test.
  for (const Damage& c : table) {
    const std::string bytes = c.make(good, d);
    try {
      Inspect(bytes);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const EOneFileError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what << ": " << e.Message();
    }
  }
}

TEST(OneFileProgram, WriterRefusesWhatTheReaderWould) {
  const StoredBytes stored = ThreeStored();
  EXPECT_THROW(OneFileBytes("not a program at all", stored), EOneFileError);
  // A one-file program cannot serve as the setup program of another.
  EXPECT_THROW(OneFileBytes(OneFileBytes(ProgramImage(), stored), stored), EOneFileError);
  EXPECT_THROW(OneFileBytes(ProgramImage(), {{"sub\\install.cfg", "x"}}), EOneFileError);
}

class OneFileViewTest : public ::testing::Test {
 protected:
  // A different disk.002 is written beside setup.exe so later tests can tell stored files from
  // outside ones.
  void SetUp() override {
    program = ProgramImage();
    stored = ThreeStored();
    path = dir / "setup.exe";
    bytes = OneFileBytes(program, stored);
    WriteFile(path, bytes);
    WriteFile(dir / "disk.002", "a file beside the program, not in it");
    OneFileProgram opened = OpenOneFileProgram(NativeFileSys(), path);
    ASSERT_EQ(opened.Kind, ProgramKind::OneFile);
    view = std::move(opened.View);
  }

  std::string Read(const std::string& p) {
    std::unique_ptr<FileStream> s = view->OpenRead(p, ShareMode::Exclusive);
    std::string data(static_cast<size_t>(s->Size()), '\0');
    // Reads the whole file, then checks that one more read yields nothing.
    EXPECT_EQ(ReadFully(*s, &data[0], static_cast<int32_t>(data.size())), static_cast<int32_t>(data.size()));
    char more;
    EXPECT_EQ(s->Read(&more, 1), 0) << p << " reads on past its end";
    return data;
  }

  TempDir dir;
  std::string program, bytes, path;
  StoredBytes stored;
  std::unique_ptr<OneFileView> view;
};

TEST_F(OneFileViewTest, StoredFilesReadAsFilesOfADirectoryNamedAfterTheProgram) {
  // The directory is the program's path followed by a backslash.
  EXPECT_EQ(view->Dir(), path + "\\");
  for (const auto& f : stored) {
    EXPECT_EQ(Read(view->Dir() + f.first), f.second) << f.first;
    EXPECT_EQ(view->FileSize(view->Dir() + f.first), static_cast<int64_t>(f.second.size()));
    EXPECT_TRUE(view->FileExists(view->Dir() + f.first));
  }
  // Letter case aside, as Windows names files.
  EXPECT_EQ(Read(view->Dir() + "DISK.002"), stored[2].second);
  // The setup program without what it carries.
  EXPECT_EQ(Read(view->Dir() + "install.exe"), program);
  EXPECT_TRUE(view->DirectoryExists(view->Dir()));
  EXPECT_FALSE(view->FileExists(view->Dir() + "disk.003"));
  // A missing file reports size -1 rather than raising.
  EXPECT_EQ(view->FileSize(view->Dir() + "disk.003"), -1);
  EXPECT_THROW(view->OpenRead(view->Dir() + "disk.003", ShareMode::DenyWrite), EFOpenError);
  // Stored names have no directories below the program's.
  EXPECT_THROW(view->OpenRead(view->Dir() + "sub\\install.cfg", ShareMode::DenyWrite), EFOpenError);

  std::vector<std::string> names;
  for (const FindEntry& e : view->Enumerate(view->Dir() + "disk.*")) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"disk.001", "disk.002"}));
  // The three stored files plus install.exe.
  EXPECT_EQ(view->Enumerate(view->Dir() + "*.*").size(), 4u);
}

TEST_F(OneFileViewTest, StoredFileStreamSeeksWithinItsFile) {
  std::unique_ptr<FileStream> s = view->OpenRead(view->Dir() + "disk.001", ShareMode::DenyWrite);
  const std::string& disk1 = stored[1].second;
  const int64_t size = static_cast<int64_t>(disk1.size());
  ASSERT_EQ(s->Size(), size);
  char buf[4];
  EXPECT_EQ(s->Seek(size - 10, SeekOrigin::Begin), size - 10);
  EXPECT_EQ(ReadFully(*s, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), disk1.substr(disk1.size() - 10, 4));
  // Up to its end and no further: not into the next stored file.
  EXPECT_EQ(s->Seek(2, SeekOrigin::Current), size - 4);
  EXPECT_EQ(s->Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), disk1.substr(disk1.size() - 4));
  EXPECT_EQ(s->Read(buf, 4), 0);
  // End is measured from the stored file's end, not the program's.
  EXPECT_EQ(s->Seek(-8, SeekOrigin::End), size - 8);
  // A seek before the start leaves the position where it was.
  EXPECT_EQ(s->Seek(-2 * size, SeekOrigin::Current), size - 8);
  EXPECT_EQ(s->Write("x", 1), 0);
}

TEST_F(OneFileViewTest, NothingInTheProgramCanBeChanged) {
  const std::string cfg = view->Dir() + "install.cfg";
  // Creating fails both for stored names and for new names in the program's directory.
  EXPECT_THROW(view->Create(cfg), EFCreateError);
  EXPECT_THROW(view->Create(view->Dir() + "new.txt"), EFCreateError);
  EXPECT_FALSE(view->Delete(cfg));
  EXPECT_NE(view->LastError(), 0);
  EXPECT_FALSE(view->Rename(cfg, dir / "taken.cfg", true));
  EXPECT_FALSE(view->Rename(dir / "disk.002", view->Dir() + "disk.002", true));
  EXPECT_FALSE(view->SetAttributes(cfg, faArchive));
  EXPECT_FALSE(view->SetDosFileTime(cfg, 0x5A210000));
  EXPECT_FALSE(view->MakeDirectory(view->Dir() + "sub"));
  EXPECT_FALSE(view->RemoveDir(view->Dir()));
  EXPECT_FALSE(view->ChangeDirectory(view->Dir()));
  // Stored files report the read-only attribute.
  EXPECT_EQ(view->GetAttributes(cfg) & faReadOnly, static_cast<uint32_t>(faReadOnly));
  // The program file on disk is byte for byte unchanged.
  EXPECT_EQ(ReadFile(path), bytes);
}

TEST_F(OneFileViewTest, EveryOtherPathIsTheInnerFileSystemsBusiness) {
  // The file beside the program is not the stored one of the same name.
  EXPECT_EQ(ReadFile(dir / "disk.002"), "a file beside the program, not in it");
  std::unique_ptr<FileStream> beside = view->OpenRead(dir / "disk.002", ShareMode::DenyWrite);
  // The 36 bytes of the outside file, not the 108 of the stored disk.002.
  EXPECT_EQ(beside->Size(), 36);
  EXPECT_TRUE(view->FileExists(path));
  EXPECT_EQ(view->FileSize(path), static_cast<int64_t>(ReadFile(path).size()));
  view->Create(dir / "written.txt")->WriteBuffer("ok", 2);
  EXPECT_EQ(ReadFile(dir / "written.txt"), "ok");
  EXPECT_TRUE(view->Delete(dir / "written.txt"));
  // setup.exe and disk.002 remain once written.txt is deleted.
  EXPECT_EQ(view->Enumerate(dir / "*.*").size(), 2u);
}

TEST_F(OneFileViewTest, ScopedFileSysPutsTheViewInPlaceForItsScope) {
  const std::string cfg = view->Dir() + "install.cfg";
  // Outside the scope the global file system does not see stored files; ScopedFileSys installs the
  // view and puts the previous one back on leaving.
  EXPECT_FALSE(FileSys().FileExists(cfg));
  {
    ScopedFileSys inPlace(*view);
    EXPECT_TRUE(FileSys().FileExists(cfg));
  }
  EXPECT_FALSE(FileSys().FileExists(cfg));
}

}  // namespace
}  // namespace zub
