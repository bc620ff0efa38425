#include "tools/zub/dist_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "archive/arc_methods.h"
#include "archive/codec_run.h"
#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "segment/seg_records.h"

namespace zub {

namespace {

// A scan list is a few names per file; anything far larger is damage, and
// holding it would break the tool's small memory footprint.
constexpr int32_t kMaxScanListBytes = 4 * 1024 * 1024;

}  // namespace

SegmentSource::SegmentSource(std::string dir, std::string baseName)
    : dir_(std::move(dir)), base_(std::move(baseName)) {}

SegmentSource::~SegmentSource() = default;

void SegmentSource::OpenNext() {
  file_.reset();
  const uint16_t n = static_cast<uint16_t>(number_ + 1);
  const std::string name = SegmentFileName(base_, "", n);
  const std::string path = SegmentFilePath(dir_, name);
  FileSystem& fs = FileSys();
  if (!fs.FileExists(path)) {
    if (n == 1) throw EDistError(name + ": no such segment file in " + HostPath(dir_));
    throw EDistError(name + ": segment missing (the set goes on after " + name_ + ", or a segment is cut short)");
  }
  std::unique_ptr<FileStream> f;
  try {
    f = fs.OpenRead(path, ShareMode::DenyWrite);
  } catch (const Exception& e) {
    throw EDistError(name + ": " + e.Message());
  }
  uint8_t id[TSegIdHeader::Size];
  if (f->Read(id, TSegIdHeader::Size) != TSegIdHeader::Size)
    throw EDistError(name + ": too short for a segment identification record");
  TSegIdHeader h = TSegIdHeader::Unpack(id);
  if (!HasId(h.Id, "SSeg")) throw EDistError(name + ": not a segment file (no \"SSeg\" record)");
  if (h.SegNumber != n)
    throw EDistError(name + ": carries segment number " + std::to_string(h.SegNumber) + ", expected " +
                     std::to_string(n));
  const int64_t size = f->Size();
  remaining_ = size - TSegIdHeader::Size;
  segBytes_ += size;
  number_ = n;
  name_ = name;
  file_ = std::move(f);
}

int32_t SegmentSource::Read(void* buffer, int32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    if (!file_ || remaining_ == 0) {
      OpenNext();
      continue;
    }
    int32_t want = static_cast<int32_t>(std::min<int64_t>(count - done, remaining_));
    int32_t got = file_->Read(p + done, want);
    if (got <= 0) throw EDistError(name_ + ": read failed");
    done += got;
    remaining_ -= got;
    position_ += got;
  }
  return done;
}

int64_t SegmentSource::Seek(int64_t offset, SeekOrigin origin) {
  int64_t target = origin == SeekOrigin::Begin ? offset : position_ + offset;
  if (origin == SeekOrigin::End || target < position_)
    throw EDistError("internal: backward seek in a segment set");
  int64_t left = target - position_;
  while (left > 0) {
    if (!file_ || remaining_ == 0) {
      OpenNext();
      continue;
    }
    int64_t step = std::min(left, remaining_);
    file_->Seek(step, SeekOrigin::Current);
    remaining_ -= step;
    position_ += step;
    left -= step;
  }
  return position_;
}

bool NameSelected(const std::vector<std::string>& scanNames, const std::string& name) {
  for (const std::string& s : scanNames)
    if (SameText(s, name)) return true;
  return false;
}

std::string DescribeArchive(const DistArchive& arc) {
  std::string s;
  if (!arc.StartSegment.empty()) s = arc.StartSegment + ", ";
  s += "archive " + std::to_string(arc.Index);
  if (!arc.Template.empty()) s += " (" + arc.Template + ")";
  return s;
}

DistLocation LocateDistribution(const std::string& hostPath) {
  FileSystem& fs = FileSys();
  DistLocation where;
  const std::string core = CorePath(hostPath);
  if (fs.DirectoryExists(core)) {
    where.IsSet = true;
    where.Dir = core;
    where.BaseName = "disk";
    return where;
  }
  if (!fs.FileExists(core)) throw EDistError(hostPath + ": no such file or directory");
  // A segment file stands for its whole set.
  std::unique_ptr<FileStream> f = fs.OpenRead(core, ShareMode::DenyWrite);
  char id[4] = {};
  if (f->Read(id, 4) == 4 && std::memcmp(id, "SSeg", 4) == 0) {
    std::string name = ExtractFileName(core);
    size_t dot = name.rfind('.');
    where.IsSet = true;
    where.Dir = ExcludeTrailingBackslash(ExtractFilePath(core));
    if (where.Dir.empty()) where.Dir = ".";
    where.BaseName = dot == std::string::npos ? name : name.substr(0, dot);
    return where;
  }
  where.File = core;
  return where;
}

