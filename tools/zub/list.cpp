// zub list: the segments, archives and members of a distribution.
#include <cinttypes>
#include <cstdio>

#include "archive/arc_methods.h"
#include "base/dos_time.h"
#include "base/ansi_string.h"
#include "base/file_system.h"
#include "segment/one_file_view.h"
#include "segment/seg_records.h"
#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"
#include "tools/zub/member_check.h"

namespace zub {

namespace {

// Printed as it stands for --help or -h, and the command then returns kExitOk without locating or
// reading anything.
const char* const kListHelp =
    "usage: zub list DIST_DIR|PROGRAM|ARCHIVE [--json]\n"
    "\n"
    "Lists the segments, the archives (template, flags, scan names) and the\n"
    "members (name, size, packed size, method, date, attributes, checksum,\n"
    "locked) of a distribution directory, a segment file, a one-file program\n"
    "or a compressed file.\n"
    "Members that the scan list does not select are marked; the setup program\n"
    "leaves them out.\n"
    "\n"
    "  --json    machine-readable output\n";

// The int32 header field is taken as the unsigned packed DOS date and time, and the result is
// always 19 characters wide to fill the 19-wide date column of the text table.
std::string FormatDate(int32_t dos) {
  DosDateTimeParts p = UnpackDosDateTime(static_cast<uint32_t>(dos));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                p.second);
  return buf;
}

// Always four letters in the order R, H, S, A, with a dash for each clear flag, so a read-only
// archived file shows "R--A"; this fills the 4-wide attr column.
std::string FormatAttr(int16_t attr) {
  std::string s;
  s += (attr & faReadOnly) ? 'R' : '-';
  s += (attr & faHidden) ? 'H' : '-';
  s += (attr & faSysFile) ? 'S' : '-';
  s += (attr & faArchive) ? 'A' : '-';
  return s;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Names are bytes of the setup program's code page: each stands for its
      // character, which keeps each byte value recoverable.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(Cp1252ToUnicode(c)));
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Writes as it walks, so that memory does not grow with the members.
class ListVisitor : public DistVisitor {
 public:
  explicit ListVisitor(bool json) : json_(json) {}

  // Scan tracking starts before any output. In JSON, arcCount_ is post-incremented so only the
  // first archive gets no leading comma. The object is left open after "members": [ and
  // ArchiveDone closes it; memberCount_ is reset so the first member of each archive gets no comma
  // either.
  void Archive(const DistArchive& arc) override {
    scanNames_.Start(arc);
    if (json_) {
      std::string out = arcCount_++ ? "," : "";
      out += "\n  {\"index\": " + std::to_string(arc.Index) + ", \"template\": " + JsonString(arc.Template) +
             ", \"flags\": " + std::to_string(arc.ArcFlags) + ", \"record_len\": " + std::to_string(arc.RecordLen) +
             ", \"method_id\": " + JsonString(arc.MethodId) + ", \"size\": " + std::to_string(arc.ArcSize) +
             ", \"total_size\": " + std::to_string(arc.TotalSize) + ", \"segment\": " + JsonString(arc.StartSegment) +
             ", \"scan\": [";
      std::fputs(out.c_str(), stdout);
      for (size_t i = 0; i < arc.ScanNames.Count(); ++i)
        std::printf("%s%s", i ? ", " : "", JsonString(arc.ScanNames[i]).c_str());
      std::fputs("], \"members\": [", stdout);
      memberCount_ = 0;
      return;
    }
    // A lone compressed file has no scan list, so it is headed just "archive", with no index,
    // template or scan lines.
    std::printf("\n%s\n", arc.HasScanList ? ("archive " + std::to_string(arc.Index)).c_str() : "archive");
    if (arc.HasScanList) {
      std::printf("  template  %s\n  flags     %u\n  segment   %s\n  scan      ", Printable(arc.Template).c_str(),
                  arc.ArcFlags, arc.StartSegment.c_str());
      for (size_t i = 0; i < arc.ScanNames.Count(); ++i)
        std::printf("%s%s", i ? ", " : "", Printable(arc.ScanNames[i]).c_str());
      std::printf("\n");
    }
    // Column headings with the same widths as the member rows printed by Member.
    std::printf("  %-28s %10s %10s %-6s %-19s %-4s %-8s %s\n", "name", "size", "packed", "method", "date", "attr",
                "checksum", "");
  }

  // The stream is never read, so the walk skips each member's stored bytes. Marking happens first
  // so that ArchiveDone knows which scan names matched a member.
  void Member(const DistArchive&, const DistMember& m, Stream&) override {
    const TMemberHeader& h = m.Header;
    scanNames_.Mark(m);
    if (json_) {
      char sum[16];
      // Eight lowercase hex digits, for example 0x1A2B as "00001a2b".
      std::snprintf(sum, sizeof sum, "%08" PRIx32, static_cast<uint32_t>(h.Checksum));
      const std::string out =
          std::string(memberCount_++ ? "," : "") + "\n    {\"name\": " + JsonString(m.Name) +
          ", \"size\": " + std::to_string(h.ExpandedSize) + ", \"packed\": " + std::to_string(h.CompressedSize) +
          ", \"method\": " + JsonString(MethodName(h.Method)) + ", \"date\": " + JsonString(FormatDate(h.FileDate)) +
          ", \"attributes\": " + std::to_string(static_cast<uint16_t>(h.FileAttr)) + ", \"checksum\": \"" + sum +
          "\", \"locked\": " + (h.Lock > 0 ? "true" : "false") + ", \"selected\": " + (m.Selected ? "true" : "false") +
          ", \"beyond_total\": " + (m.BeyondTotal ? "true" : "false") + "}";
      std::fputs(out.c_str(), stdout);
      return;
    }
    // The last column shows "(not in scan list)" before any TotalSize note, so an unselected
    // member never shows "(beyond TotalSize)"; "locked " is shown when Lock is positive.
    std::printf("  %-28s %10d %10d %-6s %-19s %-4s %08" PRIx32 " %s%s\n", Printable(m.Name).c_str(), h.ExpandedSize,
                h.CompressedSize, MethodName(h.Method).c_str(), FormatDate(h.FileDate).c_str(),
                FormatAttr(h.FileAttr).c_str(), static_cast<uint32_t>(h.Checksum), h.Lock > 0 ? "locked " : "",
                m.Selected ? (m.BeyondTotal ? "(beyond TotalSize)" : "") : "(not in scan list)");
  }

  // Closes the array and object that Archive left open, then reports unmatched scan names as
  // warnings only.
  void ArchiveDone(const DistArchive& arc) override {
    if (json_) std::fputs("]}", stdout);
    scanNames_.ReportUnmatched(arc, Warnings);
  }

  // Damage becomes a warning here, so list still prints what it read and exits kExitOk.
  void ArchiveProblem(const DistArchive& arc, const std::string& problem) override {
    Warnings.push_back(DescribeArchive(arc) + ": " + problem);
  }

 private:
  bool json_;
  int arcCount_ = 0;
  int memberCount_ = 0;
  ScanNamesSeen scanNames_;
};

}  // namespace

int RunList(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {}, {"--json", "--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kListHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("list takes one distribution directory, one-file program or archive");
  const bool json = a.Has("--json");
  DistLocation where = LocateDistribution(a.Positional[0]);
  ListVisitor v(json);
  // The head is printed before the walk so that archives and members stream out as they are read.
  if (json)
    std::printf("{\"path\": %s, \"archives\": [", JsonString(a.Positional[0]).c_str());
  else
    std::printf("%s\n", Printable(a.Positional[0]).c_str());
  DistSummary sum;
  // On a walk error the JSON stays unterminated. stdout is flushed so the partial listing comes
  // before the warnings, then the error is rethrown to the caller.
  try {
    sum = WalkDistribution(where, v);
  } catch (const EDistError&) {
    if (json) std::fputs("\n", stdout);
    std::fflush(stdout);
    v.Warnings.Print("zub: warning: ", "warnings");
    throw;
  }
  std::vector<std::pair<std::string, int64_t>> segs;
  for (size_t i = 0; i < sum.Segments.size(); ++i)
    segs.emplace_back(sum.Segments[i], i < sum.SegmentSizes.size() ? sum.SegmentSizes[i] : -1);
  // Only a one-file program has these figures; the script size is 0 when the program stores no
  // file named kScriptName.
  const OneFileDirectory* program = where.Program ? &where.Program->Directory() : nullptr;
  const StoredFile* script = program ? program->Find(kScriptName) : nullptr;
  if (json) {
    // The leading "\n]" closes the archives array opened before the walk.
    std::string s = "\n], \"segments\": [";
    for (size_t i = 0; i < segs.size(); ++i)
      s += std::string(i ? ", " : "") + "{\"name\": " + JsonString(segs[i].first) + ", \"size\": " +
           std::to_string(segs[i].second) + "}";
    s += "]";
    if (program)
      s += ", \"one_file\": {\"size\": " + std::to_string(program->FileSize) + ", \"setup_program\": " +
           std::to_string(program->ProgramEnd) + ", \"script\": " + std::to_string(script ? script->Size : 0) +
           ", \"trailer\": " + std::to_string(program->TrailerSize) + "}";
    s += "}\n";
    std::fputs(s.c_str(), stdout);
  } else if (sum.IsSet) {
    std::printf("\n%zu segment%s:", segs.size(), segs.size() == 1 ? "" : "s");
    for (const auto& s : segs) std::printf(" %s (%" PRId64 " bytes)", s.first.c_str(), s.second);
    std::printf("\n%d archive%s\n", sum.ArchiveCount, sum.ArchiveCount == 1 ? "" : "s");
    if (program)
      std::printf("one-file program of %" PRId64 " bytes: setup program %" PRId64 " bytes, %s %" PRId64
                  " bytes, the segments, trailer %" PRId64 " bytes\n",
                  program->FileSize, program->ProgramEnd, kScriptName, script ? script->Size : 0, program->TrailerSize);
  }
  std::fflush(stdout);
  v.Warnings.Print("zub: warning: ", "warnings");
  return kExitOk;
}

}  // namespace zub
