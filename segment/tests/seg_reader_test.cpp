/*
 * Tests the segment-set reader by writing a set of segment files with the writer helpers, running
 * ExpandSegments and comparing what it leaves behind. The fixture points the reader at four
 * temporary directories and turns off the mount prompt. It installs callbacks that record segment
 * events, finished archives and progress reports, and gives the reader recording dialogs in place
 * of real boxes. Result() turns the reader's lists and the output directory into a comparable
 * snapshot, and ResetRun() clears that state between cases of one test. Further cases cover
 * layouts, damaged streams, missing or wrong segments, prompts, and file systems that report short
 * files or fail writes.
 */
#include "segment/seg_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/little_endian.h"
#include "segment/one_file_view.h"
#include "segment/seg_writer.h"
#include "segment/tests/seg_damage_table.h"
#include "segment/tests/seg_test_support.h"
#include "testing/fault_file_system.h"
#include "testing/one_file_programs.h"
#include "testing/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zub {
namespace {

using testing::BigContent;
using testing::CountingApplication;
using testing::MapStream;
using testing::StreamMap;
using testing::ReadFile;
using testing::RecordingDialogs;
using testing::RemoveTree;
using testing::StoredArchive;
using testing::TempDir;

// The reader appends this suffix to an error box's text when it offers a retry, so tests compare a
// box's full text as the message plus kRetry.
const char kRetry[] = "\n\rCorrect and then press OK, or Cancel to abort";

// The setters normalise what they are given, and an empty value brings back the default.
TEST(SegReaderProperties, AssignmentRules) {
  TSegSetReader r;
  EXPECT_EQ(r.SegBaseName(), "SegData");
  EXPECT_EQ(r.SegDir(), "a:\\");
  EXPECT_EQ(r.SegExt(), "");
  EXPECT_TRUE(r.SegPopUp);
  EXPECT_EQ(r.SegSize(), 1440000);
  // The default temporary directory is the current directory, lowercased and without a trailing
  // backslash.
  EXPECT_EQ(r.SegTmpDir(), LowerCase(ExcludeTrailingBackslash(FileSys().CurrentDirectory())));
  EXPECT_EQ(r.SegMode(), smIdle);
  EXPECT_EQ(r.SegNumber(), 0);

  r.SetSegBaseName("C:\\Data\\Disk");
  // The drive and directory are dropped and the rest is lowercased; "A:Setup" shows that a drive
  // with no backslash is dropped too.
  EXPECT_EQ(r.SegBaseName(), "disk");
  r.SetSegBaseName("A:Setup");
  EXPECT_EQ(r.SegBaseName(), "setup");
  r.SetSegBaseName("");
  EXPECT_EQ(r.SegBaseName(), "SegData");

  r.SetSegDir("D:\\Dist\\");
  EXPECT_EQ(r.SegDir(), "d:\\dist\\");
  r.SetSegDir("");
  EXPECT_EQ(r.SegDir(), "a:\\");

  // The extension is cut to three characters, and its letter case is kept ("Sg" stays "Sg").
  r.SetSegExt("ABCD");
  EXPECT_EQ(r.SegExt(), "ABC");
  r.SetSegExt("Sg");
  EXPECT_EQ(r.SegExt(), "Sg");

  r.SetSegSize(1000);
  // A size of 1000 comes back as 16384, while 20000 is kept as given.
  EXPECT_EQ(r.SegSize(), 16384);
  r.SetSegSize(20000);
  EXPECT_EQ(r.SegSize(), 20000);

  r.SetSegTmpDir("C:\\TEMP\\");
  EXPECT_EQ(r.SegTmpDir(), "c:\\temp");
  // The temporary archive goes in the temporary directory under the name SegData.$A$.
  EXPECT_EQ(r.TempArcName(), "c:\\temp\\SegData.$A$");
  r.SetSegTmpDir("C:\\Temp\\\\");
  // Only one trailing backslash is removed, so a doubled one leaves a single backslash behind.
  EXPECT_EQ(r.SegTmpDir(), "c:\\temp\\");
}

// What a run leaves behind, with paths relative to the output directory.
struct RunResult {
  // Names listed for each archive entry, rewritten with Rel so that runs in different temporary
  // directories compare equal.
  std::vector<std::vector<std::string>> ArcFiles;
  // Every file under the output directory, keyed by its Rel path and holding its contents.
  std::map<std::string, std::string> Files;
  // The reader's SegSource templates, also rewritten with Rel.
  std::vector<std::string> Source;
  std::vector<std::string> AfterArchive;
  // Lets one EXPECT_EQ compare two whole runs, for example a one-file program's run against a
  // folder's run.
  bool operator==(const RunResult& o) const {
    return ArcFiles == o.ArcFiles && Files == o.Files && Source == o.Source && AfterArchive == o.AfterArchive;
  }
};

class SegReaderTest : public ::testing::Test {
 protected:
  // The segments go in segDir, the reader's work directory is made below tmpDir, templates point
  // into outDir, and spareDir holds files kept away from the reader.
  TempDir segDir, tmpDir, outDir, spareDir;
  RecordingDialogs dialogs;
  CountingApplication app;
  TSegSetReader reader;
  std::vector<std::string> segEvents;   // "before 2 disk.002", "after 1 disk.001"
  // One "number size template" line per finished archive.
  std::vector<std::string> afterArchive;
  // A new vector is opened each time an archive finishes, so progress[i] holds archive i's reports
  // and the last vector holds any reports after the last archive.
  std::vector<std::vector<int32_t>> progress;

