/*
 * Builds the logical stream of a segment set and writes it through a ByteSink, either into memory
 * or into TSegFileSink. The stream is a set header, then one scan block per archive (header,
 * template text, compressed scan list), then one archive block per archive (header and the archive
 * bytes). TSegFileSink lays the stream across numbered segment files, each starting with its
 * identification record. It opens a new file whenever the size limit is met or the stream offset
 * reaches the next cut point. CutSegmentStream repeats the same cutting byte by byte over a stream
 * held in memory.
 */
#include "segment/seg_writer.h"

#include <algorithm>
#include <cstring>

#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/little_endian.h"
#include "archive/arc_writer.h"

namespace zub {

namespace {

// Chunk size for copying an archive from a file into the stream.
constexpr int64_t kCopyChunk = 65536;

// Every byte of the logical stream goes through one of these.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const void* data, int64_t count) = 0;
};

class VectorSink : public ByteSink {
 public:
  void Write(const void* data, int64_t count) override {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
  }
  std::vector<uint8_t> bytes;
};

class FileSinkAdapter : public ByteSink {
 public:
  explicit FileSinkAdapter(TSegFileSink& sink) : sink_(sink) {}
  void Write(const void* data, int64_t count) override { sink_.Write(data, count); }

 private:
  TSegFileSink& sink_;
};

// A positive RecordLen wins. Otherwise every name fits with at least one trailing NUL: names
// "a.txt" and "setup.exe" give 10, and no names give 1.
int32_t RecordLenFor(const TSegSetArchive& a) {
  if (a.RecordLen > 0) return a.RecordLen;
  size_t longest = 0;
  for (const std::string& n : a.ScanNames) longest = std::max(longest, n.size());
  return static_cast<int32_t>(longest + 1);
}

void WriteArchiveData(ByteSink& out, const TSegSetArchive& a, int64_t size) {
  if (a.ArchiveFile.empty()) {
    // In-memory data; size comes from ArchiveSize, which here is the vector's own length.
    if (size > 0) out.Write(a.ArchiveData.data(), size);
    return;
  }
  auto in = FileSys().OpenRead(a.ArchiveFile, ShareMode::DenyWrite);
  std::vector<uint8_t> buffer(kCopyChunk);
  // Copies exactly the size measured by ArchiveSize, in chunks of at most kCopyChunk bytes.
  for (int64_t left = size; left > 0;) {
    int32_t n = static_cast<int32_t>(std::min(left, kCopyChunk));
    in->ReadBuffer(buffer.data(), n);
    out.Write(buffer.data(), n);
    left -= n;
  }
}

int64_t ArchiveSize(const TSegSetArchive& a) {
  if (a.ArchiveFile.empty()) return static_cast<int64_t>(a.ArchiveData.size());
  int64_t size = FileSys().FileSize(a.ArchiveFile);
  // A negative size means the file could not be measured, which is reported as an open error for
  // that file.
  if (size < 0) throw EFOpenError::ForFile(a.ArchiveFile);
  return size;
}

void WriteSet(ByteSink& out, const std::vector<TSegSetArchive>& archives) {
  // ArcCount is 16 bits wide.
  if (archives.size() > 0xFFFF) throw Exception("Too many archives for one segment set");
  // One scratch buffer packs each header in turn before it is written.
  uint8_t buf[32];
  TSegSetHeader set;
  set.ArcCount = static_cast<uint16_t>(archives.size());
  set.Pack(buf);
  out.Write(buf, TSegSetHeader::Size);

  // All scan blocks come before any archive block, so every scan list is in the stream ahead of
  // the archive data.
  for (const TSegSetArchive& a : archives) {
    if (a.Template.size() > 0xFFFF) throw Exception("Template text too long: " + a.Template);
    int32_t recordLen = RecordLenFor(a);
    std::vector<uint8_t> scan =
        a.ScanListData.empty() ? MakeCompressedScanList(a.ScanNames, recordLen) : a.ScanListData;
    TSegScanHeader h;
    h.TemplateLen = static_cast<uint16_t>(a.Template.size());
    h.ArcFlags = a.ArcFlags;
    h.RecordLen = recordLen;
    h.ScanSize = static_cast<int32_t>(scan.size());
    h.Pack(buf);
    out.Write(buf, TSegScanHeader::Size);
    out.Write(a.Template.data(), static_cast<int64_t>(a.Template.size()));
    out.Write(scan.data(), static_cast<int64_t>(scan.size()));
  }

  // Archive numbers count from 0 in input order. The size is checked before the header because
  // ArcSize is 32-bit.
  for (size_t i = 0; i < archives.size(); ++i) {
    int64_t size = ArchiveSize(archives[i]);
    if (size > INT32_MAX) throw Exception("Archive too large for a segment set");
    TSegArcHeader h;
    h.ArcNumber = static_cast<uint16_t>(i);
    h.ArcSize = static_cast<int32_t>(size);
    h.Pack(buf);
    out.Write(buf, TSegArcHeader::Size);
    WriteArchiveData(out, archives[i], size);
  }
}

}  // namespace

