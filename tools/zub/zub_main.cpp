// zub: makes distributions for the setup program and looks inside them.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>

#include "archive/arc_methods.h"
#include "archive/codec_run.h"
#include "base/ansi_string.h"
#include "base/dos_time.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/install_settings.h"
#include "script/profile_reader.h"
#include "tools/zub/cli_common.h"
#include "segment/seg_records.h"
#include "tools/zub/dist_reader.h"
#include "tools/zub/script_check.h"

namespace zub {

// ---------------------------------------------------------------- shared

Progress::Progress(bool quiet) : on_(!quiet && isatty(2)) {}
Progress::~Progress() { Clear(); }

void Progress::Show(const std::string& text) {
  if (!on_) return;
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch()).count();
  if (shown_ && now - last_ < 100) return;
  last_ = now;
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}

bool Args::Has(const std::string& name) const {
  for (const auto& o : Options)
    if (o.first == name) return true;
  return false;
}

std::string Args::Value(const std::string& name, const std::string& fallback) const {
  std::string v = fallback;
  for (const auto& o : Options)
    if (o.first == name) v = o.second;
  return v;
}

Args ParseArgs(const std::vector<std::string>& argv, const std::vector<std::string>& valueOptions,
               const std::vector<std::string>& flagOptions) {
  Args a;
  auto isIn = [](const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
      if (x == s) return true;
    return false;
  };
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "--") {
      for (++i; i < argv.size(); ++i) a.Positional.push_back(argv[i]);
      break;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::string name = arg, value;
      size_t eq = arg.find('=');
      bool hasValue = eq != std::string::npos && arg.rfind("--", 0) == 0;
      if (hasValue) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      if (isIn(valueOptions, name)) {
        if (!hasValue) {
          if (i + 1 >= argv.size()) throw EUsage(name + " needs a value");
          value = argv[++i];
        }
        a.Options.emplace_back(name, value);
      } else if (isIn(flagOptions, name) && !hasValue) {
        a.Options.emplace_back(name, "");
      } else {
        throw EUsage("unknown option " + arg);
      }
    } else {
      a.Positional.push_back(arg);
    }
  }
  return a;
}

namespace {

// Discards what is written; the test command only needs the sums.
class NullStream : public Stream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override {
    written_ += count;
    return count;
  }
  int64_t Seek(int64_t, SeekOrigin) override { return written_; }

 private:
  int64_t written_ = 0;
};

std::string FormatDate(int32_t dos) {
  DosDateTimeParts p = UnpackDosDateTime(static_cast<uint32_t>(dos));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                p.second);
  return buf;
}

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
      // Names are ANSI bytes, not UTF-8: \u00XX keeps each byte value recoverable.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Decodes one member's stored data into out and returns the sum of the bytes written.
uint32_t DecodeMemberData(Stream& out, const DistMember& m, SliceStream& data) {
  const TMemberHeader& h = m.Header;
  if (h.ExpandedSize < 0) throw Exception("negative size");
  if (h.Method == coNone) {
    if (h.CompressedSize != h.ExpandedSize)
      throw Exception("stored size " + std::to_string(h.CompressedSize) + " differs from its size " +
                      std::to_string(h.ExpandedSize));
    uint32_t sum = 0;
    std::vector<uint8_t> buf(65536);
    int64_t left = h.CompressedSize;
    while (left > 0) {
      int32_t n = static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(buf.size())));
      data.ReadBuffer(buf.data(), n);
      for (int32_t i = 0; i < n; ++i) sum += buf[static_cast<size_t>(i)];
      out.WriteBuffer(buf.data(), n);
      left -= n;
    }
    return sum;
  }
  if (h.Method == coCustom) throw Exception("method custom: decoded only by an application's own code");
  if (h.Method != coRLE && h.Method != coLZH && h.Method != coLZH5)
    throw Exception("unknown method " + std::to_string(h.Method));
  if (h.Lock > 0) throw Exception("locked: the setup program cannot expand it without a key");
  CodecRunOptions opts;
  return RunCodec(out, data, h.CompressedSize, h.ExpandedSize, static_cast<TCompressionMethod>(h.Method), opts);
}

