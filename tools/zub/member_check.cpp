/*
 * Judges each member the way the setup program would, without writing anything itself.
 * DecodeRefusal first decides whether the setup program would decode a member at all. CheckMember
 * then decodes the stored bytes into a target stream with the shared decoder and no key, and
 * returns findings, each followed by what the setup program does about it. ScanNamesSeen and
 * CheckingVisitor turn scan names that no member matched, and archive damage, into failures.
 * WalkAndReport runs the walk and prints the warnings, then the failures, also when the walk
 * throws.
 */
#include "tools/zub/member_check.h"

#include <cinttypes>
#include <cstdio>

#include "archive/arc_methods.h"
#include "archive/member_decoder.h"
#include "archive/member_reader.h"
#include "base/path.h"

namespace zub {

const char* const kBeyondTotal = "comes after the archive's TotalSize is reached: the setup program never writes it";

namespace {

// Gives, for example, "stored 00001a2b, computed 0000ff00".
std::string Sums(uint32_t stored, uint32_t computed) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "stored %08" PRIx32 ", computed %08" PRIx32, stored, computed);
  return buf;
}

// A finding and what the setup program does about it, which matters only
// where it expands the member at all.
std::string Problem(const DistMember& m, const std::string& finding, const std::string& setupDoes) {
  // The order matters: a member that is both unselected and past TotalSize is reported as
  // unselected, and in both of these cases setupDoes is dropped.
  if (!m.Selected) return finding + "; not in the scan list: the setup program never expands it";
  if (m.BeyondTotal) return finding + "; after the archive's TotalSize: the setup program never reaches it";
  return finding + ": " + setupDoes;
}

std::string StopsWith(const Exception& e) { return "the setup program stops with \"" + e.Message() + "\""; }

}  // namespace

// Returns "" when nothing stops the setup program from decoding the member. Otherwise it names the
// first reason: a method no decoder handles, a negative size, a name that leaves the target, or a
// last name part Windows cannot create.
std::string DecodeRefusal(const DistMember& m) {
  const TMemberHeader& h = m.Header;
  try {
    if (ExpansionAction(h, m.Name, nullptr, false) == MemberAction::NothingDecodes) {
      const CompressionMethod* method = FindMethod(h.Method);
      return Problem(m,
                     method ? "method " + std::string(method->Name) + ", decoded only by an application's own code"
                            : MethodName(h.Method) + ", which no decoder knows",
                     "the setup program passes over it");
    }
  } catch (const EInvalidHeader& e) {
    return Problem(m, "negative size", StopsWith(e));
  } catch (const EUnsafeMemberName&) {
    return Problem(m, "the name leaves the target directory", "the setup program refuses to expand it");
  }
  // The setup program writes every file by the last part of its name into its work folder.
  const std::string problem = WindowsNameProblem(ExtractFileName(m.Name));
  if (!problem.empty())
    return Problem(m, "a file name Windows cannot create (" + problem + ")",
                   "the setup program cannot create the file and leaves it out");
  return "";
}

