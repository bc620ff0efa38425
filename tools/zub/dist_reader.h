// Walks a distribution (the segment files disk.001, disk.002 ... of a set) or a
// single compressed file without temporary files: the segments are read as one
// forward-only byte stream, each archive's members are handed to a visitor with
// their stored data as a bounded stream. Memory stays small whatever the size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/arc_format.h"
#include "base/exceptions.h"
#include "base/stream.h"

namespace zub {

// A damaged or unreadable distribution; the message names the file and record.
ZUB_DECLARE_EXCEPTION(EDistError, Exception);

// The segment payloads joined into one stream that only moves forward.
class SegmentSource : public Stream {
 public:
  // dir is a core path; segments are baseName.001, baseName.002 ...
  SegmentSource(std::string dir, std::string baseName);
  ~SegmentSource() override;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  // Only forward moves (and asking for the position) are possible.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return INT64_MAX; }

  // The segment being read, e.g. "disk.002" (empty before the first).
  const std::string& SegmentName() const { return name_; }
  uint16_t SegmentNumber() const { return number_; }
  int SegmentsOpened() const { return number_; }
  int64_t SegmentBytesRead() const { return segBytes_; }

 private:
  void OpenNext();

  std::string dir_;
  std::string base_;
  std::string name_;
  uint16_t number_ = 0;
  std::unique_ptr<Stream> file_;
  int64_t remaining_ = 0;  // payload bytes left in the open segment
  int64_t position_ = 0;   // in the logical stream
  int64_t segBytes_ = 0;   // total segment file bytes opened
};

struct DistArchive {
  int Index = 0;              // position in the set, 0 first
  std::string Template;       // empty for a lone compressed file
  uint8_t ArcFlags = 0;
  int32_t RecordLen = 0;
  std::vector<std::string> ScanNames;
  bool HasScanList = false;   // false for a lone compressed file: every member is expanded
  int64_t ArcSize = 0;
  std::string MethodId;
  int32_t TotalSize = 0;
  std::string StartSegment;   // segment in which the archive block begins
};

struct DistMember {
  std::string Name;
  TMemberHeader Header;
  bool Selected = true;       // named by the scan list: the setup program expands it
  std::string Segment;        // segment in which its header was read (empty for a lone file)
  // The setup program's expansion stops once the sizes of the members before
  // reach the archive header's TotalSize: this member is then never written.
  bool BeyondTotal = false;
  const SegmentSource* Source = nullptr;  // where the reader is now, for members that span segments
};

class DistVisitor {
 public:
  virtual ~DistVisitor() = default;
  virtual void Archive(const DistArchive&) {}
  // data holds the member's CompressedSize stored bytes; what is not read is skipped.
  virtual void Member(const DistArchive&, const DistMember&, SliceStream& data) = 0;
  virtual void ArchiveDone(const DistArchive&) {}
};

struct DistSummary {
  std::vector<std::string> Segments;  // names of the segment files read
  int64_t SegmentBytes = 0;
  int ArchiveCount = 0;
  bool IsSet = true;
};

// Where a distribution is: a directory with disk.001 ..., a segment file, or a compressed file.
struct DistLocation {
  bool IsSet = false;
  std::string Dir;       // core path of the segment directory
  std::string BaseName;  // "disk"
  std::string File;      // core path of a lone compressed file
};
DistLocation LocateDistribution(const std::string& hostPath);

// Reads the whole distribution, calling the visitor for every archive and member.
// Raises EDistError (or the archive engine's exceptions, with their place added).
DistSummary WalkDistribution(const DistLocation& where, DistVisitor& visitor);

// Where the reader is, for messages: "disk.002, archive 1 (data\*.*)".
std::string DescribeArchive(const DistArchive& arc);

// Names as the scan list selects them: without regard to letter case.
bool NameSelected(const std::vector<std::string>& scanNames, const std::string& name);

}  // namespace zub
