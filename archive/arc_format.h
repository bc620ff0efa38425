// The compressed file format: archive header, member headers, method
// identifiers, the catalogue record and the name list that the catalogue and
// the expansion fill.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/arc_types.h"
#include "base/stream.h"

namespace zub {

constexpr int32_t kArchiveHeaderSize = 21;
constexpr int32_t kMemberHeaderSize = 25;
// The only archive type accepted.
constexpr uint8_t caMulti = 1;
extern const uint8_t kArchiveSignature[5];  // "KRDA" 0x1A

struct TArchiveHeader {
  uint8_t Signature[5] = {0, 0, 0, 0, 0};
  char MethodId[3] = {0, 0, 0};
  int32_t TotalSize = 0;
  uint8_t ArchiveType = 0;
  int32_t Reserved = 0;
  int32_t ArchiveLock = 0;
};

struct TMemberHeader {
  int16_t NameLength = 0;
  int32_t FileDate = 0;
  int16_t FileAttr = 0;
  int32_t ExpandedSize = 0;
  int32_t CompressedSize = 0;
  uint8_t Method = 0;
  int32_t Checksum = 0;
  int32_t Lock = 0;
};

// Packed little-endian images of the headers.
void PackArchiveHeader(const TArchiveHeader& header, uint8_t out[kArchiveHeaderSize]);
TArchiveHeader UnpackArchiveHeader(const uint8_t in[kArchiveHeaderSize]);
void PackMemberHeader(const TMemberHeader& header, uint8_t out[kMemberHeaderSize]);
TMemberHeader UnpackMemberHeader(const uint8_t in[kMemberHeaderSize]);

// The MethodId of a method ("NON", "RLE", "LZH", "CUS", "LH5"); empty for
// values outside the table.
std::string MethodIdOf(TCompressionMethod method);

// The catalogue record of one member.
class TArcMemberInfo {
 public:
  int32_t FileDate = 0;
  int16_t FileAttr = 0;
  int32_t ExpandedSize = 0;
  int32_t CompressedSize = 0;
  TCompressionMethod Method = coNone;
  int32_t Checksum = 0;
  int32_t HeaderOffset = 0;
  bool Locked = false;
};

// A string list: each entry a text with an optional catalogue record attached.
// ReadCatalogue appends names with records; ExpandMembers takes the names as its
// selection and replaces them with the target paths written (records dropped).
class TArcNameList {
 public:
  struct Entry {
    std::string Text;
    std::shared_ptr<TArcMemberInfo> Object;
  };

  TArcNameList() = default;
  TArcNameList(std::initializer_list<std::string> texts) {
    for (const std::string& t : texts) Add(t);
  }

  size_t Count() const { return Items.size(); }
  bool Empty() const { return Items.empty(); }
  const std::string& operator[](size_t i) const { return Items[i].Text; }
  const std::shared_ptr<TArcMemberInfo>& Object(size_t i) const { return Items[i].Object; }
  void Add(std::string text, std::shared_ptr<TArcMemberInfo> object = nullptr) {
    Items.push_back(Entry{std::move(text), std::move(object)});
  }
  void Clear() { Items.clear(); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    out.reserve(Items.size());
    for (const Entry& e : Items) out.push_back(e.Text);
    return out;
  }

  std::vector<Entry> Items;
};

// Format routines. TArcEngine offers them as its own operations, bound to its
// Key and OnRecognize; these are the plain versions.

// Maps a MethodId to a method; identifiers outside the table are offered to
// onRecognize (coCustom when it accepts), else EUnrecognizedCompressionMethod.
TCompressionMethod RecognizeMethod(const std::string& MethodId, const TRecognizeEvent& onRecognize);

// Reads and checks the archive header at the stream's position. Fewer than 21
// bytes left give a default header (TotalSize 0) without reading anything.
TArchiveHeader ReadArchiveHeader(Stream& stream, std::string& MethodId, const TRecognizeEvent& onRecognize);

// How reading a member header and its name came out.
enum class MemberHeaderRead {
  Complete,
  Ended,               // fewer than 25 bytes left: trailing bytes are no member
  NegativeNameLength,  // a damaged header
  NameCut,             // a whole header whose name the stream cuts short
};
MemberHeaderRead ReadMemberHeaderAndName(Stream& stream, TMemberHeader& header, std::string& name);
// Reads a member header and its name; false when the stream ends before both are
// complete, or when NameLength is negative (a damaged file).
bool ReadMemberHeader(Stream& stream, TMemberHeader& header, std::string& name);

TArchiveHeader FillArchiveHeader(const std::string& MethodId, int32_t TotalSize, uint8_t ArchiveType, int32_t Key);

// True when any entry of the list equals name, ASCII letters folded.
bool NameInList(const TArcNameList& List, const std::string& name);

// The names of a list folded to upper case (ASCII letters only), sorted: a
// look-up costs the logarithm of the list's length, so that selecting members
// by a scan list stays linear in the members. The folded names are kept in
// one block, with 8 bytes a name besides, since a set's lists may name a
// quarter of a million files.
class FoldedNameIndex {
 public:
  explicit FoldedNameIndex(const TArcNameList& names);
  // Where name stands among the distinct folded names (0 .. Size() - 1); -1 when absent.
  int64_t Find(const std::string& name) const;
  bool Contains(const std::string& name) const { return Find(name) >= 0; }
  size_t Size() const { return sorted_.size(); }

 private:
  std::string_view Name(uint32_t entry) const {
    return std::string_view(folded_).substr(start_[entry], start_[entry + 1] - start_[entry]);
  }

  std::string folded_;            // every folded name, in list order
  std::vector<uint32_t> start_;   // where each begins in folded_, and its end last
  std::vector<uint32_t> sorted_;  // the distinct names, as entries, in order
};

// Appends one entry per member to list (name + TArcMemberInfo). Files shorter
// than 46 bytes list nothing. The walk ends at the end of the file, at a cut
// header or name, and at a member with a negative size (a damaged file).
void ReadCatalogue(const std::string& ArchiveFileName, TArcNameList& List, const TRecognizeEvent& onRecognize);
// The same on an open stream positioned at the start of a compressed file.
void ReadCatalogue(Stream& stream, TArcNameList& List, const TRecognizeEvent& onRecognize);

// Thrown for a stored name that would leave the target directory.
ZUB_DECLARE_EXCEPTION(EUnsafeMemberName, Exception);

// True when a stored name may be expanded: no drive or colon, no ".." component.
// Names that begin with "\" are absolute by design and allowed.
bool IsSafeMemberName(const std::string& name);

}  // namespace zub
