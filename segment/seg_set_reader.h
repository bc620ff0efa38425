// The records of a segment set, read from its logical stream in the order the
// format lays them out: the set header, a scan block for every archive, then
// the archive blocks. The setup program's segment reader and the zub tool
// read a set through this one reader, so they cannot read it differently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/arc_format.h"
#include "segment/seg_records.h"
#include "segment/seg_stream.h"

namespace zub {

// Limits the reader needs that the format does not state.
// A template text or a scan list record fits the 8192-byte transfer buffer with a closing NUL.
constexpr int32_t kMaxSegmentText = 8191;
// A scan list holds a few names per file; a compressed scan list, or the list
// it expands to, larger than this is damage.
constexpr int32_t kMaxScanListBytes = 4 * 1024 * 1024;
// The reader keeps the names of every scan list while the set is expanded:
// together they name at most this many files, in at most this many bytes
// (32 bytes a name on average at the most files).
constexpr int64_t kMaxScanNames = 262144;
constexpr int64_t kMaxScanNameBytes = 8 * 1024 * 1024;

// The scan names read so far in a set, against the limits above.
struct ScanNameCount {
  int64_t Names = 0;
  int64_t Bytes = 0;
};

// One archive of the set.
class TSegArc {
 public:
  std::string Template;
  std::string TargetDir;  // directory part of Template
  uint16_t ArcNumber = 0;
  uint8_t ArcFlags = 0;
  int32_t RecordLen = 0;  // of the scan list's records
  // Before expansion the scan list's names; afterwards the paths written.
  TArcNameList ArcFiles;
};

// Owns its entries; removing an entry destroys it.
class TSegArcList {
 public:
  size_t Count() const { return items_.size(); }
  TSegArc& operator[](size_t i) { return *items_[i]; }
  const TSegArc& operator[](size_t i) const { return *items_[i]; }
  void Add(std::unique_ptr<TSegArc> entry) { items_.push_back(std::move(entry)); }
  void Delete(size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
  // Takes an entry out of the list without destroying it.
  std::unique_ptr<TSegArc> Extract(size_t i) {
    std::unique_ptr<TSegArc> e = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return e;
  }
  void Exchange(size_t i, size_t j) { std::swap(items_[i], items_[j]); }
  // Destroys the entries front first.
  void Clear() {
    while (!items_.empty()) items_.erase(items_.begin());
  }
  ~TSegArcList() { Clear(); }

 private:
  std::vector<std::unique_ptr<TSegArc>> items_;
};

// What a reader of a set does with what it finds.
class SegSetVisitor {
 public:
  virtual ~SegSetVisitor() = default;
  // Every scan block has been read. Entries may be removed from the list and
  // names from an entry's ArcFiles; the entries must stay in ascending ArcNumber order.
  virtual void BeforeExpand(TSegArcList& list) {}
  // An archive block numbered below the one wanted: its data is read through and dropped.
  virtual void Skipped(const TSegArcHeader& header, uint16_t wanted) {}
  // The archive block of entry; data holds its ArcSize bytes, and what is not
  // read of them is passed over afterwards.
  virtual void Archive(TSegArc& entry, const TSegArcHeader& header, Stream& data) = 0;
};

class SegSetReader {
 public:
  // key: the expansion's Key, which a locked scan list needs.
  SegSetReader(SegmentStream& stream, int32_t key) : stream_(stream), key_(key) {}

  // Reads the set: its scan blocks into list (appended, in order), then the
  // archive block of every entry the visitor leaves in it. Raises ESegError for
  // a broken record, the archive engine's exceptions for a broken scan list, and
  // what the stream raises.
  void Read(TSegArcList& list, SegSetVisitor& visitor);

  // The record being read, for messages: "set header", "scan block 2", "archive block 1".
  const std::string& Place() const { return place_; }

 private:
  TSegSetHeader ReadSetHeader();
  void ReadScan(TSegArc& entry);
  TSegArcHeader FindArchive(uint16_t wanted, SegSetVisitor& visitor);

  SegmentStream& stream_;
  int32_t key_;
  std::string place_;
  ScanNameCount scanNames_;
};

// The scan list that a compressed scan list carries: the first file that the
// expansion writes from it, decoded in memory by the expansion's rules (the
// application's handlers play no part). ESegError when it holds no file or
// expands to more than kMaxScanListBytes.
std::vector<uint8_t> ExpandScanList(const std::vector<uint8_t>& compressed, int32_t key);
// The names of a scan list: one per record of recordLen bytes (the last may be
// shorter), each up to its first NUL, trailing blanks removed. They are added
// to count; ESegError when that passes kMaxScanNames or kMaxScanNameBytes.
TArcNameList ScanListNames(const std::vector<uint8_t>& list, int32_t recordLen, ScanNameCount& count);

}  // namespace zub
