// Walks a distribution (the segment files disk.001, disk.002 ... of a set, in
// a folder or carried by a one-file program) or a single compressed file for
// the zub commands. The set is read by the same
// set reader, member reader and member decoder as the setup program's, so zub
// sees a set as the setup program does; it only mounts the segments its own
// way (a missing one is reported, not asked for) and reads the archives in
// place instead of copying them into temporary files. Memory stays small
// whatever the size of the set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/arc_format.h"
#include "base/exceptions.h"
#include "base/stream.h"
#include "tools/zub/cli_common.h"

namespace zub {

class SegmentStream;
class OneFileView;

// A damaged or unreadable distribution; the message names the file and record.
ZUB_DECLARE_EXCEPTION(EDistError, Exception);

struct DistArchive {
  int Index = 0;              // ArcNumber: the position in the set, 0 first
  std::string Template;       // empty for a lone compressed file
  uint8_t ArcFlags = 0;
  int32_t RecordLen = 0;
  TArcNameList ScanNames;
  bool HasScanList = false;   // false for a lone compressed file: every member is expanded
  std::shared_ptr<const FoldedNameIndex> ScanIndex;  // of ScanNames, when HasScanList
  int64_t ArcSize = 0;
  std::string MethodId;
  int32_t TotalSize = 0;
  std::string StartSegment;   // segment in which the archive block begins
};

struct DistMember {
  std::string Name;
  TMemberHeader Header;
  bool Selected = true;       // named by the scan list: the setup program expands it
  int64_t ScanEntry = -1;     // where its name stands in the archive's ScanIndex, -1 for none
  std::string Segment;        // segment in which its header was read (empty for a lone file)
  // The setup program's expansion stops once the sizes of the members before
  // reach the archive header's TotalSize: this member is then never written.
  bool BeyondTotal = false;
  int64_t Available = 0;      // stored bytes the archive has left for it
  const SegmentStream* Source = nullptr;  // where the reader is now, for members that span segments
};

class DistVisitor {
 public:
  virtual ~DistVisitor() = default;
  virtual void Archive(const DistArchive&) {}
  // data holds the member's stored bytes (at most CompressedSize); what is not read is skipped.
  virtual void Member(const DistArchive&, const DistMember&, Stream& data) = 0;
  virtual void ArchiveDone(const DistArchive&) {}
  // Damage that ends an archive early, worded as what the setup program does.
  virtual void ArchiveProblem(const DistArchive&, const std::string& problem) {}
  // What the setup program passes over without harm.
  MessageList Warnings;
};

struct DistSummary {
  std::vector<std::string> Segments;  // names of the segment files read
  std::vector<int64_t> SegmentSizes;  // their sizes, in the same order
  int64_t SegmentBytes = 0;
  int ArchiveCount = 0;
  bool IsSet = true;
};

// Where a distribution is: a directory with disk.001 ..., a segment file, a
// one-file program, or a compressed file. Anything else (a file of other
// bytes, a FIFO, a device) is refused with what it is.
struct DistLocation {
  bool IsSet = false;
  std::string Dir;       // core path of the segment directory
  std::string BaseName;  // "disk"
  std::string File;      // core path of a lone compressed file
  // A one-file program: its stored files, in the directory Dir names. The
  // walk reads them through it, as the setup program does.
  std::shared_ptr<OneFileView> Program;
};
// Raises EDistError for a damaged one-file program or a setup program that
// carries no distribution.
DistLocation LocateDistribution(const std::string& hostPath);

// Reads the whole distribution, calling the visitor for every archive and member.
// Raises EDistError, with the place, when the set cannot be read on.
DistSummary WalkDistribution(const DistLocation& where, DistVisitor& visitor);

// Where the reader is, for messages: "disk.002, archive 1 (data\*.*)"; names printable.
std::string DescribeArchive(const DistArchive& arc);
// The same with the member: "disk.002 to disk.003, archive 1 (data\*.*), member a.txt".
std::string MemberPlace(const DistArchive& arc, const DistMember& m);
// The same without the member: its segments and archive, "" for a lone compressed file.
std::string ArchivePlace(const DistArchive& arc, const DistMember& m);
// A member's place from those two parts.
std::string MemberPlace(const std::string& archivePlace, const std::string& memberName);

}  // namespace zub
