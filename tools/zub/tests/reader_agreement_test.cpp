// Holds `zub test` against the setup program's segment reader: every set of
// the table (the segment reader's damage table, and further shapes: records out
// of order, a lower archive number, long scan lists, damage the setup program
// does not look for) goes through both. They accept and reject the same sets,
// except where zub is stricter on purpose; there zub's report says what the
// setup program does instead. A set both accept is written alike by the setup
// program's expansion and by `zub extract --flat`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/arc_writer.h"
#include "archive/tests/arc_test_util.h"
#include "base/file_system.h"
#include "base/little_endian.h"
#include "base/path.h"
#include "segment/seg_reader.h"
#include "segment/seg_writer.h"
#include "segment/tests/seg_damage_table.h"
#include "segment/tests/seg_test_support.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::MapStream;
using testing::MemberDef;
using testing::RawHeader;
using testing::StreamMap;
using testing::TempDir;

const char kTemplateRoot[] = "c:\\app";

struct Verdict {
  bool Accepted = false;
  std::string Message;  // the setup program's exception, or zub's stderr
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the zub binary; stdout is dropped, stderr returned.
Verdict Zub(const std::string& args, const std::string& errFile) {
  std::string cmd = std::string(ZUB_BINARY) + " " + args + " >/dev/null 2>" + Quote(errFile);
  int status = std::system(cmd.c_str());
  Verdict v;
  v.Accepted = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  v.Message = testing::ReadFile(CorePath(errFile));
  return v;
}

// Every file below dir, relative name -> content.
void Collect(const std::string& dir, const std::string& rel, std::map<std::string, std::string>& files) {
  for (const FindEntry& e : NativeFileSys().Enumerate(dir + "\\*.*")) {
    if (e.Attributes & faDirectory)
      Collect(dir + "\\" + e.Name, rel + e.Name + "\\", files);
    else
      files[rel + e.Name] = testing::ReadFile(dir + "\\" + e.Name);
  }
}

std::string Stored(const std::vector<std::pair<std::string, std::string>>& members) {
  Bytes b = testing::StoredArchive(members);
  return std::string(b.begin(), b.end());
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

int32_t SumOf(const std::string& s) {
  int32_t sum = 0;
  for (unsigned char c : s) sum += c;
  return sum;
}

// A compressed file built member by member with the writer.
Bytes Archive(const std::function<void(TArcWriter&)>& add, int32_t totalSize = -1) {
  MemoryStream out;
  TArcWriter w(out, "LH5");
  add(w);
  if (totalSize >= 0) w.SetTotalSize(totalSize);
  w.Finish();
  return out.Data();
}

std::string Text(size_t size) {
  std::string s;
  while (s.size() < size) s += "the setup program reads the set as zub does, " + std::to_string(s.size()) + "\r\n";
  s.resize(size);
  return s;
}

// One archive with the given data and scan names.
TSegSetArchive OneArchive(const Bytes& data, std::vector<std::string> scan, const std::string& dir = "x") {
  TSegSetArchive a;
  a.Template = std::string(kTemplateRoot) + "\\" + dir + "\\*.*";
  a.ScanNames = std::move(scan);
  a.ArchiveData = data;
  return a;
}

Bytes ThreeArchiveStream() { return BuildSegmentStream(testing::ThreeArchives(kTemplateRoot)); }

// Moves the byte range [from, to) of s so that it starts at `at` (before the move).
Bytes MoveRange(const Bytes& s, size_t from, size_t to, size_t at) {
  Bytes range(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to));
  Bytes rest(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(from));
  rest.insert(rest.end(), s.begin() + static_cast<std::ptrdiff_t>(to), s.end());
  size_t insertAt = at > from ? at - (to - from) : at;
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(insertAt), range.begin(), range.end());
  return rest;
}

// What the two readers are to make of a set.
struct Shape {
  const char* Name;
  // Writes the segment files of the set into dir (base name "disk").
  std::function<void(const std::string& dir)> Write;
  // Empty: both accept or both reject. Otherwise the setup program accepts,
  // zub rejects, and zub's report says this about what the setup program does.
  std::string OnlyZubRejects;
  // For a set both reject: zub names the failure in the setup program's own
  // words (the setup program's message without its "(TSegReader) " prefix).
  bool SameWords = true;
};

