#include "segment/seg_set_reader.h"

#include <algorithm>
#include <cstring>

#include "archive/member_decoder.h"
#include "archive/member_reader.h"
#include "base/path.h"

namespace zub {

namespace {

std::string TextUpToNul(const uint8_t* data, size_t max) {
  if (max == 0) return std::string();
  const void* nul = std::memchr(data, 0, max);
  size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : max;
  return std::string(reinterpret_cast<const char*>(data), len);
}

// Memory for an expanded scan list that refuses to grow past the limit.
class ScanListBuffer : public MemoryStream {
 public:
  int32_t Write(const void* buffer, int32_t count) override {
    if (Size() + count > kMaxScanListBytes)
      RaiseSegError("The scan list expands to more than " + std::to_string(kMaxScanListBytes) + " bytes");
    return MemoryStream::Write(buffer, count);
  }
};

}  // namespace

void SegSetReader::Read(TSegArcList& list, SegSetVisitor& visitor) {
  place_ = "set header";
  const TSegSetHeader set = ReadSetHeader();
  for (uint32_t i = 0; i < set.ArcCount; ++i) {
    place_ = "scan block " + std::to_string(i);
    auto entry = std::make_unique<TSegArc>();
    ReadScan(*entry);
    entry->ArcNumber = static_cast<uint16_t>(i);
    list.Add(std::move(entry));
  }
  visitor.BeforeExpand(list);
  const size_t count = list.Count();
  // A handler may shrink the list under way; never index past its end.
  for (size_t i = 0; i < count && i < list.Count(); ++i) {
    TSegArc& entry = list[i];
    place_ = "archive block " + std::to_string(entry.ArcNumber);
    const TSegArcHeader h = FindArchive(entry.ArcNumber, visitor);
    SliceStream data(stream_, h.ArcSize);
    visitor.Archive(entry, h, data);
    data.SkipRest();
  }
}

TSegSetHeader SegSetReader::ReadSetHeader() {
  uint8_t raw[TSegSetHeader::Size] = {};
  stream_.ReadBuffer(raw, TSegSetHeader::Size);
  const TSegSetHeader h = TSegSetHeader::Unpack(raw);
  if (!HasId(h.Id, "SHdr")) RaiseSegError("Invalid Segment Header ID");
  return h;
}

void SegSetReader::ReadScan(TSegArc& entry) {
  uint8_t raw[TSegScanHeader::Size] = {};
  stream_.ReadBuffer(raw, TSegScanHeader::Size);
  const TSegScanHeader h = TSegScanHeader::Unpack(raw);
  if (!HasId(h.Id, "Scan")) RaiseSegError("Invalid Scan ID Header");
  if (h.TemplateLen > kMaxSegmentText) RaiseSegError("Template text longer than 8191 bytes");
  if (h.RecordLen < 1 || h.RecordLen > kMaxSegmentText)
    RaiseSegError("Invalid scan list record length " + std::to_string(h.RecordLen));
  if (h.ScanSize < 0) RaiseSegError("Invalid scan list size " + std::to_string(h.ScanSize));
  if (h.ScanSize > kMaxScanListBytes)
    RaiseSegError("Scan list of " + std::to_string(h.ScanSize) + " bytes, more than the " +
                  std::to_string(kMaxScanListBytes) + " a scan list may have");

  std::vector<uint8_t> text(h.TemplateLen);
  if (!text.empty()) stream_.ReadBuffer(text.data(), h.TemplateLen);
  entry.Template = TextUpToNul(text.data(), text.size());
  entry.TargetDir = ExtractFilePath(entry.Template);
  entry.ArcFlags = h.ArcFlags;
  entry.RecordLen = h.RecordLen;
  entry.ArcFiles.Clear();

  // The whole compressed scan list is read before it is decoded, as a copy of it would be.
  std::vector<uint8_t> compressed(static_cast<size_t>(h.ScanSize));
  if (!compressed.empty()) stream_.ReadBuffer(compressed.data(), h.ScanSize);
  entry.ArcFiles = ScanListNames(ExpandScanList(compressed, key_), h.RecordLen, scanNames_);
}

TSegArcHeader SegSetReader::FindArchive(uint16_t wanted, SegSetVisitor& visitor) {
  for (;;) {
    uint8_t raw[TSegArcHeader::Size] = {};
    stream_.ReadBuffer(raw, TSegArcHeader::Size);
    const TSegArcHeader h = TSegArcHeader::Unpack(raw);
    if (!HasId(h.Id, "SArc")) RaiseSegError("Invalid Archive ID Header");
    if (h.ArcNumber > wanted) RaiseSegError("Invalid Archive sequence number");
    if (h.ArcSize < 0) RaiseSegError("Invalid archive size " + std::to_string(h.ArcSize));
    if (h.ArcNumber == wanted) return h;
    // An archive the application left out: read through, never sought past.
    visitor.Skipped(h, wanted);
    stream_.Skip(h.ArcSize);
  }
}

std::vector<uint8_t> ExpandScanList(const std::vector<uint8_t>& compressed, int32_t key) {
  MemoryStream archive(compressed.data(), compressed.size());
  // The application's handlers are suspended while a scan list is read: no
  // other method identifier is recognised, and a coCustom member decodes to nothing.
  ArchiveMemberReader members(archive, nullptr);
  const bool customDecoder = true;
  if (!members.NextToExpand(nullptr, customDecoder)) RaiseSegError("The compressed scan list holds no file");
  MemberDecodeOptions options;
  options.Key = key;
  options.MethodId = members.MethodId();
  options.OnExpand = [](Stream&, Stream&, int32_t, int32_t, const std::string&, int32_t&) {};
  ScanListBuffer list;
  CheckMemberSum(members.Header(), DecodeMemberData(list, archive, members.Header(), options), key);
  // Only the first file is the scan list, but the expansion reads on to the
  // next file it would write, and fails where that one's header does.
  members.SkipData();
  members.Count();
  members.NextToExpand(nullptr, customDecoder);
  return std::move(list.Data());
}

TArcNameList ScanListNames(const std::vector<uint8_t>& list, int32_t recordLen, ScanNameCount& count) {
  TArcNameList names;
  const size_t step = static_cast<size_t>(std::max(recordLen, 1));
  // Counted before any name is made: a few bytes of records must not become millions of entries.
  const int64_t records = static_cast<int64_t>((list.size() + step - 1) / step);
  if (count.Names + records > kMaxScanNames)
    RaiseSegError("The scan lists name more than " + std::to_string(kMaxScanNames) + " files");
  count.Names += records;
  names.Items.reserve(static_cast<size_t>(records));
  for (size_t at = 0; at < list.size(); at += step) {
    std::string name = TextUpToNul(list.data() + at, std::min(step, list.size() - at));
    const size_t end = name.find_last_not_of(' ');
    name.erase(end == std::string::npos ? 0 : end + 1);
    count.Bytes += static_cast<int64_t>(name.size());
    if (count.Bytes > kMaxScanNameBytes)
      RaiseSegError("The names in the scan lists take more than " + std::to_string(kMaxScanNameBytes) + " bytes");
    names.Add(std::move(name));
  }
  return names;
}

}  // namespace zub