  // The work directory sits below tmpDir so that TempLeftovers sees only the reader's own files.
  // SegPopUp is false so that runs do not stop at a mount prompt.
  void SetUp() override {
    reader.SetSegDir(segDir.Path());
    reader.SetSegBaseName("disk");
    reader.SetSegTmpDir(tmpDir.Path() + "\\work");
    reader.SegPopUp = false;
    reader.Dlg = &dialogs;
    reader.App = &app;
    reader.OnSegBefore = [this](TSegMode mode, const std::string& name, uint16_t n) {
      // Every segment the reader announces during expansion must come in expand mode.
      EXPECT_EQ(mode, smExpand);
      segEvents.push_back("before " + std::to_string(n) + " " + name);
    };
    reader.OnSegAfter = [this](TSegMode, const std::string& name, uint16_t n) {
      segEvents.push_back("after " + std::to_string(n) + " " + name);
    };
    reader.OnSegAfterArchive = [this](const TSegArcHeader& h, const std::string& templ) {
      afterArchive.push_back(std::to_string(h.ArcNumber) + " " + std::to_string(h.ArcSize) + " " + Rel(templ));
      progress.emplace_back();
    };
    reader.OnSegShowProgress = [this](int32_t p) {
      // Reports made before any archive has finished start the first vector.
      if (progress.empty()) progress.emplace_back();
      progress.back().push_back(p);
    };
  }

  // Replaces the output directory prefix with "<out>", matching the prefix without regard to
  // letter case. For example, outDir + "\\A\\one.txt" becomes "<out>\\A\\one.txt". Paths outside
  // outDir are returned unchanged.
  std::string Rel(const std::string& path) const {
    const std::string& base = outDir.Path();
    if (path.size() >= base.size() && SameText(path.substr(0, base.size()), base)) return "<out>" + path.substr(base.size());
    return path;
  }

  // The templates point below outDir, so the expanded files land where Result collects them.
  std::vector<TSegSetArchive> ThreeArchives() const { return testing::ThreeArchives(outDir.Path()); }

  // Writes the set under the base name the fixture gave the reader and returns the segment paths,
  // one per segment.
  std::vector<std::string> WriteSet(const std::vector<TSegSetArchive>& archives, const TSegLayout& layout) {
    return WriteSegmentSet(segDir.Path(), "disk", archives, layout);
  }

  // Writes segments that were already cut, numbered from 1 with no fixed extension. Tests use it
  // when they change a segment's bytes after cutting.
  void WriteSegments(const std::vector<std::vector<uint8_t>>& segments, const std::string& base = "disk") {
    for (size_t i = 0; i < segments.size(); ++i)
      testing::WriteFile(segDir / SegmentFileName(base, "", static_cast<uint32_t>(i + 1)),
                         std::string(segments[i].begin(), segments[i].end()));
  }

  // Walks the tree depth first, going into directories and storing each file's contents under its
  // Rel path.
  void CollectFiles(const std::string& dir, std::map<std::string, std::string>& files) const {
    for (const FindEntry& e : NativeFileSys().Enumerate(dir + "\\*.*")) {
      std::string path = dir + "\\" + e.Name;
      if (e.Attributes & faDirectory)
        CollectFiles(path, files);
      else
        files[Rel(path)] = ReadFile(path);
    }
  }

  // Takes the entries' names, the output files, the sources and the finished-archive lines from
  // the last run.
  RunResult Result() const {
    RunResult r;
    for (size_t i = 0; i < reader.SegArcList.Count(); ++i) {
      r.ArcFiles.emplace_back();
      for (const std::string& f : reader.SegArcList[i].ArcFiles.Texts()) r.ArcFiles.back().push_back(Rel(f));
    }
    CollectFiles(outDir.Path(), r.Files);
    for (const std::string& s : reader.SegSource) r.Source.push_back(Rel(s));
    r.AfterArchive = afterArchive;
    return r;
  }

  // Clears the output directory, the segment files and every recorded event and box, so that each
  // case of a loop starts from nothing. The reader's settings and handlers stay as they are.
  void ResetRun() {
    RemoveTree(outDir.Path());
    NativeFileSys().MakeDirectory(outDir.Path());
    for (const FindEntry& e : NativeFileSys().Enumerate(segDir.Path() + "\\*.*")) NativeFileSys().Delete(segDir / e.Name);
    segEvents.clear();
    afterArchive.clear();
    progress.clear();
    dialogs.Boxes.clear();
  }

  // Nothing of the reader's own may stay in its temporary directory.
  std::vector<std::string> TempLeftovers() const {
    std::vector<std::string> names;
    for (const FindEntry& e : NativeFileSys().Enumerate(reader.SegTmpDir() + "\\*.*")) names.push_back(e.Name);
    return names;
  }