std::vector<std::string> CheckMember(const DistMember& m, Stream& data, Stream& target) {
  const TMemberHeader& h = m.Header;
  std::vector<std::string> problems;
  const std::string refusal = DecodeRefusal(m);
  if (!refusal.empty()) {
    problems.push_back(refusal);
    return problems;
  }
  // This is only noted and decoding goes on. For example, CompressedSize 5000 with Available 3000
  // reads "packed size 5000 runs past the end of the archive (3000 bytes left)".
  if (h.CompressedSize > m.Available)
    problems.push_back(Problem(m,
                               "packed size " + std::to_string(h.CompressedSize) +
                                   " runs past the end of the archive (" + std::to_string(m.Available) + " bytes left)",
                               "the setup program decodes the bytes there are"));

  MemberDecodeOptions options;  // no key: what the setup program has
  MemberDecodeResult decoded;
  try {
    // Each of these errors leaves no decoded result to judge, so the check ends with that one
    // finding.
    decoded = DecodeMemberData(target, data, h, options);
  } catch (const EInvalidKey&) {
    problems.push_back(Problem(m, "locked", "the setup program cannot expand it without a key"));
    return problems;
  } catch (const ELZHBadDecodeTable& e) {
    problems.push_back(Problem(m, "damaged coded data", StopsWith(e)));
    return problems;
  } catch (const EReadError& e) {
    problems.push_back(Problem(m, "stored data cut short", StopsWith(e)));
    return problems;
  }
  std::string setupStops;  // the setup program's words when its test of the member fails
  // A failed sum test does not end the check: its message becomes the setup program's action for
  // the findings below.
  try {
    CheckMemberSum(h, decoded, options.Key);
  } catch (const Exception& e) {
    setupStops = StopsWith(e);
  }
  // The size and leftover-bit tests apply only to coded methods; stored members are judged further
  // down.
  const bool coded = FindMethod(h.Method) && FindMethod(h.Method)->Coding == MethodCoding::Coded;
  // Coded data that runs out hides the other findings, so it is returned alone.
  if (decoded.BitsPastEnd > 0) {
    problems.push_back(Problem(m,
                               "its coded data ends before the declared size of " + std::to_string(h.ExpandedSize) +
                                   " bytes (it needs more than its " + std::to_string(h.CompressedSize) +
                                   " stored bytes)",
                               setupStops));
    return problems;
  }
  if (!setupStops.empty())
    problems.push_back(Problem(m, "bad checksum (" + Sums(static_cast<uint32_t>(h.Checksum), decoded.Sum) + ")", setupStops));
  // These tests are exclusive: leftover bits are reported only when the produced size matches.
  // BitsUnused must cover at least one whole byte, so 20 unused bits are reported as 2 bytes.
  if (coded && decoded.Produced != h.ExpandedSize)
    problems.push_back(Problem(m,
                               "decodes to " + std::to_string(decoded.Produced) + " bytes, not the declared " +
                                   std::to_string(h.ExpandedSize),
                               "the setup program writes the " + std::to_string(decoded.Produced) + " bytes"));
  else if (coded && decoded.BitsUnused >= 8)
    problems.push_back(Problem(m,
                               "its coded data ends " + std::to_string(decoded.BitsUnused / 8) +
                                   " bytes before its stored data (the declared size of " +
                                   std::to_string(h.ExpandedSize) + " bytes is less than the data holds)",
                               "the setup program writes the declared bytes and passes the rest over"));

  // The setup program tests no sum of a stored member, and copies it whatever its size says.
  if (h.Method == coNone && h.Lock <= 0) {
    // For example, 100 stored bytes sized 120 are reported with the setup program writing the 100.
    if (h.CompressedSize != h.ExpandedSize)
      problems.push_back(Problem(m, "stored with " + std::to_string(h.CompressedSize) + " bytes but sized " +
                                        std::to_string(h.ExpandedSize),
                                 "the setup program does not check that and writes the " +
                                     std::to_string(h.CompressedSize) + " stored bytes"));
    if (decoded.Sum != static_cast<uint32_t>(h.Checksum))
      problems.push_back(Problem(m, "bad checksum of a stored member (" +
                                        Sums(static_cast<uint32_t>(h.Checksum), decoded.Sum) + ")",
                                 "the setup program does not test it and installs the damaged file"));
  }
  return problems;
}

// Works on a copy of seen_ so that a name the scan list repeats is reported once, while the method
// stays const. Empty entries and names the index cannot find are passed over.
void ScanNamesSeen::ReportUnmatched(const DistArchive& arc, MessageList& out) const {
  if (!arc.HasScanList) return;
  std::vector<bool> reported = seen_;
  for (const TArcNameList::Entry& e : arc.ScanNames.Items) {
    if (e.Text.empty()) continue;
    const int64_t at = arc.ScanIndex->Find(e.Text);
    if (at < 0 || reported[static_cast<size_t>(at)]) continue;
    reported[static_cast<size_t>(at)] = true;
    out.push_back(DescribeArchive(arc) + ": scan list names " + Printable(e.Text) +
                  ", which the archive does not hold; the setup program leaves it out");
  }
}

// For a checking command, unmatched scan names are failures and not warnings as in list.
void CheckingVisitor::ArchiveDone(const DistArchive& arc) {
  scanNames_.ReportUnmatched(arc, Failures);
}

void CheckingVisitor::ArchiveProblem(const DistArchive& arc, const std::string& problem) {
  Failures.push_back(DescribeArchive(arc) + ": " + problem);
}

// The progress line is cleared before any message so the two do not mix. The report is printed on
// both paths, and the walk error is then rethrown; the walk's summary is not used.
void WalkAndReport(const DistLocation& where, CheckingVisitor& visitor, Progress& progress) {
  auto report = [&] {
    progress.Clear();
    visitor.Warnings.Print("zub: warning: ", "warnings");
    visitor.Failures.Print("zub: ", "problems");
  };
  try {
    WalkDistribution(where, visitor);
  } catch (const EDistError&) {
    report();
    throw;
  }
  report();
}

}  // namespace zub