// Segment 1 is created at once, so even an empty stream leaves one file holding only its
// identification record.
TSegFileSink::TSegFileSink(std::string dir, std::string baseName, TSegLayout layout)
    : dir_(std::move(dir)), baseName_(std::move(baseName)), layout_(std::move(layout)) {
  // A segment must carry at least one payload byte, or a size limit could never be met.
  if (layout_.SegSize > 0 && layout_.SegSize <= TSegIdHeader::Size) layout_.SegSize = TSegIdHeader::Size + 1;
  // Sorted cut points let Write and Finish walk them with the single index nextCut_.
  std::sort(layout_.CutPoints.begin(), layout_.CutPoints.end());
  StartSegment();
}

TSegFileSink::~TSegFileSink() = default;

void TSegFileSink::StartSegment() {
  // The previous segment is closed before the next one is created.
  file_.reset();
  if (number_ == 0xFFFF) throw Exception("Too many segments");
  ++number_;
  std::string path = SegmentFilePath(dir_, SegmentFileName(baseName_, "", number_));
  file_ = FileSys().Create(path);
  paths_.push_back(path);
  uint8_t id[TSegIdHeader::Size];
  TSegIdHeader h;
  h.SegNumber = number_;
  h.Pack(id);
  file_->WriteBuffer(id, TSegIdHeader::Size);
  // segmentBytes_ counts payload only; the identification record just written is excluded.
  segmentBytes_ = 0;
}

int64_t TSegFileSink::RoomInSegment() const {
  int64_t room = INT64_MAX;
  // For example, SegSize 1000 with 300 payload bytes written leaves 1000 - 8 - 300 = 692.
  if (layout_.SegSize > 0) room = layout_.SegSize - TSegIdHeader::Size - segmentBytes_;
  // The distance to the next cut is also a limit, so one write never crosses a cut point.
  if (nextCut_ < layout_.CutPoints.size()) room = std::min(room, layout_.CutPoints[nextCut_] - offset_);
  return room;
}

void TSegFileSink::Write(const void* data, int64_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    // Each cut at or before offset_ starts a segment. A duplicate cut therefore yields an empty
    // segment, and a cut at 0 leaves segment 1 empty.
    while (nextCut_ < layout_.CutPoints.size() && layout_.CutPoints[nextCut_] <= offset_) {
      StartSegment();
      ++nextCut_;
    }
    // The size limit is tested only when more bytes are due, so a set that ends exactly full does
    // not get an empty extra file.
    if (layout_.SegSize > 0 && segmentBytes_ >= layout_.SegSize - TSegIdHeader::Size) StartSegment();
    // WriteBuffer takes an int32_t count, hence the INT32_MAX cap.
    int64_t n = std::min<int64_t>({count, RoomInSegment(), INT32_MAX});
    file_->WriteBuffer(p, static_cast<int32_t>(n));
    p += n;
    count -= n;
    offset_ += n;
    segmentBytes_ += n;
  }
}