  // Runs and returns the message of the exception raised ("" for success).
  std::string RunExpectingFailure() {
    try {
      reader.ExpandSegments();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }
};

// Archive 2's skip.txt is absent because its scan list does not name it, and each name is placed
// below its template's directory.
RunResult ExpectedThreeArchiveResult() {
  RunResult r;
  r.ArcFiles = {{"<out>\\A\\one.txt", "<out>\\A\\big.bin"}, {"<out>\\b\\two.txt"}, {"<out>\\c\\sub\\three.txt"}};
  r.Source = {"<out>\\A\\*.*", "<out>\\b\\readme.txt", "<out>\\c\\*.*"};
  return r;
}

// The set is first expanded from the folder, with cuts at stream offsets 300 and 2000 giving three
// segments. It is then packed into a one-file program and expanded again through the program's own
// view.
TEST_F(SegReaderTest, OneFileProgramExpandsAsItsFolderDoes) {
  const std::vector<std::string> segments = WriteSet(ThreeArchives(), {0, {300, 2000}});
  ASSERT_EQ(segments.size(), 3u);
  reader.ExpandSegments();
  const RunResult folder = Result();
  const std::vector<std::string> folderEvents = segEvents;

  testing::StoredBytes stored = {{"install.cfg", "[Setup - Main]\r\n"}};
  for (const std::string& p : segments) stored.push_back({ExtractFileName(p), ReadFile(p)});
  // ResetRun deletes the segment files from segDir, so the second run can find them only inside
  // the program.
  ResetRun();
  const std::string program = spareDir / "setup.exe";
  testing::WriteFile(program, testing::OneFileBytes(testing::ProgramImage(), stored));
  OneFileProgram opened = OpenOneFileProgram(NativeFileSys(), program);
  ASSERT_TRUE(opened.View);
  // While this is in scope, the reader's file access goes through the program's view, and SegDir
  // is set to the view's directory.
  ScopedFileSys inPlace(*opened.View);
  reader.SetSegDir(opened.View->Dir());
  reader.ExpandSegments();
  EXPECT_EQ(Result(), folder);
  EXPECT_EQ(segEvents, folderEvents);
  EXPECT_TRUE(dialogs.Boxes.empty());
  EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, OneSegmentSetExpandsEverySelectedFile) {
  auto archives = ThreeArchives();
  WriteSet(archives, {});
  reader.ExpandSegments();

  RunResult r = Result();
  RunResult expected = ExpectedThreeArchiveResult();
  EXPECT_EQ(r.ArcFiles, expected.ArcFiles);
  EXPECT_EQ(r.Source, expected.Source);
  std::map<std::string, std::string> files = {{"<out>\\A\\one.txt", "first file"},
                                              {"<out>\\A\\big.bin", BigContent(20000)},
                                              {"<out>\\b\\two.txt", "second"},
                                              {"<out>\\c\\sub\\three.txt", "third"}};
  EXPECT_EQ(r.Files, files);
  ASSERT_EQ(afterArchive.size(), 3u);
  // The archive number, the size of the archive data as written, and the template with its output
  // prefix.
  EXPECT_EQ(afterArchive[1], "1 " + std::to_string(archives[1].ArchiveData.size()) + " <out>\\b\\readme.txt");
  // A set in one segment gives one announcement and no "after" event, because the last segment is
  // never left.
  EXPECT_EQ(segEvents, (std::vector<std::string>{"before 1 disk.001"}));
  EXPECT_TRUE(dialogs.Boxes.empty());
  EXPECT_EQ(reader.TargetPath(), "");
  EXPECT_TRUE(reader.MakeDirectories);
  // The flags come from archive b's ArcFlags of 3.
  EXPECT_EQ(reader.SegArcList[1].ArcFlags, 3);
  // The target directory is the template's directory with a trailing backslash; the file part
  // "readme.txt" is dropped.
  EXPECT_EQ(reader.SegArcList[1].TargetDir, outDir / "b\\");
  EXPECT_EQ(reader.SegArcList[2].ArcNumber, 2);
  EXPECT_TRUE(TempLeftovers().empty());
  // Messages are let through after every chunk read from a segment.
  size_t streamSize = BuildSegmentStream(archives).size();
  EXPECT_GE(app.Processed, static_cast<int>(streamSize / TSegReader::kSegBufferSize));
}

// Appends little-endian fields by hand, apart from the record code under test.
struct Bytes {
  std::string b;
  Bytes& Text(const std::string& t) {
    b += t;
    return *this;
  }
  // The char cast keeps only the low 8 bits of v.
  Bytes& U8(uint32_t v) { return Text(std::string(1, static_cast<char>(v))); }
  // Low byte first, so U16(0x1234) appends 0x34 and then 0x12.
  Bytes& U16(uint32_t v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Zeros(size_t n) { return Text(std::string(n, '\0')); }
};

// Builds a stored archive by hand from fixed fields. The data size is written three times and the
// 32-bit byte sum of the data once, then the name, then the data unchanged.
std::string HandMadeArchive(const std::string& name, const std::string& data) {
  uint32_t sum = 0;
  for (unsigned char c : data) sum += c;
  Bytes a;
  a.Text("KRDA\x1a" "NON").U32(static_cast<uint32_t>(data.size())).U8(1).U32(0).U32(0);
  a.U16(static_cast<uint32_t>(name.size())).U32(0x28210000).U16(0x20).U32(static_cast<uint32_t>(data.size()));
  a.U32(static_cast<uint32_t>(data.size())).U8(0).U32(sum).U32(0).Text(name).Text(data);
  return a.b;
}

TEST_F(SegReaderTest, HandMadeSetAcrossTwoSegments) {
  std::string templ = outDir / "h\\*.*";
  // Two 10-byte records: the first is padded with zero bytes and the second with a blank, and both
  // lose their padding when read.
  std::string scan = HandMadeArchive("list", std::string("hand.txt\0\0", 10) + "other.txt ");
  std::string arc = HandMadeArchive("hand.txt", "made by hand");
  Bytes stream;
  // The set header is its ID followed by 17 bytes, matching the 21 bytes that MapStream skips as
  // TSegSetHeader::Size.
  stream.Text("SHdr").U16(0).U16(1).Zeros(13);
  // The template length goes at offset 6, the flags (9) at 8, the record length (10) at 9 and the
  // scan list size at 13. The damage table writes to the same offsets.
  stream.Text("Scan").U16(0).U16(static_cast<uint32_t>(templ.size())).U8(9).U32(10).U32(static_cast<uint32_t>(scan.size()));
  stream.Text(templ).Text(scan);
  // The archive header is 16 bytes: the ID, a reserved word, the archive number at offset 6, four
  // zero bytes, and the size at 12.
  stream.Text("SArc").U16(0).U16(0).Zeros(4).U32(static_cast<uint32_t>(arc.size())).Text(arc);
  // Segment 1 ends inside the archive header.
  size_t cut = stream.b.size() - arc.size() - 6;
  Bytes seg1, seg2;
  // Each segment opens with an 8-byte identification record, which is the ID, a zero word and the
  // segment number at offset 6.
  seg1.Text("SSeg").U16(0).U16(1).Text(stream.b.substr(0, cut));
  seg2.Text("SSeg").U16(0).U16(2).Text(stream.b.substr(cut));
  testing::WriteFile(segDir / "disk.001", seg1.b);
  testing::WriteFile(segDir / "disk.002", seg2.b);

  std::vector<std::string> names;
  // The handler runs after all scan lists are read and before any archive is expanded. The names
  // it sees are the records as read, not full paths.
  reader.OnSegBeforeExpand = [&](TSegArcList& l) { names = l[0].ArcFiles.Texts(); };
  reader.ExpandSegments();
  // other.txt stays listed even though the archive does not hold it, and the run still succeeds.
  EXPECT_EQ(names, (std::vector<std::string>{"hand.txt", "other.txt"}));
  EXPECT_EQ(reader.SegArcList[0].ArcFlags, 9);
  EXPECT_EQ(ReadFile(outDir / "h\\hand.txt"), "made by hand");
  EXPECT_EQ(afterArchive, (std::vector<std::string>{"0 " + std::to_string(arc.size()) + " <out>\\h\\*.*"}));
  EXPECT_EQ(segEvents, (std::vector<std::string>{"before 1 disk.001", "after 1 disk.001", "before 2 disk.002"}));
}

TEST_F(SegReaderTest, ProgressRisesToOneHundredPerArchive) {
  WriteSet(ThreeArchives(), {});
  reader.ExpandSegments();
  // Archive 0's big.bin spans several transfer chunks, so it reports several times, rising to 100.
  ASSERT_EQ(progress.size(), 4u);  // three archives, then the empty tail after the last
  const std::vector<int32_t>& big = progress[0];
  ASSERT_GE(big.size(), 3u);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
  EXPECT_EQ(big.back(), 100);
  EXPECT_LT(big.front(), 100);
  // The small archives fit in one chunk and report 100 once each.
  EXPECT_EQ(progress[1], (std::vector<int32_t>{100}));
  EXPECT_EQ(progress[2], (std::vector<int32_t>{100}));
}

TEST_F(SegReaderTest, AnyDivisionIntoSegmentsReadsLikeOneSegment) {
  auto archives = ThreeArchives();
  std::vector<uint8_t> stream = BuildSegmentStream(archives);
  StreamMap m = MapStream(stream);
  // Converts the map's size_t offsets into the signed cut positions that TSegLayout holds.
  auto at = [](size_t v) { return static_cast<int64_t>(v); };

  // The reference run uses one uncut segment.
  WriteSet(archives, {});
  reader.ExpandSegments();
  const RunResult reference = Result();

  // Each layout is a size limit (0 for none) and stream offsets to cut at. The cuts are chosen to
  // fall inside each kind of record, on the data's 8192-byte mark, and twice at one offset, which
  // gives an empty segment of only its 8-byte identification.
  struct Layout {
    const char* name;
    TSegLayout layout;
  } layouts[] = {
      {"set header", {0, {10}}},
      {"first segment empty", {0, {0}}},
      {"scan header", {0, {at(m.Scan[0]) + 9}}},
      {"template text", {0, {at(m.Template[1]) + 2}}},
      {"compressed scan list", {0, {at(m.ScanList[0]) + 30}}},
      {"archive header", {0, {at(m.Arc[1]) + 5}}},
      {"archive data", {0, {at(m.Arc[0]) + 16 + 5000}}},
      {"chunk boundary of the data", {0, {at(m.Arc[0]) + 16 + 8192}}},
      {"8-byte segment between headers", {0, {at(m.Arc[2]), at(m.Arc[2])}}},
      {"several empty segments", {0, {at(m.Scan[2]), at(m.Scan[2]), at(m.Scan[2]), at(m.Arc[0]) + 7}}},
      {"every cut at once", {0, {10, at(m.Scan[0]) + 9, at(m.Template[1]) + 2, at(m.ScanList[2]) + 1,
                                 at(m.Arc[0]) + 3, at(m.Arc[0]) + 16 + 100, at(m.Arc[1]) + 15}}},
      {"small segments", {64, {}}},
      {"floppy-like limit", {4000, {}}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    ResetRun();
    size_t segments = WriteSet(archives, l.layout).size();
    reader.ExpandSegments();
    EXPECT_EQ(Result(), reference);
    EXPECT_TRUE(dialogs.Boxes.empty());
    EXPECT_TRUE(TempLeftovers().empty());
    // Every segment is announced once and left once, except the last.
    size_t before = 0, after = 0;
    // Classifies each event by its "before" prefix and counts everything else as an "after".
    for (const std::string& e : segEvents) (e.rfind("before", 0) == 0 ? before : after)++;
    EXPECT_EQ(before, segments);
    EXPECT_EQ(after, segments - 1);
    // With more than one segment, the reader leaves segment 1 before it announces segment 2.
    if (segments > 1) {
      EXPECT_EQ(segEvents[1], "after 1 disk.001");
      EXPECT_EQ(segEvents[2], "before 2 disk.002");
    }
  }
}

TEST_F(SegReaderTest, OnePayloadBytePerSegment) {
  TSegSetArchive a;
  a.Template = outDir / "d\\*.*";
  a.ScanNames = {"x.txt", "y.txt"};
  a.ArchiveData = StoredArchive({{"x.txt", "ex"}, {"y.txt", "why"}});
  // A limit of 9 leaves room for the 8-byte identification and one payload byte, so there is one
  // segment per stream byte.
  size_t segments = WriteSet({a}, {9, {}}).size();
  EXPECT_EQ(segments, BuildSegmentStream({a}).size());
  reader.ExpandSegments();
  EXPECT_EQ(ReadFile(outDir / "d\\x.txt"), "ex");
  EXPECT_EQ(ReadFile(outDir / "d\\y.txt"), "why");
  // Each segment is announced and left, except that the last one is only announced, which gives
  // 2n-1 events.
  EXPECT_EQ(segEvents.size(), 2 * segments - 1);
  EXPECT_EQ(segEvents.back(), "before " + std::to_string(segments) + " " + SegmentFileName("disk", "", segments));
  EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, MissingSegmentIsAskedForAndTheRunGoesOn) {
  auto archives = ThreeArchives();
  WriteSet(archives, {});
  reader.ExpandSegments();
  const RunResult reference = Result();

  ResetRun();
  StreamMap m = MapStream(BuildSegmentStream(archives));
  // The cut falls 100 bytes into archive 0's header and data, so disk.002 is needed partway
  // through that archive.
  WriteSet(archives, {0, {static_cast<int64_t>(m.Arc[0]) + 100}});
  NativeFileSys().Rename(segDir / "disk.002", spareDir / "disk.002", false);
  int asked = 0;
  dialogs.OnError = [&](const std::string&) {
    // The second time round the disk is in the drive.
    if (++asked == 2) NativeFileSys().Rename(spareDir / "disk.002", segDir / "disk.002", false);
    return true;
  };
  reader.ExpandSegments();
  EXPECT_EQ(Result(), reference);
  // The first box is answered OK while the file is still missing; the second is answered after the
  // file is put back.
  ASSERT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_EQ(dialogs.Boxes[0].Kind, "error");
  EXPECT_EQ(dialogs.Boxes[0].Text, std::string("Unable to locate \"disk.002\" on this segment!") + kRetry);
  // Segment 2 is announced again on each attempt, which makes three attempts in all.
  EXPECT_EQ(segEvents, (std::vector<std::string>{"before 1 disk.001", "after 1 disk.001", "before 2 disk.002",
                                                 "before 2 disk.002", "before 2 disk.002"}));
  EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, MissingSegmentCancelledAborts) {
  StreamMap m = MapStream(BuildSegmentStream(ThreeArchives()));
  // Cutting at archive 1's header puts every scan list and all of archive 0 in disk.001.
  WriteSet(ThreeArchives(), {0, {static_cast<int64_t>(m.Arc[1])}});
  NativeFileSys().Delete(segDir / "disk.002");
  // The recording dialogs give Cancel for this box, which ends the run with the abort message.
  EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Operation aborted by user");
  EXPECT_TRUE(reader.SegAbort());
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  // Archive 0 was written before the stream ran out; the entries read stay listed.
  EXPECT_EQ(reader.SegArcList.Count(), 3u);
  EXPECT_EQ(reader.SegArcList[0].ArcFiles.Count(), 2u);
  // The sources stay empty when the run aborts, even though archive 0 was already written.
  EXPECT_TRUE(reader.SegSource.empty());
  EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, WrongSegmentNumberIsRejected) {
  auto archives = ThreeArchives();
  std::vector<uint8_t> stream = BuildSegmentStream(archives);
  auto segments = CutSegmentStream(stream, {0, {100}});
  ASSERT_EQ(segments.size(), 2u);
  // Segment 2's identification now claims number 3.
  PutLE16(segments[1].data() + 6, 3);
  WriteSegments(segments);
  // OK with the wrong disk still in place asks again; then Cancel.
  int asked = 0;
  // The first box is answered OK, which finds the same wrong disk; the second is answered Cancel.
  dialogs.OnError = [&](const std::string&) { return ++asked < 2; };
  EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Operation aborted by user");
  ASSERT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_EQ(dialogs.Boxes[0].Text, std::string("Incorrect segmented mounted!") + kRetry);
  EXPECT_EQ(dialogs.Boxes[1].Text, dialogs.Boxes[0].Text);
  EXPECT_TRUE(reader.SegAbort());
  EXPECT_TRUE(TempLeftovers().empty());

  // The right disk supplied after the box: the run goes on.
  ResetRun();
  // ResetRun deleted the files, so the segments are written again with the wrong number.
  PutLE16(segments[1].data() + 6, 3);
  WriteSegments(segments);
  // The handler puts the correct segment in place before answering OK, and the reader reads it on
  // the retry.
  dialogs.OnError = [&](const std::string&) {
    auto fixed = segments[1];
    PutLE16(fixed.data() + 6, 2);
    testing::WriteFile(segDir / "disk.002", std::string(fixed.begin(), fixed.end()));
    return true;
  };
  reader.ExpandSegments();
  EXPECT_EQ(reader.SegSource.size(), 3u);
  EXPECT_FALSE(reader.SegAbort());
}

// With a fixed extension, every segment has the same file name, so only the number in the
// identification record shows whether the right one is mounted.
TEST_F(SegReaderTest, FixedExtensionTellsSegmentsApartByNumber) {
  reader.SetSegExt("seg");
  auto segments = CutSegmentStream(BuildSegmentStream(ThreeArchives()), {0, {100}});
  testing::WriteFile(segDir / "disk.seg", std::string(segments[0].begin(), segments[0].end()));
  int asked = 0;
  dialogs.OnError = [&](const std::string&) {
    ++asked;
    // Replaces disk.seg, which still holds segment 1 when segment 2 is wanted, with segment 2.
    testing::WriteFile(segDir / "disk.seg", std::string(segments[1].begin(), segments[1].end()));
    return true;
  };
  reader.ExpandSegments();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(dialogs.Boxes[0].Text, std::string("Incorrect segmented mounted!") + kRetry);
  EXPECT_EQ(segEvents.front(), "before 1 disk.seg");
}

// A segment whose identification record is short, differs from "SSeg" in letter case, or is
// missing altogether ends the run at once, and no box is shown.
TEST_F(SegReaderTest, BrokenIdentificationRecordFailsAtOnce) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"shorter than 8 bytes", "SSeg\x01"},
      {"other bytes", std::string("sseg\0\0\x01\0", 8)},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRun();
    testing::WriteFile(segDir / "disk.001", c.bytes);
    EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Stream open failed");
    EXPECT_TRUE(dialogs.Boxes.empty());
    EXPECT_TRUE(TempLeftovers().empty());
  }
}

// A directory where a segment file should be is no file: the disk is asked
// for. Where the system has FIFOs, one there is never opened (it would wait
// for a writer): the run fails as for a file that cannot be opened.
TEST_F(SegReaderTest, WhatIsNoFileIsNeverReadAsASegment) {
  // The cut at 50 bytes makes disk.002 necessary.
  WriteSet(ThreeArchives(), {0, {50}});
  NativeFileSys().Delete(segDir / "disk.002");
  ASSERT_TRUE(NativeFileSys().MakeDirectory(segDir / "disk.002"));
  EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Operation aborted by user");
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].Text.substr(0, 27), "Unable to locate \"disk.002\"");
#ifndef _WIN32
  NativeFileSys().RemoveDir(segDir / "disk.002");
  // HostPath gives the native path for mkfifo. The reader must fail without opening the FIFO and
  // without showing a box.
  ASSERT_EQ(mkfifo(HostPath(segDir / "disk.002").c_str(), 0644), 0);
  dialogs.Boxes.clear();
  EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Stream open failed");
  EXPECT_TRUE(dialogs.Boxes.empty());
  EXPECT_TRUE(TempLeftovers().empty());
