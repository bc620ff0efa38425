/*
 * Packs and unpacks the four fixed-size segment records as little-endian fields at fixed byte
 * offsets, and builds the names and paths of segment files. Each Pack writes exactly the record's
 * Size bytes and each Unpack reads that many from a buffer the caller provides.
 */
#include "segment/seg_records.h"

#include <cstdio>
#include <cstring>

#include "base/little_endian.h"

namespace zub {

void TSegIdHeader::Pack(uint8_t* out) const {
  std::memcpy(out, Id, 4);
  PutLE16(out + 4, Reserved);
  PutLE16(out + 6, SegNumber);
}

TSegIdHeader TSegIdHeader::Unpack(const uint8_t* in) {
  TSegIdHeader h;
  std::memcpy(h.Id, in, 4);
  h.Reserved = GetLE16(in + 4);
  h.SegNumber = GetLE16(in + 6);
  return h;
}

void TSegSetHeader::Pack(uint8_t* out) const {
  std::memcpy(out, Id, 4);
  PutLE16(out + 4, Reserved);
  PutLE16(out + 6, ArcCount);
  // The 13 reserved bytes at offset 8 bring the record to 21 bytes.
  std::memcpy(out + 8, Reserved2, sizeof Reserved2);
}

TSegSetHeader TSegSetHeader::Unpack(const uint8_t* in) {
  TSegSetHeader h;
  std::memcpy(h.Id, in, 4);
  h.Reserved = GetLE16(in + 4);
  h.ArcCount = GetLE16(in + 6);
  std::memcpy(h.Reserved2, in + 8, sizeof h.Reserved2);
  return h;
}

void TSegScanHeader::Pack(uint8_t* out) const {
  std::memcpy(out, Id, 4);
  PutLE16(out + 4, Reserved);
  PutLE16(out + 6, TemplateLen);
  out[8] = ArcFlags;
  // The ArcFlags byte at offset 8 leaves RecordLen at 9 and ScanSize at 13, ending at 17. Signed
  // values are stored through an unsigned cast and read back with GetLE32s, so a negative value
  // round-trips for ReadScan to reject.
  PutLE32(out + 9, static_cast<uint32_t>(RecordLen));
  PutLE32(out + 13, static_cast<uint32_t>(ScanSize));
}

TSegScanHeader TSegScanHeader::Unpack(const uint8_t* in) {
  TSegScanHeader h;
  std::memcpy(h.Id, in, 4);
  h.Reserved = GetLE16(in + 4);
  h.TemplateLen = GetLE16(in + 6);
  h.ArcFlags = in[8];
  h.RecordLen = GetLE32s(in + 9);
  h.ScanSize = GetLE32s(in + 13);
  return h;
}

void TSegArcHeader::Pack(uint8_t* out) const {
  std::memcpy(out, Id, 4);
  PutLE16(out + 4, Reserved);
  PutLE16(out + 6, ArcNumber);
  std::memcpy(out + 8, Reserved2, sizeof Reserved2);
  // ArcSize follows the 4 reserved bytes at offset 12, for 16 bytes in all.
  PutLE32(out + 12, static_cast<uint32_t>(ArcSize));
}

TSegArcHeader TSegArcHeader::Unpack(const uint8_t* in) {
  TSegArcHeader h;
  std::memcpy(h.Id, in, 4);
  h.Reserved = GetLE16(in + 4);
  h.ArcNumber = GetLE16(in + 6);
  std::memcpy(h.Reserved2, in + 8, sizeof h.Reserved2);
  h.ArcSize = GetLE32s(in + 12);
  return h;
}

bool HasId(const char (&recordId)[4], const char* id) { return std::memcmp(recordId, id, 4) == 0; }

std::string SegmentFileName(const std::string& baseName, const std::string& ext, uint32_t number) {
  // A non-empty ext gives the same name for every number, such as "SegData.dat".
  if (!ext.empty()) return baseName + "." + ext;
  char digits[16];
  // %03u only pads: 7 gives "007" and 1234 gives "1234".
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(number));
  return baseName + "." + digits;
}

std::string SegmentFilePath(const std::string& dir, const std::string& name) {
  std::string d = dir;
  // Only one trailing backslash is dropped, so "a:\" and "a:" both give "a:\disk.001". An empty
  // dir gives "\disk.001".
  if (!d.empty() && d.back() == '\\') d.pop_back();
  return d + "\\" + name;
}

}  // namespace zub