namespace {

// Reads the first stored file of a compressed scan list.
std::vector<std::string> ReadScanNames(Stream& scan, int32_t recordLen) {
  std::string methodId;
  ReadArchiveHeader(scan, methodId, nullptr);
  TMemberHeader h;
  std::string name;
  if (!ReadMemberHeader(scan, h, name)) throw EDistError("scan list holds no file");
  if (h.ExpandedSize < 0 || h.ExpandedSize > kMaxScanListBytes || h.CompressedSize < 0)
    throw EDistError("scan list has an impossible size");
  MemoryStream list;
  uint32_t sum = 0;
  if (h.Method == coNone) {
    std::vector<uint8_t> buf(static_cast<size_t>(h.CompressedSize));
    scan.ReadBuffer(buf.data(), h.CompressedSize);
    list.Write(buf.data(), h.CompressedSize);
    for (uint8_t b : buf) sum += b;
  } else if (h.Method == coRLE || h.Method == coLZH || h.Method == coLZH5) {
    if (h.Lock > 0) throw EDistError("scan list is locked");
    SliceStream data(scan, h.CompressedSize);
    CodecRunOptions opts;
    sum = RunCodec(list, data, h.CompressedSize, h.ExpandedSize, static_cast<TCompressionMethod>(h.Method), opts);
    if (sum != static_cast<uint32_t>(h.Checksum)) throw EDistError("scan list fails its checksum");
  } else {
    throw EDistError("scan list uses " + MethodName(h.Method));
  }
  std::vector<std::string> names;
  const std::vector<uint8_t>& bytes = list.Data();
  for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(recordLen)) {
    size_t end = std::min(bytes.size(), at + static_cast<size_t>(recordLen));
    std::string rec(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    size_t nul = rec.find('\0');
    if (nul != std::string::npos) rec.resize(nul);
    while (!rec.empty() && rec.back() == ' ') rec.pop_back();
    names.push_back(rec);
  }
  return names;
}

void WalkArchive(Stream& source, int64_t size, DistArchive& arc, DistVisitor& visitor,
                 const std::function<std::string()>& where, const SegmentSource* seg) {
  SliceStream slice(source, size);
  try {
    if (size >= kArchiveHeaderSize) {
      TArchiveHeader ah = ReadArchiveHeader(slice, arc.MethodId, nullptr);
      arc.TotalSize = ah.TotalSize;
    }
  } catch (const Exception& e) {
    throw EDistError(where() + ": " + e.Message());
  }
  visitor.Archive(arc);
  int64_t running = 0;
  for (;;) {
    TMemberHeader h;
    std::string name;
    if (slice.Remaining() < kMemberHeaderSize) break;
    if (!ReadMemberHeader(slice, h, name)) {
      if (h.NameLength < 0) throw EDistError(where() + ": member header with a negative name length");
      throw EDistError(where() + ": member header cut short by the end of the archive");
    }
    if (h.CompressedSize < 0 || h.CompressedSize > slice.Remaining())
      throw EDistError(where() + ", member " + name + ": packed size " + std::to_string(h.CompressedSize) +
                       " runs past the end of the archive");
    DistMember m;
    m.Name = name;
    m.Header = h;
    m.Selected = !arc.HasScanList || NameSelected(arc.ScanNames, name);
    m.BeyondTotal = !(running < arc.TotalSize);
    running += h.ExpandedSize;
    m.Segment = seg ? seg->SegmentName() : arc.StartSegment;
    m.Source = seg;
    SliceStream data(slice, h.CompressedSize);
    visitor.Member(arc, m, data);
    data.SkipRest();
  }
  if (slice.Remaining() > 0) slice.SkipRest();
  visitor.ArchiveDone(arc);
}

}  // namespace