#endif
}

TEST_F(SegReaderTest, SegmentFilesAreFoundWhateverTheirLetterCase) {
  // The segments are written as DISK.* while the reader looks for disk.*.
  WriteSegmentSet(segDir.Path(), "DISK", ThreeArchives(), {2000, {}});
  reader.ExpandSegments();
  EXPECT_EQ(Result().ArcFiles, ExpectedThreeArchiveResult().ArcFiles);
}

TEST_F(SegReaderTest, MountPromptAsksForTheDirectory) {
  WriteSet(ThreeArchives(), {0, {50}});
  // With the prompt on and a directory that does not exist, each segment is asked for through an
  // input box.
  reader.SegPopUp = true;
  reader.SetSegDir("X:\\Nowhere");
  int repaints = 0;
  reader.RepaintOwner = [&] { ++repaints; };
  // The first answer is empty, then segDir is given for segment 1 and again for segment 2.
  std::vector<std::string> answers = {"", segDir.Path(), segDir.Path()};
  size_t next = 0;
  dialogs.OnInput = [&](std::string& value) {
    value = answers.at(next++);
    return true;
  };
  reader.ExpandSegments();
  ASSERT_EQ(dialogs.Boxes.size(), 3u);
  EXPECT_EQ(dialogs.Boxes[0].Kind, "input");
  EXPECT_EQ(dialogs.Boxes[0].Caption, "Mount Segment #1");
  EXPECT_EQ(dialogs.Boxes[0].Text, "Directory Path:");
  // The offered value is the lowercased directory that SetSegDir stored.
  EXPECT_EQ(dialogs.Boxes[0].Value, "x:\\nowhere");
  // An empty answer asks again, offering the directory unchanged.
  EXPECT_EQ(dialogs.Boxes[1].Value, "x:\\nowhere");
  EXPECT_EQ(dialogs.Boxes[2].Caption, "Mount Segment #2");
  EXPECT_EQ(dialogs.Boxes[2].Value, segDir.Path());
  // RepaintOwner is called twice across the three prompts, and CountingApplication's Cursor count
  // is back at 0 afterwards.
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(app.Cursor, 0);
  EXPECT_EQ(reader.SegSource.size(), 3u);
}

