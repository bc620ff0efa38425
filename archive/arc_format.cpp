/*
 * Serializes and parses the archive format: the 21-byte archive header, the 25-byte member
 * headers, method recognition, the catalogue walk and checks on stored names. Pack and Unpack
 * functions fix each field's byte offset in little-endian order. The readers build on them, and
 * they expect a stream positioned at the archive header and then at each member header in turn.
 * ReadCatalogue walks the members through ArchiveMemberReader, skipping each member's data.
 * FoldedNameIndex gives a sorted, case-folded look-up for member selection.
 */
#include "archive/arc_format.h"

#include <algorithm>
#include <cstring>

#include "archive/arc_methods.h"
#include "archive/member_reader.h"
#include "base/ansi_string.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/little_endian.h"

namespace zub {

const uint8_t kArchiveSignature[5] = {'K', 'R', 'D', 'A', 0x1A};

// Offsets 0, 5, 8, 12, 13 and 17 give 5+3+4+1+4+4 = 21 bytes, which is kArchiveHeaderSize.
// UnpackArchiveHeader reads the same offsets back.
void PackArchiveHeader(const TArchiveHeader& h, uint8_t out[kArchiveHeaderSize]) {
  std::memcpy(out, h.Signature, 5);
  std::memcpy(out + 5, h.MethodId, 3);
  PutLE32(out + 8, static_cast<uint32_t>(h.TotalSize));
  out[12] = h.ArchiveType;
  PutLE32(out + 13, static_cast<uint32_t>(h.Reserved));
  PutLE32(out + 17, static_cast<uint32_t>(h.ArchiveLock));
}

TArchiveHeader UnpackArchiveHeader(const uint8_t in[kArchiveHeaderSize]) {
  TArchiveHeader h;
  std::memcpy(h.Signature, in, 5);
  std::memcpy(h.MethodId, in + 5, 3);
  h.TotalSize = GetLE32s(in + 8);
  h.ArchiveType = in[12];
  h.Reserved = GetLE32s(in + 13);
  h.ArchiveLock = GetLE32s(in + 17);
  return h;
}

// Offsets 0, 2, 6, 8, 12, 16, 17 and 21 give 2+4+2+4+4+1+4+4 = 25 bytes, which is
// kMemberHeaderSize. The field widths match TMemberHeader, so NameLength and FileAttr are signed
// 16-bit values.
void PackMemberHeader(const TMemberHeader& h, uint8_t out[kMemberHeaderSize]) {
  PutLE16(out, static_cast<uint16_t>(h.NameLength));
  PutLE32(out + 2, static_cast<uint32_t>(h.FileDate));
  PutLE16(out + 6, static_cast<uint16_t>(h.FileAttr));
  PutLE32(out + 8, static_cast<uint32_t>(h.ExpandedSize));
  PutLE32(out + 12, static_cast<uint32_t>(h.CompressedSize));
  out[16] = h.Method;
  PutLE32(out + 17, static_cast<uint32_t>(h.Checksum));
  PutLE32(out + 21, static_cast<uint32_t>(h.Lock));
}

TMemberHeader UnpackMemberHeader(const uint8_t in[kMemberHeaderSize]) {
  TMemberHeader h;
  h.NameLength = GetLE16s(in);
  h.FileDate = GetLE32s(in + 2);
  h.FileAttr = GetLE16s(in + 6);
  h.ExpandedSize = GetLE32s(in + 8);
  h.CompressedSize = GetLE32s(in + 12);
  h.Method = in[16];
  h.Checksum = GetLE32s(in + 17);
  h.Lock = GetLE32s(in + 21);
  return h;
}

std::string MethodIdOf(TCompressionMethod method) {
  const CompressionMethod* m = FindMethod(method);
  return m ? std::string(m->Id) : std::string();
}

// The built-in table is searched first, so the handler only ever sees identifiers the table lacks.
// Every accepted custom identifier maps to the single value coCustom.
TCompressionMethod RecognizeMethod(const std::string& MethodId, const TRecognizeEvent& onRecognize) {
  if (const CompressionMethod* m = FindMethodById(MethodId)) return m->Method;
  if (onRecognize) {
    bool recognized = false;
    onRecognize(MethodId, recognized);
    if (recognized) return coCustom;
  }
  throw EUnrecognizedCompressionMethod("Unrecognized compression method: \"" + MethodId + "\" in header");
}

TArchiveHeader FillArchiveHeader(const std::string& MethodId, int32_t TotalSize, uint8_t ArchiveType, int32_t Key) {
  TArchiveHeader h;
  std::memcpy(h.Signature, kArchiveSignature, 5);
  // Copies the identifier into exactly three bytes, truncating or padding with NUL. For example,
  // "LH" becomes 'L', 'H', '\0', and "LH5X" becomes "LH5".
  for (size_t i = 0; i < 3; ++i) h.MethodId[i] = i < MethodId.size() ? MethodId[i] : '\0';
  h.TotalSize = TotalSize;
  h.ArchiveType = ArchiveType;
  h.Reserved = 0;
  // Only a positive Key marks the archive locked. Zero and negative keys both give 0.
  h.ArchiveLock = Key > 0 ? 2 : 0;
  return h;
}

TArchiveHeader ReadArchiveHeader(Stream& stream, std::string& MethodId, const TRecognizeEvent& onRecognize) {
  // The three NULs are what MethodId holds when the short-stream branch returns without reading.
  MethodId.assign(3, '\0');
  if (stream.Size() - stream.Position() < kArchiveHeaderSize) {
    // Too short to hold a member: an empty archive.
    return FillArchiveHeader(MethodId, 0, caMulti, 0);
  }
  uint8_t raw[kArchiveHeaderSize];
  stream.ReadBuffer(raw, kArchiveHeaderSize);
  TArchiveHeader h = UnpackArchiveHeader(raw);
  if (std::memcmp(h.Signature, kArchiveSignature, 5) != 0)
    throw EInvalidHeader("Can't recognize compressed file header");
  if (h.ArchiveType != caMulti) throw EInvalidHeaderArchiveType("Archive type must be caMulti");
  MethodId.assign(h.MethodId, 3);
  // Called only for its exception. The returned method is discarded, and an unknown identifier
  // stops the read here.
  RecognizeMethod(MethodId, onRecognize);
  return h;
}

MemberHeaderRead ReadMemberHeaderAndName(Stream& stream, TMemberHeader& header, std::string& name) {
  uint8_t raw[kMemberHeaderSize];
  // The header is returned in its out-parameter before the name is read. On NameCut, the caller
  // therefore still has a complete header.
  if (ReadFully(stream, raw, kMemberHeaderSize) < kMemberHeaderSize) return MemberHeaderRead::Ended;
  header = UnpackMemberHeader(raw);
  // A negative length only occurs in a damaged file: the walk ends there.
  if (header.NameLength < 0) return MemberHeaderRead::NegativeNameLength;
  name.assign(static_cast<size_t>(header.NameLength), '\0');
  if (header.NameLength > 0 && ReadFully(stream, &name[0], header.NameLength) < header.NameLength)
    return MemberHeaderRead::NameCut;
  return MemberHeaderRead::Complete;
}

bool ReadMemberHeader(Stream& stream, TMemberHeader& header, std::string& name) {
  return ReadMemberHeaderAndName(stream, header, name) == MemberHeaderRead::Complete;
}

bool NameInList(const TArcNameList& List, const std::string& name) {
  for (const TArcNameList::Entry& e : List.Items)
    if (SameText(e.Text, name)) return true;
  return false;
}

// start_ gets one entry per name plus a final end offset, so Name(i) can always use start_[i + 1].
// The size check keeps every offset within uint32_t.
FoldedNameIndex::FoldedNameIndex(const TArcNameList& names) {
  size_t bytes = 0;
  for (const TArcNameList::Entry& e : names.Items) bytes += e.Text.size();
  if (bytes > UINT32_MAX || names.Count() >= UINT32_MAX) throw Exception("Too many names to look up");
  folded_.reserve(bytes);
  start_.reserve(names.Count() + 1);
  for (const TArcNameList::Entry& e : names.Items) {
    start_.push_back(static_cast<uint32_t>(folded_.size()));
    folded_ += UpperCase(e.Text);
  }
  start_.push_back(static_cast<uint32_t>(folded_.size()));
  sorted_.resize(names.Count());
  for (uint32_t i = 0; i < sorted_.size(); ++i) sorted_[i] = i;
  // Entries are sorted by folded text, then equal texts collapse to one entry. For example, "b",
  // "A", "a" fold to "BAA" with starts 0,1,2,3. Sorting gives entries 1,2,0, and unique leaves
  // 1,0.
  std::sort(sorted_.begin(), sorted_.end(), [this](uint32_t a, uint32_t b) { return Name(a) < Name(b); });
  sorted_.erase(std::unique(sorted_.begin(), sorted_.end(), [this](uint32_t a, uint32_t b) { return Name(a) == Name(b); }),
                sorted_.end());
  sorted_.shrink_to_fit();
}

// The result is a position in the distinct sorted names, not in the original list. In the example
// above, Find("a") folds to "A" and returns 0.
int64_t FoldedNameIndex::Find(const std::string& name) const {
  const std::string key = UpperCase(name);
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                             [this](uint32_t entry, const std::string& k) { return Name(entry) < std::string_view(k); });
  return it != sorted_.end() && Name(*it) == key ? it - sorted_.begin() : -1;
}

