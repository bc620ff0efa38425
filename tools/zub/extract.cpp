// zub extract: writes the files that the setup program expands.
#include <cinttypes>
#include <cstdio>
#include <map>

#include "archive/member_decoder.h"
#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"
#include "tools/zub/member_check.h"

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
    "are dropped, and names with '..' are refused.\n";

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
  ExtractVisitor(std::string out, bool templates, Progress& progress)
      : out_(std::move(out)), templates_(templates), progress_(progress) {}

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
    FileSystem& fs = FileSys();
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
    std::string path = out_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      path += "\\" + parts[i];
      if (!fs.DirectoryExists(path) && !fs.MakeDirectory(path)) {
        Failures.push_back(MemberPlace(arc, m) + ": cannot create directory " + HostPath(path));
        return;
      }
    }
    path += "\\" + parts.back();
    if (fs.DirectoryExists(path)) {
      Failures.push_back(MemberPlace(arc, m) + ": " + HostPath(path) + " is a directory, not written");
      return;
    }
    // A read-only file from an earlier member of the same name is replaced, as the setup program does.
    uint32_t old = fs.GetAttributes(path);
    if (old != kInvalidFileAttributes && (old & faReadOnly)) fs.SetAttributes(path, old & ~uint32_t(faReadOnly));
    std::vector<std::string> problems;
    try {
      std::unique_ptr<FileStream> file = fs.Create(path);
      WriteBehindStream buffered(*file, MemberWriteBlock(m.Header.ExpandedSize));
      problems = CheckMember(m, data, buffered);
      buffered.Flush();
      file->SetDosFileTime(static_cast<uint32_t>(m.Header.FileDate));
    } catch (const EWriteError& e) {
      fs.Delete(path);
      Forget(path);
      // "Stream write error" alone does not tell that freeing space would help.
      std::string why = e.DiskFull ? "the disk is full, not enough space to write " + HostPath(path)
                                   : e.Message() + " writing " + HostPath(path);
      Failures.push_back(MemberPlace(arc, m) + ": " + why + "; not written");
      return;
    } catch (const EFCreateError& e) {
      Failures.push_back(MemberPlace(arc, m) + ": " + e.Message() + "; not written");
      return;
    } catch (...) {
      fs.Delete(path);
      Forget(path);
      throw;  // the set itself is broken: nothing after this can be read
    }
    if (!problems.empty()) {
      fs.Delete(path);
      Forget(path);
      for (const std::string& p : problems) Failures.push_back(MemberPlace(arc, m) + ": " + p + "; not written");
      return;
    }
    fs.SetDosFileTime(path, static_cast<uint32_t>(m.Header.FileDate));
    uint32_t attr = static_cast<uint32_t>(static_cast<int32_t>(m.Header.FileAttr));
    if (attr & faReadOnly) fs.SetAttributes(path, (attr & (faReadOnly | faHidden | faSysFile | faArchive)));
    // A later member of the same name replaces the file, as in the setup
    // program's work folder: the file is counted once, with its last content.
    auto earlier = writtenFiles_.find(UpperCase(path));
    if (earlier != writtenFiles_.end())
      Warnings.push_back(MemberPlace(arc, m) + ": replaces the file of the same name written from " +
                         earlier->second.Place + " (the setup program keeps the last one too)");
    Forget(path);
    writtenFiles_[UpperCase(path)] = {MemberPlace(arc, m), m.Header.ExpandedSize};
    bytes_ += m.Header.ExpandedSize;
    progress_.Show("extracting " + (m.Segment.empty() ? "" : m.Segment + " ") + m.Name);
  }

  size_t Written() const { return writtenFiles_.size(); }
  int64_t bytes_ = 0;

 private:
  // A file deleted or replaced no longer counts.
  void Forget(const std::string& path) {
    auto it = writtenFiles_.find(UpperCase(path));
    if (it == writtenFiles_.end()) return;
    bytes_ -= it->second.Size;
    writtenFiles_.erase(it);
  }

  struct WrittenFile {
    std::string Place;  // the member that wrote it
    int64_t Size = 0;
  };
  std::map<std::string, WrittenFile> writtenFiles_;  // by upper-cased path
  std::string out_;
  bool templates_;
  Progress& progress_;
};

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
  WalkAndReport(where, v, progress);
  if (!quiet) std::printf("%zu files, %" PRId64 " bytes written to %s\n", v.Written(), v.bytes_, HostPath(out).c_str());
  return v.Failures.empty() ? kExitOk : kExitBadData;
}

}  // namespace zub