std::string MemberPlace(const DistArchive& arc, const DistMember& m) {
  std::string s;
  if (!m.Segment.empty()) {
    s = m.Segment;
    if (m.Source && m.Source->SegmentName() != m.Segment) s += " to " + m.Source->SegmentName();
    s += ", ";
  }
  s += "archive " + std::to_string(arc.Index);
  if (!arc.Template.empty()) s += " (" + arc.Template + ")";
  if (arc.StartSegment.empty() && m.Segment.empty()) s = "";
  return s + (s.empty() ? "" : ", ") + "member " + m.Name;
}

const char* const kBeyondTotal =
    "comes after the archive's TotalSize is reached: the setup program never writes it";

// Checks a decoded member: checksum and, for a locked coNone member, nothing more.
std::string ChecksumProblem(const DistMember& m, uint32_t sum) {
  uint32_t stored = static_cast<uint32_t>(m.Header.Checksum);
  if (m.Header.Lock > 0) return "";  // the stored sum carries a key that we do not know
  if (sum == stored) return "";
  char buf[96];
  std::snprintf(buf, sizeof buf, "bad checksum (stored %08" PRIx32 ", computed %08" PRIx32 ")", stored, sum);
  return buf;
}

// Scan names without a member of that name: the setup program would quietly
// leave those files out.
void ReportUnmatchedScanNames(const DistArchive& arc, const std::vector<std::string>& members,
                              std::vector<std::string>& failures) {
  if (!arc.HasScanList) return;
  for (const std::string& s : arc.ScanNames) {
    bool found = false;
    for (const std::string& n : members)
      if (SameText(s, n)) found = true;
    if (!found)
      failures.push_back(DescribeArchive(arc) + ": scan list names " + s + ", which the archive does not hold");
  }
}

const char* const kMainHelp =
    "usage: zub COMMAND [options]\n"
    "\n"
    "Makes distributions for the setup program (install.exe, install.cfg,\n"
    "disk.001 ...) and looks inside them.\n"
    "\n"
    "commands:\n"
    "  pack     PAYLOAD_DIR -o DIST_DIR   build a distribution\n"
    "  list     DIST_DIR|ARCHIVE          segments, archives and members\n"
    "  test     DIST_DIR|ARCHIVE          decode everything, check every checksum\n"
    "  extract  DIST_DIR|ARCHIVE          write the files as the setup program would\n"
    "  script   FILE                      show an install script as the setup program reads it\n"
    "\n"
    "'zub COMMAND --help' describes a command. Exit status: 0 success, 1 bad or\n"
    "damaged data, 2 wrong usage.\n";

const char* const kListHelp =
    "usage: zub list DIST_DIR|ARCHIVE [--json]\n"
    "\n"
    "Lists the segments, the archives (template, flags, scan names) and the\n"
    "members (name, size, packed size, method, date, attributes, checksum,\n"
    "locked) of a distribution directory, a segment file or a compressed file.\n"
    "Members that the scan list does not select are marked; the setup program\n"
    "leaves them out.\n"
    "\n"
    "  --json    machine-readable output\n";

const char* const kTestHelp =
    "usage: zub test DIST_DIR|ARCHIVE [--quiet]\n"
    "\n"
    "Decodes every member and checks every checksum without writing anything.\n"
    "Each failure names the segment, archive and member. Exit status 0 only\n"
    "when everything is good, 1 otherwise.\n"
    "\n"
    "  --quiet   no progress line\n";

const char* const kExtractHelp =
    "usage: zub extract DIST_DIR|ARCHIVE [-d OUT] [--flat | --templates] [--quiet]\n"
    "\n"
    "Writes the files that the setup program expands (the members its scan lists\n"
    "name) with their dates and read-only attribute.\n"
    "\n"
    "  -d OUT        target directory (default: the current directory)\n"
    "  --flat        every file directly in OUT, as the setup program's work\n"
    "                folder holds them (default)\n"
    "  --templates   each archive's files below OUT in its template directory\n"
    "  --quiet       no progress line\n"
    "\n"
    "Nothing is ever written outside OUT: drive letters and leading backslashes\n"
    "are dropped, and names with '..' are refused.\n";