void ReadCatalogue(Stream& stream, TArcNameList& List, const TRecognizeEvent& onRecognize) {
  // Anything shorter than 46 bytes cannot hold an archive header and one member header, so nothing
  // is appended.
  if (stream.Size() - stream.Position() < kArchiveHeaderSize + kMemberHeaderSize) return;
  ArchiveMemberReader members(stream, onRecognize);
  while (members.Next()) {
    const TMemberHeader& mh = members.Header();
    // Negative sizes only occur in damaged files; moving by them would walk backwards.
    if (mh.CompressedSize < 0 || mh.ExpandedSize < 0) break;
    auto info = std::make_shared<TArcMemberInfo>();
    info->FileDate = mh.FileDate;
    info->FileAttr = mh.FileAttr;
    info->ExpandedSize = mh.ExpandedSize;
    info->CompressedSize = mh.CompressedSize;
    info->Method = static_cast<TCompressionMethod>(mh.Method);
    info->Checksum = mh.Checksum;
    // The offset is narrowed to 32 bits to fit the catalogue record.
    info->HeaderOffset = static_cast<int32_t>(members.HeaderOffset());
    info->Locked = mh.Lock > 0;
    List.Add(members.Name(), std::move(info));
    members.SkipData();
  }
}

void ReadCatalogue(const std::string& ArchiveFileName, TArcNameList& List, const TRecognizeEvent& onRecognize) {
  std::unique_ptr<FileStream> file = FileSys().OpenRead(ArchiveFileName, ShareMode::Exclusive);
  ReadCatalogue(*file, List, onRecognize);
}

bool IsSafeMemberName(const std::string& name) {
  if (name.find(':') != std::string::npos) return false;
  // Both separators count: Windows accepts "/" as well.
  size_t start = 0;
  // Using <= visits the empty component after a trailing separator. Each pass sets start past end,
  // and end never exceeds size, so the loop ends after the last component.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    // Windows drops trailing dots and blanks, so "..." and ".. " reach the parent as well.
    size_t keep = part.find_last_not_of(". ");
    // A component made only of dots and blanks that contains ".." is rejected. For example,
    // "a\..\b" and "x/.. " fail. "." and empty components between doubled separators pass.
    if (!part.empty() && keep == std::string::npos && part.find("..") != std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace zub