TEST_F(SegReaderTest, MountPromptTakesTheDirectoryAsTyped) {
  reader.SegPopUp = true;
  // The answer names a directory that does not exist, so the error box that follows is answered
  // Cancel.
  dialogs.OnInput = [&](std::string& value) {
    value = "Q:\\Mixed\\Case";
    return true;
  };
  dialogs.OnError = [](const std::string&) { return false; };
  EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Operation aborted by user");
  // A typed directory is kept as typed, unlike one given to SetSegDir, and SegPath adds the first
  // segment's name to it.
  EXPECT_EQ(reader.SegDir(), "Q:\\Mixed\\Case");
  EXPECT_EQ(reader.SegPath(), "Q:\\Mixed\\Case\\disk.001");
}

TEST_F(SegReaderTest, MountPromptCancelledAborts) {
  WriteSet(ThreeArchives(), {});
  reader.SegPopUp = true;
  int repaints = 0;
  reader.RepaintOwner = [&] { ++repaints; };
  // No OnInput is set, so the first prompt is cancelled before any segment is announced.
  EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Operation aborted by user");
  EXPECT_TRUE(reader.SegAbort());
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE(segEvents.empty());
  EXPECT_EQ(app.Cursor, 0);
}

TEST_F(SegReaderTest, WithoutDialogsAMissingSegmentGivesUp) {
  // With no dialogs the reader cannot ask for the segment, so the run aborts as if it had been
  // cancelled.
  reader.Dlg = nullptr;
  EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Operation aborted by user");
}

