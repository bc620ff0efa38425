/*
 * Walks the members of an archive: the constructor reads the archive header, Next reads each
 * member header and name at the stream's position and notes where its stored data starts, and
 * SkipData seeks past that data. The data must be read or skipped before the next Next.
 * NextToExpand joins these with ExpansionAction and the running total against TotalSize.
 */
#include "archive/member_reader.h"

#include <algorithm>

#include "archive/arc_methods.h"

namespace zub {

MemberAction ExpansionAction(const TMemberHeader& header, const std::string& name, const FoldedNameIndex* selection,
                             bool customDecoder) {
  // Sizes are checked before the selection, so even an unwanted member with bad sizes raises.
  if (header.CompressedSize < 0 || header.ExpandedSize < 0)
    throw EInvalidHeader("Invalid member header in compressed file: " + name);
  if (selection && !selection->Contains(name)) return MemberAction::NotSelected;
  // A member nothing can decode is passed over whole rather than read as headers.
  const CompressionMethod* method = FindMethod(header.Method);
  if (!method || (method->Coding == MethodCoding::Application && !customDecoder)) return MemberAction::NothingDecodes;
  // The name is tested only for members that would be written.
  if (!IsSafeMemberName(name))
    throw EUnsafeMemberName("Refusing to expand a file outside the target directory: " + name);
  return MemberAction::Expand;
}

ArchiveMemberReader::ArchiveMemberReader(Stream& archive, const TRecognizeEvent& onRecognize) : archive_(archive) {
  archiveEnd_ = archive.Size();
  archiveHeader_ = ReadArchiveHeader(archive, methodId_, onRecognize);
}

bool ArchiveMemberReader::Next() {
  // Once the walk has ended, later calls stay false without reading.
  if (end_ != MemberHeaderRead::Complete) return false;
  end_ = ReadMemberHeaderAndName(archive_, header_, name_);
  if (end_ != MemberHeaderRead::Complete) return false;
  dataStart_ = archive_.Position();
  // A negative archiveEnd_ means the size is unknown; a member starting past the end gets 0.
  available_ = archiveEnd_ >= 0 ? std::max<int64_t>(archiveEnd_ - dataStart_, 0) : -1;
  return true;
}

void ArchiveMemberReader::SkipData() {
  // Decoders stop where their output is complete; the next header starts after the stored data.
  archive_.Seek(dataStart_ + std::max(header_.CompressedSize, 0), SeekOrigin::Begin);
}

bool ArchiveMemberReader::NextToExpand(const FoldedNameIndex* selection, bool customDecoder) {
  while (Next()) {
    // The total is tested before ExpansionAction, so members past TotalSize raise nothing.
    if (ReachedTotal()) return false;
    if (ExpansionAction(header_, name_, selection, customDecoder) == MemberAction::Expand) return true;
    SkipData();
    Count();
  }
  return false;
}

}  // namespace zub
