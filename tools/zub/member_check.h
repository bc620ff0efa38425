// zub's look at one member: first what the setup program does with it (the
// expansion's rules, the one member decoder and its checksum test), then what
// stricter checks find that the setup program lets through. Every problem is
// worded so that it says what the setup program will do.
#pragma once

#include <string>
#include <vector>

#include "base/stream.h"
#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"

namespace zub {

// What keeps the setup program from expanding the member at all ("" for
// nothing): a size, a method or a name it refuses, a file name Windows cannot create.
std::string DecodeRefusal(const DistMember& m);
// The problems of a member, in the order found, after decoding it into target
// unless DecodeRefusal has one. Raises only what ends the walk: the set's own
// failures and write errors of the target.
std::vector<std::string> CheckMember(const DistMember& m, Stream& data, Stream& target);

// The scan names of an archive that members carry, marked as the walk meets them.
class ScanNamesSeen {
 public:
  void Start(const DistArchive& arc) { seen_.assign(arc.ScanIndex ? arc.ScanIndex->Size() : 0, false); }
  void Mark(const DistMember& m) {
    if (m.ScanEntry >= 0) seen_[static_cast<size_t>(m.ScanEntry)] = true;
  }
  // Adds to out the scan list names that no member of the archive carries
  // (empty names aside), each once: the setup program quietly leaves those
  // files out.
  void ReportUnmatched(const DistArchive& arc, MessageList& out) const;

 private:
  std::vector<bool> seen_;
};

// A walk that gathers problems: the archive-level ones here, the members' in
// the command that derives from it.
class CheckingVisitor : public DistVisitor {
 public:
  void Archive(const DistArchive& arc) override { scanNames_.Start(arc); }
  void ArchiveDone(const DistArchive& arc) override;
  void ArchiveProblem(const DistArchive& arc, const std::string& problem) override;
  MessageList Failures;

 protected:
  // Every member is named here, so that scan names without a member show.
  void Seen(const DistMember& m) { scanNames_.Mark(m); }

 private:
  ScanNamesSeen scanNames_;
};

// Walks the distribution and prints the warnings and failures, also those found
// before a break that ends the walk (which then passes on).
void WalkAndReport(const DistLocation& where, CheckingVisitor& visitor, Progress& progress);

// Said of a selected member that the setup program never writes.
extern const char* const kBeyondTotal;

}  // namespace zub