std::vector<std::string> TSegFileSink::Finish() {
  // Cut points at the very end give trailing segments with empty payloads.
  while (nextCut_ < layout_.CutPoints.size() && layout_.CutPoints[nextCut_] <= offset_) {
    StartSegment();
    ++nextCut_;
  }
  // Closing the last file here flushes it before the paths are handed back.
  file_.reset();
  return paths_;
}

std::vector<uint8_t> MakeScanList(const std::vector<std::string>& names, int32_t recordLen) {
  std::vector<uint8_t> out;
  // A non-positive record length yields an empty list whatever the names.
  if (recordLen <= 0) return out;
  for (const std::string& n : names) AppendScanRecord(out, n, recordLen);
  return out;
}

void AppendScanRecord(std::vector<uint8_t>& list, const std::string& name, int32_t recordLen) {
  if (recordLen <= 0) return;
  const size_t start = list.size();
  list.resize(start + static_cast<size_t>(recordLen), 0);
  // Shorter names are NUL-padded by the resize; longer ones are cut to recordLen with no
  // terminator. For example, "abc" with length 5 gives "abc\0\0".
  std::memcpy(list.data() + start, name.data(), std::min(name.size(), static_cast<size_t>(recordLen)));
}

std::vector<uint8_t> MakeCompressedScanList(const std::vector<std::string>& names, int32_t recordLen) {
  return CompressScanList(MakeScanList(names, recordLen));
}

std::vector<uint8_t> CompressScanList(std::vector<uint8_t> records) {
  MemoryStream list(std::move(records));
  MemoryStream out;
  // The records become the single member "scan.lst", stored with coNone and a fixed date so the
  // same names always give the same bytes.
  TArcWriter writer(out, "NON");
  TArcMemberDef def;
  def.Name = "scan.lst";
  def.Method = coNone;
  def.FileDate = 0x28210000;  // 1 January 2000
  writer.Add(def, list, list.Size());
  writer.Finish();
  return std::move(out.Data());
}

std::vector<std::string> WriteSegmentSet(const std::string& dir, const std::string& baseName,
                                         const std::vector<TSegSetArchive>& archives, const TSegLayout& layout) {
  TSegFileSink sink(dir, baseName, layout);
  FileSinkAdapter out(sink);
  WriteSet(out, archives);
  // Finish runs only after the whole stream is written, so trailing cut points see the final
  // offset.
  return sink.Finish();
}

std::vector<uint8_t> BuildSegmentStream(const std::vector<TSegSetArchive>& archives) {
  VectorSink out;
  WriteSet(out, archives);
  return std::move(out.bytes);
}

std::vector<std::vector<uint8_t>> CutSegmentStream(const std::vector<uint8_t>& stream, const TSegLayout& layout) {
  // The payload limit is at least 1 byte, matching the raise of tiny sizes in TSegFileSink's
  // constructor.
  int64_t limit = layout.SegSize > 0 ? std::max<int64_t>(layout.SegSize - TSegIdHeader::Size, 1) : INT64_MAX;
  std::vector<int64_t> cuts = layout.CutPoints;
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::vector<uint8_t>> segments;
  auto start = [&segments]() {
    TSegIdHeader h;
    // Segments are numbered from 1 by their position in the result.
    h.SegNumber = static_cast<uint16_t>(segments.size() + 1);
    segments.emplace_back(TSegIdHeader::Size);
    h.Pack(segments.back().data());
  };
  start();
  size_t nextCut = 0;
  int64_t inSegment = 0;
  int64_t size = static_cast<int64_t>(stream.size());
  // offset runs to size inclusive, so cut points at the very end still add empty trailing
  // segments, as Finish does.
  for (int64_t offset = 0; offset <= size; ++offset) {
    while (nextCut < cuts.size() && cuts[nextCut] <= offset) {
      start();
      inSegment = 0;
      ++nextCut;
    }
    if (offset == size) break;
    if (inSegment >= limit) {
      start();
      inSegment = 0;
    }
    segments.back().push_back(stream[static_cast<size_t>(offset)]);
    ++inSegment;
  }
  return segments;
}

}  // namespace zub