const char* const kScriptHelp =
    "usage: zub script FILE [--destination DIR]\n"
    "\n"
    "Prints the settings and lists of an install script as the setup program\n"
    "reads them, the directory table resolved for the destination (default: the\n"
    "one the wizard proposes, on C:\\ with Windows in C:\\WINDOWS), and warnings:\n"
    "file items whose macro matches no directory, shortcut or entry macros cut\n"
    "from compound directory macros, items with missing fields.\n";

// ---------------------------------------------------------------- list

class ListVisitor : public DistVisitor {
 public:
  explicit ListVisitor(bool json) : json_(json) {}

  void Archive(const DistArchive& arc) override {
    members_.clear();
    if (json_) {
      if (arcCount_++) out_ += ",";
      out_ += "\n  {\"index\": " + std::to_string(arc.Index) + ", \"template\": " + JsonString(arc.Template) +
              ", \"flags\": " + std::to_string(arc.ArcFlags) + ", \"record_len\": " +
              std::to_string(arc.RecordLen) + ", \"method_id\": " + JsonString(arc.MethodId) +
              ", \"size\": " + std::to_string(arc.ArcSize) + ", \"total_size\": " + std::to_string(arc.TotalSize) +
              ", \"segment\": " + JsonString(arc.StartSegment) + ", \"scan\": [";
      for (size_t i = 0; i < arc.ScanNames.size(); ++i)
        out_ += (i ? ", " : "") + JsonString(arc.ScanNames[i]);
      out_ += "], \"members\": [";
      memberCount_ = 0;
      return;
    }
    std::printf("\n%s\n", arc.HasScanList ? ("archive " + std::to_string(arc.Index)).c_str() : "archive");
    if (arc.HasScanList) {
      std::printf("  template  %s\n  flags     %u\n  segment   %s\n  scan      ", arc.Template.c_str(),
                  arc.ArcFlags, arc.StartSegment.c_str());
      for (size_t i = 0; i < arc.ScanNames.size(); ++i) std::printf("%s%s", i ? ", " : "", arc.ScanNames[i].c_str());
      std::printf("\n");
    }
    std::printf("  %-28s %10s %10s %-6s %-19s %-4s %-8s %s\n", "name", "size", "packed", "method", "date", "attr",
                "checksum", "");
  }

  void Member(const DistArchive&, const DistMember& m, SliceStream&) override {
    const TMemberHeader& h = m.Header;
    members_.push_back(m.Name);
    if (json_) {
      char sum[16];
      std::snprintf(sum, sizeof sum, "%08" PRIx32, static_cast<uint32_t>(h.Checksum));
      out_ += std::string(memberCount_++ ? "," : "") + "\n    {\"name\": " + JsonString(m.Name) +
              ", \"size\": " + std::to_string(h.ExpandedSize) + ", \"packed\": " + std::to_string(h.CompressedSize) +
              ", \"method\": " + JsonString(MethodName(h.Method)) + ", \"date\": " + JsonString(FormatDate(h.FileDate)) +
              ", \"attributes\": " + std::to_string(static_cast<uint16_t>(h.FileAttr)) + ", \"checksum\": \"" + sum +
              "\", \"locked\": " + (h.Lock > 0 ? "true" : "false") + ", \"selected\": " +
              (m.Selected ? "true" : "false") + ", \"beyond_total\": " + (m.BeyondTotal ? "true" : "false") + "}";
      return;
    }
    std::printf("  %-28s %10d %10d %-6s %-19s %-4s %08" PRIx32 " %s%s\n", m.Name.c_str(), h.ExpandedSize,
                h.CompressedSize, MethodName(h.Method).c_str(), FormatDate(h.FileDate).c_str(),
                FormatAttr(h.FileAttr).c_str(), static_cast<uint32_t>(h.Checksum), h.Lock > 0 ? "locked " : "",
                m.Selected ? (m.BeyondTotal ? "(beyond TotalSize)" : "") : "(not in scan list)");
  }

