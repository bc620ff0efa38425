// Writes a segment set: the logical stream (set header, scan blocks, archive
// blocks) laid across disk.001, disk.002 ... either up to a size limit per
// segment file or at cut points chosen by the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/stream.h"
#include "segment/seg_records.h"

namespace zub {

// Where the logical stream is cut into segment files.
struct TSegLayout {
  // Largest segment file in bytes, identification record included; 0 means no limit.
  int64_t SegSize = 0;
  // Offsets in the logical stream at which a new segment begins, ascending. An
  // offset given twice makes a segment with an empty payload (8 bytes).
  std::vector<int64_t> CutPoints;
};

// Writes the logical stream into numbered segment files as it arrives.
class TSegFileSink {
 public:
  TSegFileSink(std::string dir, std::string baseName, TSegLayout layout);
  ~TSegFileSink();

  void Write(const void* data, int64_t count);
  // Closes the last segment; returns the paths written, segment 1 first.
  std::vector<std::string> Finish();

 private:
  void StartSegment();
  int64_t RoomInSegment() const;

  std::string dir_;
  std::string baseName_;
  TSegLayout layout_;
  size_t nextCut_ = 0;
  int64_t offset_ = 0;         // position in the logical stream
  int64_t segmentBytes_ = 0;   // payload bytes in the open segment
  uint16_t number_ = 0;
  std::unique_ptr<FileStream> file_;
  std::vector<std::string> paths_;
};

// One archive of a set.
struct TSegSetArchive {
  std::string Template;                // e.g. "c:\app\*.*": the files go to its directory part
  std::vector<std::string> ScanNames;  // stored names to expand
  uint8_t ArcFlags = 0;
  int32_t RecordLen = 0;               // 0: the longest name plus one
  std::string ArchiveFile;             // the compressed archive, or when empty:
  std::vector<uint8_t> ArchiveData;
  // A ready compressed scan list; when empty it is made from ScanNames.
  std::vector<uint8_t> ScanListData;
};

// Scan list records: each name in RecordLen bytes, NUL-padded.
std::vector<uint8_t> MakeScanList(const std::vector<std::string>& names, int32_t recordLen);
// Appends one such record to list.
void AppendScanRecord(std::vector<uint8_t>& list, const std::string& name, int32_t recordLen);
// The compressed file that carries a scan list as its only stored file.
std::vector<uint8_t> MakeCompressedScanList(const std::vector<std::string>& names, int32_t recordLen);
// The same for the records of a scan list made already.
std::vector<uint8_t> CompressScanList(std::vector<uint8_t> records);

// Writes the whole set; returns the segment paths written.
std::vector<std::string> WriteSegmentSet(const std::string& dir, const std::string& baseName,
                                         const std::vector<TSegSetArchive>& archives,
                                         const TSegLayout& layout);

// The logical stream of a set in memory (for tests and fuzzers).
std::vector<uint8_t> BuildSegmentStream(const std::vector<TSegSetArchive>& archives);
// Cuts a logical stream into segment files in memory, identification records included.
std::vector<std::vector<uint8_t>> CutSegmentStream(const std::vector<uint8_t>& stream, const TSegLayout& layout);

}  // namespace zub