void WriteStream(const std::string& dir, const Bytes& stream, const TSegLayout& layout = {5000, {}}) {
  std::vector<Bytes> segments = CutSegmentStream(stream, layout);
  for (size_t i = 0; i < segments.size(); ++i)
    testing::WriteFile(dir + "\\" + SegmentFileName("disk", "", static_cast<uint32_t>(i + 1)),
                       std::string(segments[i].begin(), segments[i].end()));
}

// The three-archive set with its logical stream edited.
std::function<void(const std::string&)> EditedThreeArchives(testing::StreamEdit edit) {
  return [edit](const std::string& dir) {
    Bytes s = ThreeArchiveStream();
    if (edit) edit(s, MapStream(s));
    WriteStream(dir, s);
  };
}

std::vector<Shape> Shapes() {
  std::vector<Shape> shapes;
  shapes.push_back({"intact", EditedThreeArchives(nullptr), "", true});
  // The damage table of the segment reader's tests.
  for (const testing::SetDamage& d : testing::SetDamageTable())
    shapes.push_back({d.Name, EditedThreeArchives(d.Edit), "", true});

  // Records out of order.
  shapes.push_back({"archive blocks 0 and 1 swapped",
                    EditedThreeArchives([](Bytes& s, const StreamMap& m) { s = MoveRange(s, m.Arc[1], m.Arc[2], m.Arc[0]); }),
                    "", true});
  shapes.push_back({"archive block 0 between the scan blocks",
                    EditedThreeArchives([](Bytes& s, const StreamMap& m) { s = MoveRange(s, m.Arc[0], m.Arc[1], m.Scan[1]); }),
                    "", true});
  // A lower archive number: a second copy of archive block 0 before block 1,
  // which both read through and skip.
  shapes.push_back({"archive block 0 twice", EditedThreeArchives([](Bytes& s, const StreamMap& m) {
                      Bytes copy(s.begin() + static_cast<std::ptrdiff_t>(m.Arc[0]),
                                 s.begin() + static_cast<std::ptrdiff_t>(m.Arc[1]));
                      s.insert(s.begin() + static_cast<std::ptrdiff_t>(m.Arc[1]), copy.begin(), copy.end());
                    }),
                    "", true});
  // Long scan lists: many names across several segments, and one that expands past the limit.
  shapes.push_back({"scan list of 3000 names",
                    [](const std::string& dir) {
                      std::vector<std::string> names;
                      Bytes data = Archive([&](TArcWriter& w) {
                        for (int i = 0; i < 3000; ++i) {
                          names.push_back("file" + std::to_string(i) + ".txt");
                          w.AddBytes(MemberDef(names.back(), coNone), std::to_string(i));
                        }
                      });
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, names)}), {3000, {}});
                    },
                    "", true});
  shapes.push_back({"scan list expanding past 4 MB",
                    [](const std::string& dir) {
                      TSegSetArchive a = OneArchive(ToBytes(Stored({{"a.txt", "a"}})), {});
                      a.RecordLen = 8000;
                      std::string list;
                      while (list.size() <= 4u * 1024 * 1024) list += "a.txt" + std::string(7995, '\0');
                      a.ScanListData = Archive([&](TArcWriter& w) { w.AddBytes(MemberDef("scan.lst", coRLE), list); });
                      WriteStream(dir, BuildSegmentStream({a}));
                    },
                    "", true});

  // Damage in members that both readers reject.
  shapes.push_back({"coded member damaged",
                    [](const std::string& dir) {
                      Bytes data = Archive([](TArcWriter& w) { w.AddBytes(MemberDef("t.txt", coLZH5), Text(30000)); });
                      data[data.size() - 40] ^= 0x55;
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, {"t.txt"})}));
                    },
                    "", false});
  shapes.push_back({"locked member",
                    [](const std::string& dir) {
                      MemoryStream out;
                      TArcWriter w(out, "LH5", 0x1234);
                      w.AddBytes(MemberDef("locked.txt", coLZH5, 1), Text(3000));
                      w.Finish();
                      WriteStream(dir, BuildSegmentStream({OneArchive(out.Data(), {"locked.txt"})}));
                    },
                    "", false});
  shapes.push_back({"member name that climbs out",
                    [](const std::string& dir) {
                      WriteStream(dir, BuildSegmentStream({OneArchive(ToBytes(Stored({{"..\\up.txt", "up"}})),
                                                                      {"..\\up.txt"})}));
                    },
                    "", false});
  shapes.push_back({"member with a negative size",
                    [](const std::string& dir) {
                      Bytes data = Archive(
                          [](TArcWriter& w) { 
                            TMemberHeader h = RawHeader("neg.txt", "abc", coNone, 0);
                            h.ExpandedSize = -5;
                            w.AddRaw(h, "neg.txt", "abc");
                          },
                          10);
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, {"neg.txt"})}));
                    },
                    "", false});
  shapes.push_back({"segment 2 missing",
                    [](const std::string& dir) {
                      WriteStream(dir, ThreeArchiveStream());
                      NativeFileSys().Delete(dir + "\\disk.002");
                    },
                    "", false});
  shapes.push_back({"segment 2 carries number 3",
                    [](const std::string& dir) {
                      std::vector<Bytes> segments = CutSegmentStream(ThreeArchiveStream(), {5000, {}});
                      PutLE16(segments[1].data() + 6, 3);
                      for (size_t i = 0; i < segments.size(); ++i)
                        testing::WriteFile(dir + "\\" + SegmentFileName("disk", "", static_cast<uint32_t>(i + 1)),
                                           std::string(segments[i].begin(), segments[i].end()));
                    },
                    "", false});

  // Where zub is stricter on purpose.
  shapes.push_back({"stored member with a bad checksum",
                    [](const std::string& dir) {
                      Bytes data = Archive([](TArcWriter& w) {
                        w.AddRaw(RawHeader("s.txt", "hello", coNone, SumOf("hello") + 1), "s.txt", "hello");
                      });
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, {"s.txt"})}));
                    },
                    "the setup program does not test it", true});
  shapes.push_back({"stored member shorter than its size",
                    [](const std::string& dir) {
                      Bytes data = Archive([](TArcWriter& w) {
                        w.AddRaw(RawHeader("s.txt", "hello", coNone, SumOf("hello"), 0, 7), "s.txt", "hello");
                      });
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, {"s.txt"})}));
                    },
                    "the setup program does not check that", true});
  shapes.push_back({"member after the archive's total",
                    [](const std::string& dir) {
                      Bytes data = Archive([](TArcWriter& w) {
                        w.AddBytes(MemberDef("full.txt", coNone), "some bytes");
                        w.AddBytes(MemberDef("empty.txt", coNone), "");
                      });
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, {"full.txt", "empty.txt"})}));
                    },
                    "the setup program never writes it", true});
  shapes.push_back({"scan list names a missing file",
                    [](const std::string& dir) {
                      WriteStream(dir, BuildSegmentStream({OneArchive(ToBytes(Stored({{"a.txt", "a"}})),
                                                                      {"a.txt", "ghost.txt"})}));
                    },
                    "the setup program leaves it out", true});
  shapes.push_back({"damaged member outside the scan list",
                    [](const std::string& dir) {
                      Bytes data = Archive([](TArcWriter& w) {
                        w.AddBytes(MemberDef("a.txt", coLZH5), Text(2000));
                        w.AddRaw(RawHeader("junk.bin", "\x01\x02\x03\x04", coLZH5, 0, 0, 100), "junk.bin", "\x01\x02\x03\x04");
                      });
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, {"a.txt"})}));
                    },
                    "the setup program never expands it", true});
  shapes.push_back({"member of an unknown method",
                    [](const std::string& dir) {
                      Bytes data = Archive([](TArcWriter& w) {
                        w.AddBytes(MemberDef("a.txt", coNone), "a");
                        w.AddRaw(RawHeader("odd.bin", "odd", 9, SumOf("odd")), "odd.bin", "odd");
                      });
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, {"a.txt", "odd.bin"})}));
                    },
                    "the setup program passes over it", true});
  shapes.push_back({"member header cut short by the archive's end",
                    [](const std::string& dir) {
                      Bytes data = Archive([](TArcWriter& w) { w.AddBytes(MemberDef("a.txt", coNone), "a"); });
                      uint8_t raw[kMemberHeaderSize];
                      PackMemberHeader(RawHeader("cut-name.txt", "b", coNone, 'b'), raw);
                      data.insert(data.end(), raw, raw + kMemberHeaderSize);
                      data.insert(data.end(), {'c', 'u', 't'});
                      WriteStream(dir, BuildSegmentStream({OneArchive(data, {"a.txt"})}));
                    },
                    "the setup program ends the archive there", true});
  return shapes;
}