  void ArchiveDone(const DistArchive& arc) override {
    if (json_) out_ += "]}";
    std::vector<std::string> unmatched;
    ReportUnmatchedScanNames(arc, members_, unmatched);
    for (const std::string& u : unmatched) std::fprintf(stderr, "zub: warning: %s\n", u.c_str());
  }

  std::string out_;
  bool json_;
  int arcCount_ = 0;
  int memberCount_ = 0;
  std::vector<std::string> members_;
};

int CmdList(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {}, {"--json", "--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kListHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("list takes one distribution directory or archive");
  const bool json = a.Has("--json");
  DistLocation where = LocateDistribution(a.Positional[0]);
  ListVisitor v(json);
  if (!json) std::printf("%s\n", a.Positional[0].c_str());
  DistSummary sum = WalkDistribution(where, v);
  std::vector<std::pair<std::string, int64_t>> segs;
  for (const std::string& s : sum.Segments) segs.emplace_back(s, FileSys().FileSize(SegmentFilePath(where.Dir, s)));
  if (json) {
    std::string s = "{\"path\": " + JsonString(a.Positional[0]) + ", \"segments\": [";
    for (size_t i = 0; i < segs.size(); ++i)
      s += std::string(i ? ", " : "") + "{\"name\": " + JsonString(segs[i].first) + ", \"size\": " +
           std::to_string(segs[i].second) + "}";
    s += "], \"archives\": [" + v.out_ + "\n]}\n";
    std::fputs(s.c_str(), stdout);
  } else if (sum.IsSet) {
    std::printf("\n%zu segment%s:", segs.size(), segs.size() == 1 ? "" : "s");
    for (const auto& s : segs) std::printf(" %s (%" PRId64 " bytes)", s.first.c_str(), s.second);
    std::printf("\n%d archive%s\n", sum.ArchiveCount, sum.ArchiveCount == 1 ? "" : "s");
  }
  return kExitOk;
}

// ---------------------------------------------------------------- test

class TestVisitor : public DistVisitor {
 public:
  explicit TestVisitor(Progress& progress) : progress_(progress) {}

  void Archive(const DistArchive&) override { members_.clear(); }

  void Member(const DistArchive& arc, const DistMember& m, SliceStream& data) override {
    members_.push_back(m.Name);
    ++count_;
    try {
      NullStream sink;
      uint32_t sum = DecodeMemberData(sink, m, data);
      std::string problem = ChecksumProblem(m, sum);
      if (!problem.empty()) failures_.push_back(MemberPlace(arc, m) + ": " + problem);
      if (m.Selected && m.BeyondTotal)
        failures_.push_back(MemberPlace(arc, m) + ": " + kBeyondTotal);
      bytes_ += m.Header.ExpandedSize;
    } catch (const EDistError&) {
      throw;  // the set itself is broken: nothing after this can be read
    } catch (const Exception& e) {
      failures_.push_back(MemberPlace(arc, m) + ": " + e.Message());
    }
    progress_.Show("testing " + (m.Segment.empty() ? "" : m.Segment + " ") + std::to_string(bytes_ >> 20) + " MB");
  }

  void ArchiveDone(const DistArchive& arc) override { ReportUnmatchedScanNames(arc, members_, failures_); }

  std::vector<std::string> failures_;
  int64_t bytes_ = 0;
  int count_ = 0;

 private:
  Progress& progress_;
  std::vector<std::string> members_;
};

int CmdTest(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {}, {"--quiet", "-q", "--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kTestHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("test takes one distribution directory or archive");
  const bool quiet = a.Has("--quiet") || a.Has("-q");
  Progress progress(quiet);
  DistLocation where = LocateDistribution(a.Positional[0]);
  TestVisitor v(progress);
  try {
    WalkDistribution(where, v);
  } catch (const EDistError& e) {
    progress.Clear();
    for (const std::string& f : v.failures_) std::fprintf(stderr, "zub: %s\n", f.c_str());
    throw;
  }
  progress.Clear();
  for (const std::string& f : v.failures_) std::fprintf(stderr, "zub: %s\n", f.c_str());
  if (!v.failures_.empty()) {
    std::fprintf(stderr, "zub: %zu problem%s in %s\n", v.failures_.size(), v.failures_.size() == 1 ? "" : "s",
                 a.Positional[0].c_str());
    return kExitBadData;
  }
  if (!quiet) std::printf("%s: %d members, %" PRId64 " bytes, all good\n", a.Positional[0].c_str(), v.count_, v.bytes_);
  return kExitOk;
}

// ---------------------------------------------------------------- extract

// Path components of a stored path, or false when it would climb out.
bool SafeComponents(const std::string& path, std::vector<std::string>& parts) {
  std::string p = path;
  if (p.size() >= 2 && p[1] == ':') p = p.substr(2);  // drive letter
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur == "..") return false;
    if (!cur.empty() && cur != ".") parts.push_back(cur);
    cur.clear();
    return true;
  };
  for (char c : p) {
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
    } else if (c == ':' || c == '\0') {
      return false;
    } else {
      cur += c;
    }
  }
  return flush();
}

