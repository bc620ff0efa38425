// zub extract: writes the files that the setup program expands.
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <random>
#include <unordered_map>
#include <vector>

#include "archive/member_decoder.h"
#include "base/ansi_string.h"
#include "base/dos_time.h"
#include "base/file_system.h"
#include "base/path.h"
#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"
#include "tools/zub/member_check.h"
#include "tools/zub/output_folder.h"

namespace zub {

namespace {

const char* const kExtractHelp =
    "usage: zub extract DIST_DIR|PROGRAM|ARCHIVE [-d OUT] [--flat | --templates] [--quiet]\n"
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
    "are dropped, names with '..' are refused, and no link inside OUT is\n"
    "followed (a link in a file's place is replaced, one on the way refused).\n"
    "A file of the distribution being read is never written over.\n";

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

class ExtractVisitor : public CheckingVisitor {
 public:
  ExtractVisitor(OutputFolder& out, bool templates, Progress& progress)
      : out_(out), templates_(templates), progress_(progress) {}

  void Member(const DistArchive& arc, const DistMember& m, Stream& data) override {
    Seen(m);
    if (!m.Selected) return;
    if (m.BeyondTotal) {
      Warnings.push_back(MemberPlace(arc, m) + ": " + kBeyondTotal + ", not written");
      return;
    }
    // Refused before a file of its name is touched.
    const std::string refusal = DecodeRefusal(m);
    if (!refusal.empty()) {
      Failures.push_back(MemberPlace(arc, m) + ": " + refusal + "; not written");
      return;
    }
    std::vector<std::string> parts;
    if (templates_) {
      std::string dir = ExtractFilePath(arc.Template);
      if (!SafeComponents(dir, parts) || !SafeComponents(m.Name, parts)) {
        Failures.push_back(MemberPlace(arc, m) + ": name leaves the target directory, not written");
        return;
      }
    } else {
      std::string name = ExtractFileName(m.Name);
      if (!SafeComponents(name, parts)) {
        Failures.push_back(MemberPlace(arc, m) + ": name leaves the target directory, not written");
        return;
      }
    }
    if (parts.empty()) {
      Failures.push_back(MemberPlace(arc, m) + ": empty name, not written");
      return;
    }
    // Names are stored in the setup program's code page; Linux names are UTF-8.
    for (std::string& part : parts) part = Cp1252ToUtf8(part);
    const std::string name = parts.back();
    parts.pop_back();
    const std::string shown = out_.PathOf(parts, name);
    std::vector<std::string> problems;
    OutputFolder::Written written;
    try {
      written = out_.WriteFile(
          parts, name,
          [&](Stream& file) {
            WriteBehindStream buffered(file, MemberWriteBlock(m.Header.ExpandedSize));
            problems = CheckMember(m, data, buffered);
            buffered.Flush();
            return problems.empty();
          },
          DosDateTimeToUnix(static_cast<uint32_t>(m.Header.FileDate)),
          (static_cast<uint32_t>(static_cast<int32_t>(m.Header.FileAttr)) & faReadOnly) != 0);
    } catch (const EWriteError& e) {
      // "Stream write error" alone does not tell that freeing space would help.
      std::string why = e.DiskFull ? "the disk is full, not enough space to write " + shown
                                   : e.Message() + " writing " + shown;
      Failures.push_back(MemberPlace(arc, m) + ": " + why + "; not written");
      return;
    } catch (const EOutputRefused& e) {
      Failures.push_back(MemberPlace(arc, m) + ": " + e.Message() + "; not written");
      return;
    }
    if (!written.Done) {
      for (const std::string& p : problems) Failures.push_back(MemberPlace(arc, m) + ": " + p + "; not written");
      return;
    }
    if (!written.Replaced.empty())
      Warnings.push_back(MemberPlace(arc, m) + ": " + shown + " was " + written.Replaced +
                         "; replaced by the file" +
                         (written.Replaced == "a link" ? ", what it points to is not touched" : ""));
    // A later member of the same name replaces the file, as in the setup
    // program's work folder: the file is counted once, with its last content.
    WrittenFile& file = writtenFiles_[KeyOf(UpperCase(shown))];
    if (file.Known) {
      const std::string earlier(names_.begin() + file.NameAt, names_.begin() + file.NameAt + file.NameLength);
      Warnings.push_back(MemberPlace(arc, m) + ": replaces the file of the same name written from " +
                         MemberPlace(places_[file.Place], earlier) + " (the setup program keeps the last one too)");
      bytes_ -= file.Size;
    }
    file.Known = true;
    file.Place = PlaceOf(ArchivePlace(arc, m));
    file.NameAt = names_.size();
    file.NameLength = static_cast<uint32_t>(m.Name.size());
    names_.insert(names_.end(), m.Name.begin(), m.Name.end());
    file.Size = m.Header.ExpandedSize;
    bytes_ += m.Header.ExpandedSize;
    progress_.Show("extracting " + (m.Segment.empty() ? "" : m.Segment + " ") + Printable(m.Name));
  }

