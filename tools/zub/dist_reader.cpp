/*
 * Finds a distribution from a command-line path and walks it, handing every archive and member to
 * a DistVisitor. LocateDistribution uses the file kind and the first bytes to decide whether the
 * path is a segment set (a folder, a segment file, or a one-file program that carries one) or a
 * single compressed file. WalkDistribution then either reads the single archive directly or reads
 * the whole set through DistributionMount, SegmentStream and SegSetReader, where SetWalk hands
 * each archive to WalkArchive. Failures reach the caller as EDistError naming the segment, archive
 * or member place, built by DescribeArchive, ArchivePlace and MemberPlace.
 */
#include "tools/zub/dist_reader.h"

#include <cstring>
#include <memory>

#include "archive/member_reader.h"
#include "base/file_system.h"
#include "base/path.h"
#include "segment/one_file_view.h"
#include "segment/seg_records.h"
#include "segment/seg_set_reader.h"
#include "segment/seg_stream.h"

namespace zub {

namespace {

// Segment files are read in large blocks; the set reader still takes them in 8 KB transfers.
constexpr int32_t kFileBlock = 262144;

// The segments of a distribution folder, as zub finds them: one that is
// missing or wrong ends the walk with a message, where the setup program would
// ask for the disk.
class DistributionMount : public SegmentMount {
 public:
  DistributionMount(std::string dir, std::string baseName) : dir_(std::move(dir)), base_(std::move(baseName)) {}

  // The segment stream calls this each time it needs segment number. The file is probed first so
  // that each way of being absent or wrong gets its own message, and it is opened only after a
  // Found probe.
  std::unique_ptr<Stream> Open(uint16_t number) override {
    const std::string name = SegmentName(number);
    // The name is built before the check so that the message can name the segment that lies past
    // the limit.
    if (number > kMaxSegments)
      throw EDistError(name + ": the set goes on past " + SegmentName(kMaxSegments) +
                       ", and the setup program reads no more than " + std::to_string(kMaxSegments) + " disks");
    const std::string path = SegmentFilePath(dir_, name);
    const SegmentProbe probe = ProbeSegmentFile(path, number, ShareMode::DenyWrite);
    switch (probe.State) {
      case SegmentFileState::Missing:
        // A missing first segment means the folder is not a distribution at all, rather than a set
        // that was cut short.
        if (number == 1) throw EDistError(HostPath(dir_) + " is not a distribution: it holds no " + name);
        throw EDistError(name + ": segment missing (the set goes on after " + SegmentName(number - 1) +
                         ", or a segment is cut short); the setup program asks for this disk");
      case SegmentFileState::NotAFile:
        throw EDistError(name + ": " + HostPath(path) + " is " + FileKindText(probe.Kind) + ", not a segment file");
      case SegmentFileState::CannotOpen:
        throw EDistError(name + ": cannot open " + HostPath(path) + ": " + probe.Reason);
      case SegmentFileState::TooShort:
        throw EDistError(name + ": too short for a segment identification record");
      case SegmentFileState::NotASegment:
        throw EDistError(name + ": not a segment file (no \"SSeg\" record)");
      case SegmentFileState::WrongNumber:
        throw EDistError(name + ": carries segment number " + std::to_string(probe.Number) + ", expected " +
                         std::to_string(number) + "; the setup program asks for the right disk");
      case SegmentFileState::Found:
        break;
    }
    std::unique_ptr<FileStream> file;
    try {
      // The file can still change between the probe and the open, so a failure here is reported
      // with the system's reason.
      file = FileSys().OpenRead(path, ShareMode::DenyWrite);
    } catch (const Exception&) {
      throw EDistError(name + ": cannot open " + HostPath(path) + ": " + LastSystemError());
    }
    // Sizes are recorded in the order the segments are opened; WalkDistribution adds them up for
    // its summary.
    sizes_.push_back(file->Size());
    return std::make_unique<ReadAheadStream>(std::move(file), kFileBlock);
  }

  std::string SegmentName(uint16_t number) const override { return SegmentFileName(base_, "", number); }
  // Of the segment files opened, in order.
  const std::vector<int64_t>& Sizes() const { return sizes_; }