class ExtractVisitor : public DistVisitor {
 public:
  ExtractVisitor(std::string out, bool templates, Progress& progress)
      : out_(std::move(out)), templates_(templates), progress_(progress) {}

  void Archive(const DistArchive&) override { members_.clear(); }

  void Member(const DistArchive& arc, const DistMember& m, SliceStream& data) override {
    members_.push_back(m.Name);
    if (!m.Selected) return;
    if (m.BeyondTotal) {
      warnings_.push_back(MemberPlace(arc, m) + ": " + kBeyondTotal + ", not written");
      return;
    }
    FileSystem& fs = FileSys();
    std::vector<std::string> parts;
    if (templates_) {
      std::string dir = ExtractFilePath(arc.Template);
      if (!SafeComponents(dir, parts) || !SafeComponents(m.Name, parts)) {
        failures_.push_back(MemberPlace(arc, m) + ": name leaves the target directory, not written");
        return;
      }
    } else {
      std::string name = ExtractFileName(m.Name);
      if (!SafeComponents(name, parts)) {
        failures_.push_back(MemberPlace(arc, m) + ": name leaves the target directory, not written");
        return;
      }
    }
    if (parts.empty()) {
      failures_.push_back(MemberPlace(arc, m) + ": empty name, not written");
      return;
    }
    std::string path = out_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      path += "\\" + parts[i];
      if (!fs.DirectoryExists(path) && !fs.MakeDirectory(path)) {
        failures_.push_back(MemberPlace(arc, m) + ": cannot create directory " + HostPath(path));
        return;
      }
    }
    path += "\\" + parts.back();
    if (fs.DirectoryExists(path)) {
      failures_.push_back(MemberPlace(arc, m) + ": " + HostPath(path) + " is a directory, not written");
      return;
    }
    // A read-only file from an earlier member of the same name is replaced, as the setup program does.
    uint32_t old = fs.GetAttributes(path);
    if (old != kInvalidFileAttributes && (old & faReadOnly)) fs.SetAttributes(path, old & ~uint32_t(faReadOnly));
    try {
      uint32_t sum;
      {
        std::unique_ptr<FileStream> file = fs.Create(path);
        sum = DecodeMemberData(*file, m, data);
        file->SetDosFileTime(static_cast<uint32_t>(m.Header.FileDate));
      }
      std::string problem = ChecksumProblem(m, sum);
      if (!problem.empty()) throw Exception(problem);
    } catch (const EDistError&) {
      fs.Delete(path);
      throw;
    } catch (const EWriteError& e) {
      fs.Delete(path);
      // "Stream write error" alone does not tell that freeing space would help.
      std::string why = e.DiskFull ? "the disk is full, not enough space to write " + HostPath(path)
                                   : e.Message() + " writing " + HostPath(path);
      failures_.push_back(MemberPlace(arc, m) + ": " + why + "; not written");
      return;
    } catch (const Exception& e) {
      fs.Delete(path);
      failures_.push_back(MemberPlace(arc, m) + ": " + e.Message() + "; not written");
      return;
    }
    fs.SetDosFileTime(path, static_cast<uint32_t>(m.Header.FileDate));
    uint32_t attr = static_cast<uint32_t>(static_cast<int32_t>(m.Header.FileAttr));
    if (attr & faReadOnly) fs.SetAttributes(path, (attr & (faReadOnly | faHidden | faSysFile | faArchive)));
    ++written_;
    bytes_ += m.Header.ExpandedSize;
    progress_.Show("extracting " + (m.Segment.empty() ? "" : m.Segment + " ") + m.Name);
  }

  void ArchiveDone(const DistArchive& arc) override { ReportUnmatchedScanNames(arc, members_, failures_); }

  std::vector<std::string> failures_;
  std::vector<std::string> warnings_;
  int written_ = 0;
  int64_t bytes_ = 0;

 private:
  std::string out_;
  bool templates_;
  Progress& progress_;
  std::vector<std::string> members_;
};