TEST_F(SegReaderTest, BeforeExpandMayTrimTheList) {
  struct Case {
    const char* name;
    std::function<void(TSegArcList&)> edit;
    std::vector<std::string> source;
    std::vector<std::string> filesWritten;
    // The archive entries a trimmed list still copies each report per chunk; big.bin under a
    // 3000-byte limit gives 3 reports.
    std::vector<size_t> progressReports;  // per archive copied
  } cases[] = {
      {"first entry removed", [](TSegArcList& l) { l.Delete(0); },
       {"<out>\\b\\readme.txt", "<out>\\c\\*.*"}, {"<out>\\b\\two.txt", "<out>\\c\\sub\\three.txt"}, {1, 1}},
      {"only the last kept",
       [](TSegArcList& l) {
         l.Delete(0);
         l.Delete(0);
       },
       {"<out>\\c\\*.*"}, {"<out>\\c\\sub\\three.txt"}, {1}},
      {"one entry emptied", [](TSegArcList& l) { l[0].ArcFiles.Clear(); },
       {"<out>\\A\\*.*", "<out>\\b\\readme.txt", "<out>\\c\\*.*"},
       {"<out>\\b\\two.txt", "<out>\\c\\sub\\three.txt"}, {3, 1, 1}},
      {"one name removed", [](TSegArcList& l) { l[0].ArcFiles.Items.erase(l[0].ArcFiles.Items.begin() + 1); },
       {"<out>\\A\\*.*", "<out>\\b\\readme.txt", "<out>\\c\\*.*"},
       {"<out>\\A\\one.txt", "<out>\\b\\two.txt", "<out>\\c\\sub\\three.txt"}, {3, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRun();
    WriteSet(ThreeArchives(), {3000, {}});
    reader.OnSegBeforeExpand = c.edit;
    reader.ExpandSegments();
    RunResult r = Result();
    EXPECT_EQ(r.Source, c.source);
    std::vector<std::string> written;
    for (const auto& f : r.Files) written.push_back(f.first);
    std::vector<std::string> want = c.filesWritten;
    // The map keys come out sorted, so the expected names are sorted before comparison.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(written, want);
    std::vector<size_t> reports;
    // Leaves out the last vector, which holds reports made after the last archive.
    for (size_t i = 0; i + 1 < progress.size(); ++i) reports.push_back(progress[i].size());
    EXPECT_EQ(reports, c.progressReports);
    EXPECT_TRUE(TempLeftovers().empty());
  }
}

TEST_F(SegReaderTest, SwappedEntriesBreakTheSequence) {
  WriteSet(ThreeArchives(), {});
  // Entries are matched to the archive headers in stream order, so swapping two of them makes the
  // first header's number disagree with the first entry.
  reader.OnSegBeforeExpand = [](TSegArcList& l) { l.Exchange(0, 1); };
  EXPECT_EQ(RunExpectingFailure(), "(TSegReader) Invalid Archive sequence number");
  EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, ApplicationHandlersAreSuspendedWhileScanListsAreRead) {
  std::vector<std::string> offered;
  int progressCalls = 0;
  // The application's handlers see only files expanded from archives, never members of scan lists.
  // This one moves one.txt elsewhere by rewriting the path.
  reader.OnCheckFile = [&](std::string& path, TCProcessMode mode) {
    EXPECT_EQ(mode, cpExpand);
    offered.push_back(Rel(path));
    if (path.find("one.txt") != std::string::npos) path = outDir / "flat-one.txt";
  };
  reader.OnShowProgress = [&](int32_t&) { ++progressCalls; };
  WriteSet(ThreeArchives(), {});
  reader.ExpandSegments();
  EXPECT_EQ(offered, (std::vector<std::string>{"<out>\\A\\one.txt", "<out>\\A\\big.bin", "<out>\\b\\two.txt",
                                               "<out>\\c\\sub\\three.txt"}));
  EXPECT_EQ(ReadFile(outDir / "flat-one.txt"), "first file");
  // The entry takes the path that the handler rewrote.
  EXPECT_EQ(reader.SegArcList[0].ArcFiles[0], outDir / "flat-one.txt");
  // The handlers are the application's again afterwards.
  ASSERT_TRUE(reader.OnCheckFile);
  std::string probe = "x";
  // Calling the handler after the run appends a fifth name, which shows that the application's
  // handler is back in place.
  reader.OnCheckFile(probe, cpExpand);
  EXPECT_EQ(offered.size(), 5u);
}

TEST_F(SegReaderTest, ScanListRecordsLoseTrailingBlanks) {
  TSegSetArchive a;
  a.Template = outDir / "*.*";
  // Three 16-byte records: one padded with blanks, one padded with zero bytes, and a last one of
  // only 8 bytes, which is still read as a name.
  std::string records = std::string("readme.txt      ") + std::string("notes.txt\0\0\0\0\0\0\0", 16) + "last.txt";
  a.RecordLen = 16;
  a.ScanListData = StoredArchive({{"scan.lst", records}});
  a.ArchiveData = StoredArchive({{"readme.txt", "r"}, {"notes.txt", "n"}, {"last.txt", "l"}});
  WriteSet({a}, {});
  std::vector<std::string> names;
  reader.OnSegBeforeExpand = [&](TSegArcList& l) { names = l[0].ArcFiles.Texts(); };
  reader.ExpandSegments();
  EXPECT_EQ(names, (std::vector<std::string>{"readme.txt", "notes.txt", "last.txt"}));
  EXPECT_EQ(reader.SegArcList[0].ArcFiles.Count(), 3u);
}

TEST_F(SegReaderTest, ScanListNamesCannotPlaceFilesOutsideTheTemporaryDirectory) {
  std::string records = MakeScanList({"one.txt"}, 16).size() ? std::string("one.txt\0\0\0\0\0\0\0\0\0", 16) : "";
  std::string outside = spareDir / "planted.lst";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> members;
  } cases[] = {
      {"absolute name", {{outside, records}}},
      {"second file absolute", {{"scan.lst", records}, {outside, "x"}}},
      {"climbing name", {{"..\\..\\planted.lst", records}}},
  };
  // Whether or not the run fails, nothing may be written outside the temporary directory, and
  // nothing may be left inside it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRun();
    TSegSetArchive a;
    a.Template = outDir / "*.*";
    a.RecordLen = 16;
    a.ScanListData = StoredArchive(c.members);
    a.ArchiveData = StoredArchive({{"one.txt", "1"}});
    WriteSet({a}, {});
    std::string failure = RunExpectingFailure();
    if (failure.empty()) {
      EXPECT_EQ(ReadFile(outDir / "one.txt"), "1");
    }
    EXPECT_FALSE(NativeFileSys().FileExists(outside));
    EXPECT_TRUE(NativeFileSys().Enumerate(tmpDir.Path() + "\\*.*").size() == 1);  // only work\ itself
    EXPECT_TRUE(TempLeftovers().empty());
  }
}

