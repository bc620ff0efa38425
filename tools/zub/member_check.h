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

// What keeps the setup program from decoding the member at all ("" for nothing).
std::string DecodeRefusal(const DistMember& m);
// The problems of a member, in the order found, after decoding it into target
// unless DecodeRefusal has one. Raises only what ends the walk: the set's own
// failures and write errors of the target.
std::vector<std::string> CheckMember(const DistMember& m, Stream& data, Stream& target);

// Scan list names that no member of the archive carries ("" entries are none):
// the setup program quietly leaves those files out.
std::vector<std::string> UnmatchedScanNames(const DistArchive& arc, const std::vector<std::string>& memberNames);

// A walk that gathers problems: the archive-level ones here, the members' in
// the command that derives from it.
class CheckingVisitor : public DistVisitor {
 public:
  void Archive(const DistArchive&) override { memberNames_.clear(); }
  void ArchiveDone(const DistArchive& arc) override;
  void ArchiveProblem(const DistArchive& arc, const std::string& problem) override;
  std::vector<std::string> Failures;

 protected:
  // Every member is named here, so that scan names without a member show.
  void Seen(const DistMember& m) { memberNames_.push_back(m.Name); }

 private:
  std::vector<std::string> memberNames_;
};

// Walks the distribution and prints the warnings and failures, also those found
// before a break that ends the walk (which then passes on).
void WalkAndReport(const DistLocation& where, CheckingVisitor& visitor, Progress& progress);

// Said of a selected member that the setup program never writes.
extern const char* const kBeyondTotal;

}  // namespace zub