int CmdExtract(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {"-d"}, {"--flat", "--templates", "--quiet", "-q", "--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kExtractHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("extract takes one distribution directory or archive");
  if (a.Has("--flat") && a.Has("--templates")) throw EUsage("--flat and --templates exclude each other");
  const bool quiet = a.Has("--quiet") || a.Has("-q");
  FileSystem& fs = FileSys();
  std::string out = fs.ExpandFileName(CorePath(a.Value("-d", ".")));
  out = ExcludeTrailingBackslash(out);
  DistLocation where = LocateDistribution(a.Positional[0]);
  if (!fs.DirectoryExists(out)) {
    std::vector<std::string> parts;
    SafeComponents(out, parts);
    std::string p;
    for (const std::string& part : parts) {
      p += "\\" + part;
      if (!fs.DirectoryExists(p) && !fs.MakeDirectory(p))
        throw EDistError("cannot create directory " + HostPath(p));
    }
  }
  Progress progress(quiet);
  ExtractVisitor v(out, a.Has("--templates"), progress);
  try {
    WalkDistribution(where, v);
  } catch (const EDistError&) {
    progress.Clear();
    for (const std::string& f : v.failures_) std::fprintf(stderr, "zub: %s\n", f.c_str());
    throw;
  }
  progress.Clear();
  for (const std::string& w : v.warnings_) std::fprintf(stderr, "zub: warning: %s\n", w.c_str());
  for (const std::string& f : v.failures_) std::fprintf(stderr, "zub: %s\n", f.c_str());
  if (!quiet) std::printf("%d files, %" PRId64 " bytes written to %s\n", v.written_, v.bytes_, HostPath(out).c_str());
  return v.failures_.empty() ? kExitOk : kExitBadData;
}

// ---------------------------------------------------------------- script

void PrintList(const char* section, const std::vector<std::string>& items) {
  std::printf("\n[%s] %zu item%s\n", section, items.size(), items.size() == 1 ? "" : "s");
  for (size_t i = 0; i < items.size(); ++i) std::printf("  %2zu  %s\n", i + 1, items[i].c_str());
}

int CmdScript(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {"--destination"}, {"--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kScriptHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("script takes one install script");
  const std::string core = FileSys().ExpandFileName(CorePath(a.Positional[0]));
  if (!FileSys().FileExists(core)) throw EDistError(a.Positional[0] + ": no such file");
  ProfileReaderSource source;
  InstallScript script = LoadInstallScript(source, core);
  const InstallSettings& s = script.Settings;
  RunPlaces places;
  places.Destination = a.Has("--destination") ? a.Value("--destination") : ProposedDestination(s, places);
  places.Destination = ExcludeTrailingBackslash(places.Destination);

  auto yn = [](bool b) { return b ? "yes" : "no"; };
  std::printf("[Setup - Main]\n");
  std::printf("  Install Disks         %d\n", s.InstallDisks);
  std::printf("  Install Dir           %s\n", s.InstallDir.c_str());
  std::printf("  Launch                %s\n", s.LaunchProgram.c_str());
  std::printf("  Folder                %s\n", s.ProgramFolder.c_str());
  std::printf("  Add to Program Files  %s\n", yn(s.AddToProgramFiles));
  std::printf("  Show Warning Screen   %s\n", yn(s.ShowWarningScreen));
  std::printf("  Show Re-Boot          %s\n", yn(s.ShowReBoot));
  std::printf("  Work Station Prompt   %s\n", yn(s.WorkStationPrompt));
  std::printf("  Bitmap File           %s\n", s.BitmapFile.c_str());
  std::printf("  Align                 %s\n", s.AlignCenter ? "center" : s.AlignLeft ? "left" : "right");
  std::printf("  Header                %s (%s %d)\n", script.Screen.Header.Caption.c_str(),
              script.Screen.Header.FontName.c_str(), script.Screen.Header.FontSize);
  std::printf("  Header2               %s (%s %d)\n", script.Screen.Header2.Caption.c_str(),
              script.Screen.Header2.FontName.c_str(), script.Screen.Header2.FontSize);
  std::printf("  Dither                $%06X to $%06X\n", script.Screen.DitherFrom, script.Screen.DitherTo);
  const FinishingChoice& f = script.Finish;
  std::printf("  finishing choice      %s%s\n",
              f.LaunchSelected ? "launch" : f.RebootSelected ? "restart" : "return",
              f.LaunchEnabled ? "" : " (launch disabled)");
  PrintList("Directories", s.DirectoryList);
  PrintList("Files", s.FileList);
  PrintList("Desktop", s.ShortcutList);
  PrintList("INI - Setup", s.RegIniList);
  PrintList("WorkStation", s.WorkStationList);
  PrintList("AUTOEXEC.BAT", s.AutoexecList);

  std::printf("\ndirectory table for %s (Windows in %s)\n", places.Destination.c_str(), places.WindowsDir.c_str());
  for (const ResolvedDirectory& d : ResolveDirectories(s, places))
    std::printf("  %-24s %s\n", d.Macro.c_str(), d.Path.c_str());

  ScriptFindings found = CheckScript(s, nullptr);
  size_t n = found.Problems.size() + found.Warnings.size();
  std::printf("\n%zu warning%s\n", n, n == 1 ? "" : "s");
  for (const std::string& p : found.Problems) std::printf("  %s\n", p.c_str());
  for (const std::string& w : found.Warnings) std::printf("  %s\n", w.c_str());
  return kExitOk;
}

}  // namespace

}  // namespace zub

int main(int argc, char** argv) {
  using namespace zub;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kMainHelp, stderr);
    return kExitUsage;
  }
  const std::string cmd = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      std::fputs(kMainHelp, stdout);
      return kExitOk;
    }
    if (cmd == "pack") return RunPack(rest);
    if (cmd == "list") return CmdList(rest);
    if (cmd == "test") return CmdTest(rest);
    if (cmd == "extract") return CmdExtract(rest);
    if (cmd == "script") return CmdScript(rest);
    std::fprintf(stderr, "zub: unknown command %s (see 'zub --help')\n", cmd.c_str());
    return kExitUsage;
  } catch (const EUsage& e) {
    std::fprintf(stderr, "zub: %s (see 'zub %s--help')\n", e.Message().c_str(),
                 cmd.rfind("-", 0) == 0 || cmd == "help" ? "" : (cmd + " ").c_str());
    return kExitUsage;
  } catch (const Exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "zub: %s\n", e.Message().c_str());
    return kExitBadData;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "zub: %s\n", e.what());
    return kExitBadData;
  }
}