class ReaderAgreementTest : public ::testing::Test {
 protected:
  TempDir root;

  Verdict SetupReads(const std::string& dir, const std::string& work) {
    NativeFileSys().MakeDirectory(work);
    testing::RecordingDialogs dialogs;  // every box is cancelled, as a silent run answers it
    TSegSetReader reader;
    reader.SetSegBaseName("disk");
    reader.SetSegDir(dir);
    reader.SetSegTmpDir(root / "temp");
    reader.SegPopUp = false;
    reader.Dlg = &dialogs;
    // Every file flat into the work folder, as the preparing window puts it.
    reader.OnCheckFile = [&work](std::string& path, TCProcessMode) { path = work + "\\" + ExtractFileName(path); };
    Verdict v;
    try {
      reader.ExpandSegments();
      v.Accepted = true;
    } catch (const Exception& e) {
      v.Message = e.Message();
    }
    return v;
  }
};

TEST_F(ReaderAgreementTest, ZubTestAndTheSetupProgramReadEverySetAlike) {
  int n = 0;
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.Name);
    const std::string dir = root / ("set" + std::to_string(n));
    const std::string work = root / ("work" + std::to_string(n));
    const std::string out = root / ("out" + std::to_string(n));
    ++n;
    NativeFileSys().MakeDirectory(dir);
    shape.Write(dir);

    Verdict setup = SetupReads(dir, work);
    Verdict zub = Zub("test " + Quote(HostPath(dir)) + " -q", HostPath(root / "err.txt"));
    if (shape.OnlyZubRejects.empty()) {
      EXPECT_EQ(zub.Accepted, setup.Accepted) << "setup: " << setup.Message << "\nzub: " << zub.Message;
    } else {
      EXPECT_TRUE(setup.Accepted) << setup.Message;
      EXPECT_FALSE(zub.Accepted);
      EXPECT_NE(zub.Message.find(shape.OnlyZubRejects), std::string::npos) << zub.Message;
    }
    if (!setup.Accepted && shape.SameWords) {
      std::string words = setup.Message;
      if (words.rfind("(TSegReader) ", 0) == 0) words = words.substr(13);
      EXPECT_NE(zub.Message.find(words), std::string::npos) << "setup: " << setup.Message << "\nzub: " << zub.Message;
    }
    if (setup.Accepted && zub.Accepted) {
      // Both read it: the work folder and `zub extract --flat` hold the same files.
      Verdict x = Zub("extract " + Quote(HostPath(dir)) + " -q --flat -d " + Quote(HostPath(out)),
                      HostPath(root / "err.txt"));
      EXPECT_TRUE(x.Accepted) << x.Message;
      std::map<std::string, std::string> expanded, extracted;
      Collect(work, "", expanded);
      Collect(out, "", extracted);
      EXPECT_FALSE(expanded.empty());
      EXPECT_TRUE(expanded == extracted);
    }
    testing::RemoveTree(dir);
    testing::RemoveTree(work);
    testing::RemoveTree(out);
  }
}

}  // namespace
}  // namespace zub