  size_t Written() const { return writtenFiles_.size(); }
  int64_t bytes_ = 0;

 private:
  // The files written, a quarter of a million in a few MB: each is known by
  // a hash of its path folded to upper case, seeded anew for every run so
  // that no distribution can be made to have two paths meet (which would
  // only miscount them); the member that wrote it by its archive's place,
  // kept once, and its name, kept in one block.
  struct WrittenFile {
    bool Known = false;
    uint32_t Place = 0;  // in places_
    size_t NameAt = 0;   // in names_
    uint32_t NameLength = 0;
    int64_t Size = 0;
  };
  uint64_t KeyOf(const std::string& folded) const {
    uint64_t h = seed_;
    for (char c : folded) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    // A final mix spreads the seed over every bit.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
  }
  uint32_t PlaceOf(const std::string& place) {
    auto at = placeIndex_.emplace(place, static_cast<uint32_t>(places_.size()));
    if (at.second) places_.push_back(place);
    return at.first->second;
  }

  std::unordered_map<uint64_t, WrittenFile> writtenFiles_;
  std::vector<std::string> places_;
  std::unordered_map<std::string, uint32_t> placeIndex_;
  std::deque<char> names_;
  const uint64_t seed_ = (uint64_t{std::random_device()()} << 32 ^ std::random_device()()) | 1;
  OutputFolder& out_;
  bool templates_;
  Progress& progress_;
};

// The files of the distribution being read are never written over, whatever
// name they go by in OUT (cd dist; zub extract . must not replace a segment).
void ProtectDistribution(const DistLocation& where, OutputFolder& out) {
  if (!where.IsSet) {
    out.Protect(HostPath(where.File));
    return;
  }
  const std::string segmentStart = UpperCase(where.BaseName) + ".";
  for (const FindEntry& e : FileSys().Enumerate(where.Dir + "\\*.*")) {
    const std::string name = UpperCase(e.Name);
    if (name.compare(0, segmentStart.size(), segmentStart) == 0 || name == "INSTALL.CFG" || name == "INSTALL.EXE")
      out.Protect(HostPath(where.Dir + "\\" + e.Name));
  }
}

}  // namespace

int RunExtract(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {"-d"}, {"--flat", "--templates", "--quiet", "-q", "--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kExtractHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("extract takes one distribution directory, one-file program or archive");
  if (a.Has("--flat") && a.Has("--templates")) throw EUsage("--flat and --templates exclude each other");
  const bool quiet = a.Has("--quiet") || a.Has("-q");
  const std::string outArg = a.Value("-d", ".");
  const std::string out = HostPath(ArgumentPath(outArg, "-d"));
  DistLocation where = LocateDistribution(a.Positional[0]);
  std::unique_ptr<OutputFolder> folder;
  try {
    folder = std::make_unique<OutputFolder>(out);
  } catch (const EOutputRefused& e) {
    throw EDistError(e.Message());
  }
  ProtectDistribution(where, *folder);
  Progress progress(quiet);
  ExtractVisitor v(*folder, a.Has("--templates"), progress);
  WalkAndReport(where, v, progress);
  if (!quiet) std::printf("%zu files, %" PRId64 " bytes written to %s\n", v.Written(), v.bytes_, out.c_str());
  return v.Failures.empty() ? kExitOk : kExitBadData;
}

}  // namespace zub