// The names of all scan lists count together, in number and in bytes.
TEST(ScanListNamesTest, CountAgainstTheSetsLimits) {
  // Three 10-byte records, the last of them empty; an empty record still counts as a name.
  const std::vector<uint8_t> list = MakeScanList({"one.txt", "two.txt", ""}, 10);
  ScanNameCount count;
  EXPECT_EQ(ScanListNames(list, 10, count).Texts(), (std::vector<std::string>{"one.txt", "two.txt", ""}));
  EXPECT_EQ(count.Names, 3);
  // The byte count is the sum of the name lengths: 7 + 7 + 0 = 14.
  EXPECT_EQ(count.Bytes, 14);
  // Two slots are left, and the list's three names go past the limit.
  ScanNameCount nearlyFull{kMaxScanNames - 2, 0};
  EXPECT_THROW(ScanListNames(list, 10, nearlyFull), ESegError);
  // Ten bytes are left, and the list's 14 bytes go past the limit.
  ScanNameCount nearlyFullBytes{0, kMaxScanNameBytes - 10};
  try {
    ScanListNames(list, 10, nearlyFullBytes);
    ADD_FAILURE() << "no exception";
  } catch (const ESegError& e) {
    EXPECT_EQ(e.Message(), "(TSegReader) The names in the scan lists take more than 8388608 bytes");
  }
}

