// zub test: decodes every member without writing anything and reports what the
// setup program would fail on or get wrong.
#include <cinttypes>
#include <cstdio>

#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"
#include "tools/zub/member_check.h"

namespace zub {

namespace {

// Printed by --help to stdout with kExitOk; the status rule it states is the one RunTest applies:
// kExitOk only when no failure was collected.
const char* const kTestHelp =
    "usage: zub test DIST_DIR|PROGRAM|ARCHIVE [--quiet]\n"
    "\n"
    "Reads the distribution as the setup program does, decodes every member and\n"
    "checks every checksum without writing anything. Each problem names the\n"
    "segment, archive and member, and says what the setup program does there:\n"
    "where it stops with an error, and where it goes on without noticing (a\n"
    "stored member's checksum, which it does not test; a member after the\n"
    "archive's total, which it never writes; damage in members it never\n"
    "expands). Exit status 0 only when everything is good, 1 otherwise.\n"
    "\n"
    "  --quiet   no progress line\n";

// Checks each member the walk hands over and keeps one failure line per problem, prefixed by
// MemberPlace with where the member lies; count_ and bytes_ feed the summary RunTest prints.
class TestVisitor : public CheckingVisitor {
 public:
  explicit TestVisitor(Progress& progress) : progress_(progress) {}

  void Member(const DistArchive& arc, const DistMember& m, Stream& data) override {
    Seen(m);
    ++count_;
    // The decoded data goes to a sink whose Written() count is all that is kept, so testing writes
    // no file.
    NullStream sink;
    std::vector<std::string> problems = CheckMember(m, data, sink);
    // kBeyondTotal is added only when the member is also Selected.
    if (m.BeyondTotal && m.Selected) problems.push_back(kBeyondTotal);
    for (const std::string& p : problems) Failures.push_back(MemberPlace(arc, m) + ": " + p);
    bytes_ += sink.Written();
    // bytes_ >> 20 is whole mebibytes, rounded down: 3,500,000 bytes show as 3 MB.
    progress_.Show("testing " + (m.Segment.empty() ? "" : m.Segment + " ") + std::to_string(bytes_ >> 20) + " MB");
  }

  int64_t bytes_ = 0;
  int count_ = 0;

 private:
  Progress& progress_;
};

}  // namespace

int RunTest(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {}, {"--quiet", "-q", "--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kTestHelp, stdout);
    return kExitOk;
  }
  // Exactly one positional argument: none or two throw EUsage.
  if (a.Positional.size() != 1) throw EUsage("test takes one distribution directory, one-file program or archive");
  const bool quiet = a.Has("--quiet") || a.Has("-q");
  Progress progress(quiet);
  DistLocation where = LocateDistribution(a.Positional[0]);
  TestVisitor v(progress);
  WalkAndReport(where, v, progress);
  // Any failure gives kExitBadData after a count line on stderr, such as "zub: 1 problem in DIR",
  // with "problems" for more than one.
  if (!v.Failures.empty()) {
    std::fprintf(stderr, "zub: %zu problem%s in %s\n", v.Failures.size(), v.Failures.size() == 1 ? "" : "s",
                 a.Positional[0].c_str());
    return kExitBadData;
  }
  if (!quiet) std::printf("%s: %d members, %" PRId64 " bytes, all good\n", a.Positional[0].c_str(), v.count_, v.bytes_);
  return kExitOk;
}

}  // namespace zub