 private:
  std::string dir_;
  std::string base_;
  std::vector<int64_t> sizes_;
};

// Reads the members of one archive in place and hands each to the visitor.
void WalkArchive(Stream& archive, DistArchive& arc, DistVisitor& visitor, const SegmentStream* segments) {
  ArchiveMemberReader members(archive, nullptr);
  arc.MethodId = members.MethodId();
  arc.TotalSize = members.ArchiveHeader().TotalSize;
  visitor.Archive(arc);
  while (members.Next()) {
    DistMember m;
    m.Name = members.Name();
    m.Header = members.Header();
    // With a scan list, a member is selected only when its name is in the list, where -1 means
    // absent. An archive without a list selects every member.
    m.ScanEntry = arc.HasScanList ? arc.ScanIndex->Find(m.Name) : -1;
    m.Selected = !arc.HasScanList || m.ScanEntry >= 0;
    m.BeyondTotal = members.ReachedTotal();
    m.Available = members.Available();
    // In a set, a member's segment is the one in which its header was read. A single file reports
    // the file name held in StartSegment instead.
    m.Segment = segments ? segments->SegmentName() : arc.StartSegment;
    m.Source = segments;
    members.Count();
    {
      SliceStream data(archive, m.Header.CompressedSize);
      visitor.Member(arc, m, data);
    }
    // Where a member's data ends is unknown past a negative size.
    if (m.Header.CompressedSize < 0) break;
    members.SkipData();
  }
  // Both early-end cases are reported as archive problems rather than errors, so the members that
  // came before them are kept.
  switch (members.Ended()) {
    case MemberHeaderRead::NameCut:
      visitor.ArchiveProblem(arc, "a member header whose name the archive cuts short: the setup program ends the "
                                  "archive there and leaves the member out");
      break;
    case MemberHeaderRead::NegativeNameLength:
      visitor.ArchiveProblem(arc, "a member header with a negative name length: the setup program ends the archive "
                                  "there and leaves the rest out");
      break;
    default:
      break;
  }
  visitor.ArchiveDone(arc);
}

// The set reader's findings, handed on to the command's visitor.
class SetWalk : public SegSetVisitor {
 public:
  SetWalk(DistVisitor& visitor, const SegmentStream& segments) : visitor_(visitor), segments_(segments) {}

  // An archive block out of sequence becomes only a warning, and the set reader reads on.
  void Skipped(const TSegArcHeader& header, uint16_t wanted) override {
    visitor_.Warnings.push_back(segments_.SegmentName() + ": archive block " + std::to_string(header.ArcNumber) +
                                " stands where archive block " + std::to_string(wanted) +
                                " is wanted; the setup program reads it through and skips it");
  }

  void Archive(TSegArc& entry, const TSegArcHeader& header, Stream& data) override {
    DistArchive arc;
    arc.Index = entry.ArcNumber;
    arc.Template = entry.Template;
    arc.ArcFlags = entry.ArcFlags;
    arc.RecordLen = entry.RecordLen;
    // The names move: nothing reads the entry's list after its archive, and
    // every list of the set is held from the start.
    arc.ScanNames = std::move(entry.ArcFiles);
    // Clear leaves the moved-from list in a known empty state.
    entry.ArcFiles.Clear();
    arc.HasScanList = true;
    arc.ScanIndex = std::make_shared<FoldedNameIndex>(arc.ScanNames);
    arc.ArcSize = header.ArcSize;
    arc.StartSegment = segments_.SegmentName();
    try {
      // Errors that already name their place pass unchanged. Any other Exception is prefixed with
      // the archive's description, as in "SEGMENT, archive 3 (TEMPLATE): TEXT".
      WalkArchive(data, arc, visitor_, &segments_);
    } catch (const EDistError&) {
      throw;
    } catch (const ESegError&) {
      throw;
    } catch (const Exception& e) {
      throw EDistError(DescribeArchive(arc) + ": " + e.Message());
    }
  }