TEST_F(SegReaderTest, DamagedSetsFailWithTheirOwnMessage) {
  for (const testing::SetDamage& c : testing::SetDamageTable()) {
    SCOPED_TRACE(c.Name);
    ResetRun();
    std::vector<uint8_t> stream = BuildSegmentStream(ThreeArchives());
    c.Edit(stream, MapStream(stream));
    // Each damaged stream is cut at a 5000-byte limit, so the damage can fall in any segment.
    // Every case must fail with its own message and without a box.
    WriteSegments(CutSegmentStream(stream, {5000, {}}));
    std::string message = RunExpectingFailure();
    EXPECT_TRUE(testing::MessageMatches(message, c.Message)) << message;
    EXPECT_TRUE(dialogs.Boxes.empty());
    EXPECT_TRUE(TempLeftovers().empty());
  }
}

TEST_F(SegReaderTest, ScanListWithoutAnyFileIsAnError) {
  TSegSetArchive a;
  a.Template = outDir / "*.*";
  // A scan-list archive with no members at all gives a reader error.
  a.ScanListData = StoredArchive({});
  a.ArchiveData = StoredArchive({{"one.txt", "1"}});
  WriteSet({a}, {});
  std::string message = RunExpectingFailure();
  EXPECT_EQ(message.substr(0, 13), "(TSegReader) ");
  EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, EmptySetExpandsNothing) {
  WriteSet({}, {});
  // With no archives, the handler still runs and sees an empty list.
  reader.OnSegBeforeExpand = [](TSegArcList& l) { EXPECT_EQ(l.Count(), 0u); };
  reader.ExpandSegments();
  EXPECT_EQ(reader.SegArcList.Count(), 0u);
  EXPECT_TRUE(reader.SegSource.empty());
  EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(SegReaderTest, PreviousRunsEntriesAreReplaced) {
  WriteSet(ThreeArchives(), {});
  reader.ExpandSegments();
  ResetRun();
  TSegSetArchive a;
  a.Template = outDir / "*.*";
  a.ScanNames = {"x.txt"};
  a.ArchiveData = StoredArchive({{"x.txt", "x"}});
  WriteSet({a}, {});
  reader.ExpandSegments();
  // A second run replaces the entries and sources rather than adding to the first run's.
  EXPECT_EQ(reader.SegArcList.Count(), 1u);
  EXPECT_EQ(reader.SegSource, (std::vector<std::string>{outDir / "*.*"}));
}

// Passes everything to the real file system but claims segment files are
// longer than they are, as if one had been cut short while the set was read.
class ShrinkingFileSystem : public testing::ForwardingFileSystem {
 public:
  // Reports a size 100 bytes larger than the real one, so the reader expects bytes that disk.002
  // never delivers.
  class LongerStream : public testing::ForwardingFileStream {
   public:
    using ForwardingFileStream::ForwardingFileStream;
    int64_t Size() override { return inner_->Size() + 100; }
  };
  std::unique_ptr<FileStream> OpenRead(const std::string& p, ShareMode s) override {
    auto f = real.OpenRead(p, s);
    // Only segment 2's stream is replaced; every other file is opened unchanged.
    if (EndsText(".002", p)) return std::make_unique<LongerStream>(std::move(f));
    return f;
  }
};

TEST_F(SegReaderTest, SegmentCutShortDuringTheRunEndsIt) {
  StreamMap m = MapStream(BuildSegmentStream(ThreeArchives()));
  // The cuts put the end of archive 0 and all of archive 1's header in disk.002, so reading runs
  // past that file's real end.
  WriteSet(ThreeArchives(), {0, {static_cast<int64_t>(m.Arc[0]) + 50, static_cast<int64_t>(m.Arc[1])}});
  ShrinkingFileSystem fs;
  std::string message;
  {
    testing::ScopedFileSys scoped(&fs);
    message = RunExpectingFailure();
  }
  EXPECT_EQ(message, "(TSegReader) Segment file ended early: disk.002");
  EXPECT_TRUE(TempLeftovers().empty());
}

// The temporary archive copy on a work disk that fills up: a full disk is named
// as such, any other write error stays what it is, and no temporary file is left.
TEST_F(SegReaderTest, FullWorkDiskIsReportedAsNoRoomForTheTemporaryArchive) {
  WriteSet(ThreeArchives(), {});
  struct Case {
    int code;
    std::string message;
  } cases[] = {
      {testing::kDiskFullCode, "Not enough disk space for the temporary archive file " + reader.TempArcName()},
      {testing::kOtherWriteErrorCode, "Stream write error"},
  };
  for (const Case& c : cases) {
    // Writes to the temporary archive file fail with the case's error code.
    testing::FailingWritesFileSystem fs(".$A$", 40, c.code);
    std::string message;
    {
      testing::ScopedFileSys scoped(&fs);
      message = RunExpectingFailure();
    }
    EXPECT_EQ(message, c.message);
    // A failed write must not leave the temporary archive behind.
    EXPECT_TRUE(TempLeftovers().empty());
  }
}

}  // namespace
}  // namespace zub
