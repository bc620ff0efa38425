// Walks the members of one compressed file in order and knows what the
// expansion does with each: the expansion, the catalogue, the segment reader's
// scan lists and the zub tool all read members through it.
#pragma once

#include <cstdint>
#include <string>

#include "archive/arc_format.h"
#include "base/stream.h"

namespace zub {

// What the expansion does with a member before any handler is asked.
enum class MemberAction {
  Expand,          // it is decoded and written
  NotSelected,     // a selection list was given and does not name it
  NothingDecodes,  // a method outside the table, or coCustom without an OnExpand handler
};

// The expansion's rules for one member, in the order it applies them: negative
// sizes raise EInvalidHeader; a member the selection does not name, or that
// nothing can decode, is passed over; a name that would leave the target
// directory raises EUnsafeMemberName. selection null: every member is wanted.
MemberAction ExpansionAction(const TMemberHeader& header, const std::string& name, const FoldedNameIndex* selection,
                             bool customDecoder);

class ArchiveMemberReader {
 public:
  // Reads and checks the archive header at the stream's position; fewer than 21
  // bytes give an empty archive with TotalSize 0. The stream need only move
  // forward, so an archive inside a segment set is read in place.
  ArchiveMemberReader(Stream& archive, const TRecognizeEvent& onRecognize);

  const TArchiveHeader& ArchiveHeader() const { return archiveHeader_; }
  const std::string& MethodId() const { return methodId_; }

  // Reads the next member header and name; false when the archive ends.
  bool Next();
  // How the walk ended (Complete while it goes on).
  MemberHeaderRead Ended() const { return end_; }

  const TMemberHeader& Header() const { return header_; }
  const std::string& Name() const { return name_; }
  // Stream position of the member header.
  int64_t HeaderOffset() const { return dataStart_ - header_.NameLength - kMemberHeaderSize; }
  // Bytes between the member's first stored byte and the end of the archive;
  // -1 when the stream cannot tell.
  int64_t Available() const { return available_; }

  // True once the members before this one have brought the running total to
  // the archive's TotalSize: the expansion stops before it.
  bool ReachedTotal() const { return runningTotal_ >= archiveHeader_.TotalSize; }
  // Adds the member's ExpandedSize to the running total, as the expansion does
  // for every member that no handler turned away.
  void Count() { runningTotal_ += header_.ExpandedSize; }
  // Moves the stream to the next member header, past the stored data.
  void SkipData();

  // Moves on to the next member that the expansion writes: members passed over
  // are skipped and counted, and ExpansionAction raises what it raises. False
  // at the end of the archive and once the running total is reached.
  bool NextToExpand(const FoldedNameIndex* selection, bool customDecoder);

 private:
  Stream& archive_;
  TArchiveHeader archiveHeader_;
  std::string methodId_;
  TMemberHeader header_;
  std::string name_;
  int64_t dataStart_ = 0;
  int64_t available_ = -1;
  int64_t archiveEnd_ = -1;
  // Kept wide so that a damaged archive's sizes cannot wrap the total around.
  int64_t runningTotal_ = 0;
  MemberHeaderRead end_ = MemberHeaderRead::Complete;
};

}  // namespace zub