DistSummary WalkDistribution(const DistLocation& where, DistVisitor& visitor) {
  DistSummary summary;
  if (!where.IsSet) {
    summary.IsSet = false;
    std::unique_ptr<FileStream> f;
    try {
      f = FileSys().OpenRead(where.File, ShareMode::DenyWrite);
    } catch (const Exception& e) {
      throw EDistError(e.Message());
    }
    DistArchive arc;
    arc.StartSegment = ExtractFileName(where.File);
    arc.ArcSize = f->Size();
    summary.ArchiveCount = 1;
    summary.SegmentBytes = arc.ArcSize;
    const std::string file = HostPath(where.File);
    WalkArchive(*f, arc.ArcSize, arc, visitor, [&] { return file; }, nullptr);
    return summary;
  }

  SegmentSource src(where.Dir, where.BaseName);
  std::vector<DistArchive> archives;
  auto at = [&src](const std::string& record) { return src.SegmentName() + ", " + record; };
  try {
    uint8_t buf[TSegSetHeader::Size];
    src.ReadBuffer(buf, TSegSetHeader::Size);
    TSegSetHeader sh = TSegSetHeader::Unpack(buf);
    if (!HasId(sh.Id, "SHdr")) throw EDistError(at("set header: no \"SHdr\" record"));
    for (int i = 0; i < sh.ArcCount; ++i) {
      DistArchive arc;
      arc.Index = i;
      const std::string rec = "scan block " + std::to_string(i);
      uint8_t sb[TSegScanHeader::Size];
      src.ReadBuffer(sb, TSegScanHeader::Size);
      TSegScanHeader h = TSegScanHeader::Unpack(sb);
      if (!HasId(h.Id, "Scan")) throw EDistError(at(rec + ": no \"Scan\" record"));
      if (h.TemplateLen > 8191 || h.RecordLen < 1 || h.RecordLen > 8191 || h.ScanSize < 0 ||
          h.ScanSize > kMaxScanListBytes)
        throw EDistError(at(rec + ": impossible sizes in the scan header"));
      std::string tmpl(h.TemplateLen, '\0');
      if (h.TemplateLen) src.ReadBuffer(&tmpl[0], h.TemplateLen);
      size_t nul = tmpl.find('\0');
      if (nul != std::string::npos) tmpl.resize(nul);
      arc.Template = tmpl;
      arc.ArcFlags = h.ArcFlags;
      arc.RecordLen = h.RecordLen;
      arc.HasScanList = true;
      SliceStream scan(src, h.ScanSize);
      try {
        arc.ScanNames = ReadScanNames(scan, h.RecordLen);
      } catch (const EDistError& e) {
        throw EDistError(at(rec + ": " + e.Message()));
      } catch (const Exception& e) {
        throw EDistError(at(rec + ": scan list: " + e.Message()));
      }
      scan.SkipRest();
      archives.push_back(std::move(arc));
    }
    summary.ArchiveCount = sh.ArcCount;
    for (DistArchive& arc : archives) {
      const std::string rec = "archive block " + std::to_string(arc.Index);
      uint8_t ab[TSegArcHeader::Size];
      src.ReadBuffer(ab, TSegArcHeader::Size);
      TSegArcHeader h = TSegArcHeader::Unpack(ab);
      if (!HasId(h.Id, "SArc")) throw EDistError(at(rec + ": no \"SArc\" record"));
      if (h.ArcNumber != arc.Index)
        throw EDistError(at(rec + ": archive number " + std::to_string(h.ArcNumber) + " out of sequence"));
      if (h.ArcSize < 0) throw EDistError(at(rec + ": negative archive size"));
      arc.ArcSize = h.ArcSize;
      arc.StartSegment = src.SegmentName();
      WalkArchive(src, h.ArcSize, arc, visitor, [&] { return DescribeArchive(arc); }, &src);
    }
  } catch (const EDistError&) {
    throw;
  } catch (const EReadError&) {
    throw EDistError(at("the set ends early"));
  } catch (const Exception& e) {
    throw EDistError(at(e.Message()));
  }
  for (int n = 1; n <= src.SegmentNumber(); ++n) summary.Segments.push_back(SegmentFileName(where.BaseName, "", n));
  summary.SegmentBytes = src.SegmentBytesRead();
  return summary;
}

}  // namespace zub