 private:
  DistVisitor& visitor_;
  const SegmentStream& segments_;
};

}  // namespace

// Gives "SEGMENT, archive N (TEMPLATE)", leaving out any part whose string is empty; the template
// is escaped for the terminal.
std::string DescribeArchive(const DistArchive& arc) {
  std::string s;
  if (!arc.StartSegment.empty()) s = arc.StartSegment + ", ";
  s += "archive " + std::to_string(arc.Index);
  if (!arc.Template.empty()) s += " (" + Printable(arc.Template) + ")";
  return s;
}

std::string MemberPlace(const DistArchive& arc, const DistMember& m) {
  return MemberPlace(ArchivePlace(arc, m), m.Name);
}

std::string MemberPlace(const std::string& archivePlace, const std::string& memberName) {
  return archivePlace + (archivePlace.empty() ? "" : ", ") + "member " + Printable(memberName);
}

// Unlike DescribeArchive, this names the member's own segment. When the source stream now stands
// in a different segment, it gives "FIRST to CURRENT".
std::string ArchivePlace(const DistArchive& arc, const DistMember& m) {
  std::string s;
  if (!m.Segment.empty()) {
    s = m.Segment;
    if (m.Source && m.Source->SegmentName() != m.Segment) s += " to " + m.Source->SegmentName();
    s += ", ";
  }
  s += "archive " + std::to_string(arc.Index);
  if (!arc.Template.empty()) s += " (" + Printable(arc.Template) + ")";
  // With neither a start segment nor a member segment the place is empty, and MemberPlace then
  // gives only "member NAME" with no leading comma.
  if (arc.StartSegment.empty() && m.Segment.empty()) s = "";
  return s;
}

DistLocation LocateDistribution(const std::string& hostPath) {
  FileSystem& fs = FileSys();
  DistLocation where;
  const std::string core = ArgumentPath(hostPath, "distribution");
  const FileKind kind = fs.KindOf(core);
  if (kind == FileKind::None) throw EDistError(hostPath + ": " + LastSystemError());
  // A folder is taken as a set of segments named after the base "disk".
  if (kind == FileKind::Directory) {
    where.IsSet = true;
    where.Dir = core;
    where.BaseName = "disk";
    return where;
  }
  if (kind != FileKind::Regular)
    throw EDistError(hostPath + " is " + FileKindText(kind) + ", not a distribution or a compressed file");
  std::unique_ptr<FileStream> f;
  try {
    f = fs.OpenRead(core, ShareMode::DenyWrite);
  } catch (const Exception&) {
    throw EDistError("cannot open " + hostPath + ": " + LastSystemError());
  }
  uint8_t start[5] = {};
  const int32_t got = ReadFully(*f, start, 5);
  // A program image is opened as a one-file program. If it has a view of its segments, it is read
  // as a set; if it has none, it falls through to the signature checks below.
  if (got >= 2 && start[0] == 'M' && start[1] == 'Z') {
    OneFileProgram program;
    try {
      program = OpenOneFileProgram(fs, fs.ExpandFileName(core));
    } catch (const EOneFileError& e) {
      throw EDistError(hostPath + ": a damaged one-file program: " + e.Message());
    }
    if (program.Kind == ProgramKind::PlainProgram)
      throw EDistError(hostPath + ": a setup program that carries no distribution (zub pack --one-file makes one "
                                  "that does)");
    if (program.View) {
      where.IsSet = true;
      where.Program = std::move(program.View);
      where.Dir = ExcludeTrailingBackslash(where.Program->Dir());
      where.BaseName = kSegmentBaseName;
      return where;
    }
  }
  // A segment file stands for its whole set.
  if (got >= 4 && std::memcmp(start, "SSeg", 4) == 0) {
    // The base name is the file name without its last extension, so "name.ext" gives "name"; the
    // mount derives every segment's name from it.
    std::string name = ExtractFileName(core);
    size_t dot = name.rfind('.');
    where.IsSet = true;
    where.Dir = ExcludeTrailingBackslash(ExtractFilePath(core));
    where.BaseName = dot == std::string::npos ? name : name.substr(0, dot);
    return where;
  }
  // Checking got first keeps a file shorter than five bytes from matching on its zero-filled tail.
  if (got < 5 || std::memcmp(start, kArchiveSignature, 5) != 0)
    throw EDistError(hostPath + " is neither a distribution nor a compressed file: it begins with neither a segment "
                                "record (\"SSeg\") nor a compressed file header (\"KRDA\")");
  where.File = core;
  return where;
}

DistSummary WalkDistribution(const DistLocation& where, DistVisitor& visitor) {
  DistSummary summary;
  // A single compressed file is one archive spanning the whole file, and it has no scan list, so
  // every member is selected.
  if (!where.IsSet) {
    summary.IsSet = false;
    std::unique_ptr<FileStream> f;
    try {
      f = FileSys().OpenRead(where.File, ShareMode::DenyWrite);
    } catch (const Exception&) {
      throw EDistError("cannot open " + HostPath(where.File) + ": " + LastSystemError());
    }
    DistArchive arc;
    arc.StartSegment = ExtractFileName(where.File);
    arc.ArcSize = f->Size();
    summary.ArchiveCount = 1;
    summary.SegmentBytes = arc.ArcSize;
    ReadAheadStream file(std::move(f), kFileBlock);
    SliceStream archive(file, arc.ArcSize);
    try {
      WalkArchive(archive, arc, visitor, nullptr);
    } catch (const EDistError&) {
      throw;
    } catch (const Exception& e) {
      throw EDistError(HostPath(where.File) + ": " + e.Message());
    }
    return summary;
  }

  // A one-file program's segments are read out of it as files of its directory.
  std::unique_ptr<ScopedFileSys> program;
  // This object is declared first, so it is destroyed only after the mount, stream and reader that
  // open files through FileSys() are gone.
  if (where.Program) program = std::make_unique<ScopedFileSys>(*where.Program);
  DistributionMount mount(where.Dir, where.BaseName);
  SegmentStream segments(mount);
  SegSetReader set(segments, 0);
  SetWalk walk(visitor, segments);
  TSegArcList archives;
  try {
    set.Read(archives, walk);
  } catch (const EDistError&) {
    // An EDistError thrown by the mount already names its segment, so it passes unchanged.
    throw;
  } catch (const Exception& e) {
    // The setup program's own words, with the place.
    throw EDistError(segments.SegmentName() + ", " + set.Place() + ": " + SegErrorText(e));
  }
  summary.ArchiveCount = static_cast<int>(archives.Count());
  // Segments 1 up to the number the stream reached are listed, so reaching segment 3 lists three
  // names.
  for (int n = 1; n <= segments.SegmentNumber(); ++n)
    summary.Segments.push_back(SegmentFileName(where.BaseName, "", static_cast<uint32_t>(n)));
  // The sizes come from the mount in opening order, and the loop adds them into SegmentBytes.
  summary.SegmentSizes = mount.Sizes();
  for (int64_t size : summary.SegmentSizes) summary.SegmentBytes += size;
  return summary;
}

}  // namespace zub
