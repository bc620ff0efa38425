// zub pack: payload directory + install script -> install.exe, install.cfg,
// disk.001 ... or one program that carries them (one_file_pack.cpp).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>

#include "archive/arc_methods.h"
#include "archive/arc_writer.h"
#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/little_endian.h"
#include "script/profile_reader.h"
#include "script/script_lint.h"
#include "segment/seg_records.h"
#include "segment/seg_set_reader.h"
#include "segment/seg_writer.h"
#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"
#include "tools/zub/one_file_pack.h"
#include "tools/zub/pack_uninstaller.h"

namespace zub {

const char* const kPackHelp =
    "usage: zub pack PAYLOAD_DIR -o DIST_DIR [--script FILE] [--setup FILE]\n"
    "                [--uninstaller FILE] [--method lh5|lzh|rle|none]\n"
    "                [--disk-size BYTES | --floppy | --single] [--quiet]\n"
    "       zub pack PAYLOAD_DIR --one-file PROGRAM [--script FILE] [--setup FILE]\n"
    "                [--method lh5|lzh|rle|none] [--disk-size BYTES | --single] [--quiet]\n"
    "\n"
    "Builds a distribution in DIST_DIR: install.exe, install.cfg and the segment\n"
    "files disk.001, disk.002 ... or, with --one-file, one program that carries\n"
    "them all and installs by itself. Every directory of the payload becomes one\n"
    "archive whose template is that directory, so 'zub extract --templates'\n"
    "gives the payload back; the setup program expands all files into one\n"
    "folder.\n"
    "\n"
    "  -o DIST_DIR        where the distribution goes (created when missing)\n"
    "  --one-file PROGRAM one program (say setup.exe): the setup program, the\n"
    "                     script and the segments, then a trailer that lists\n"
    "                     them; an existing PROGRAM is replaced once the new\n"
    "                     one is complete\n"
    "  --script FILE      the install script (default: PAYLOAD_DIR/install.cfg)\n"
    "  --setup FILE       the setup program (default: $ZUB_SETUP_EXE, else the\n"
    "                     32-bit install.exe of this build tree)\n"
    "  --uninstaller FILE the uninstaller to ship when the script installs a\n"
    "                     file named uninstaller.exe and the payload has none\n"
    "                     (default: $ZUB_UNINSTALLER_EXE, else the one beside\n"
    "                     the setup program, else the 32-bit build's)\n"
    "  --method M         lh5 (default), lzh, rle or none; a member that does\n"
    "                     not shrink is stored as it is\n"
    "  --disk-size BYTES  no segment file larger than BYTES\n"
    "  --floppy           segments that fit 1.44 MB floppies, the first one\n"
    "                     next to install.exe and install.cfg\n"
    "  --single           one segment file (default)\n"
    "  --quiet            no progress line\n"
    "  --force            pack a script with warnings all the same\n"
    "\n"
    "The script is checked first, as 'zub script' checks it, and against the\n"
    "payload: errors (a missing [Files] source or Bitmap File, a macro that\n"
    "names no directory, no <INSTALLDIR> directory) stop the pack; so do\n"
    "warnings (the setup program would read the script differently from what\n"
    "it says) unless --force. The setup program expands every payload file\n"
    "into one folder, so two files with the same name (letter case ignored)\n"
    "would overwrite each other: such a payload is always refused. The script\n"
    "is described in docs/install-script.md.\n";

namespace {

// Bytes a 1.44 MB floppy holds for files: 2847 clusters of 512 bytes.
constexpr int64_t kFloppyBytes = 2847 * 512;
constexpr int64_t kFloppyCluster = 512;

// A payload of up to the most files a set holds is kept in memory, so a file
// takes no more than it must: its directory is an index, and its host name
// is kept only where it differs from the stored one.
struct PayloadFile {
  std::string Name;      // as stored: the setup program's code page
  // The name in its host directory when it is not Name in UTF-8 (hardly
  // ever), or the absolute host path of a file from outside the payload.
  std::unique_ptr<std::string> HostName;
  int64_t Size = 0;
  uint32_t Dir = 0;      // in PayloadScan::Dirs
};

// A deque: growing it never holds the old and the new copy at once.
using PayloadFiles = std::deque<PayloadFile>;

// What the walk of the payload found.
struct PayloadScan {
  PayloadFiles Files;
  std::vector<std::string> Dirs;      // relative to the payload in the setup program's code page, "" for the top
  std::vector<std::string> HostDirs;  // the same directories as host paths
  std::string ScriptPath;             // core path of the install script, which is not packed
  int64_t NameBytes = 0;              // of the stored names
  bool TooMany = false;               // the walk stopped past what a set holds
  MessageList LeftOut;                // files and directories not packed, and why
  std::vector<std::string> BadNames;  // names the setup program cannot create

  std::string HostFile(const PayloadFile& f) const {
    if (f.HostName && (*f.HostName)[0] == '/') return *f.HostName;
    return HostDirs[f.Dir] + "/" + (f.HostName ? *f.HostName : Cp1252ToUtf8(f.Name));
  }
};

// Room for the records of one scan list: what the setup program reads of
// one, less what the compressed file that carries it adds when it is stored.
constexpr int64_t kScanListRoom = kMaxScanListBytes - 4096;

// Whether one set can name these files: the setup program's reader takes no more.
bool SetHolds(size_t files, int64_t nameBytes) {
  return files <= static_cast<size_t>(kMaxScanNames) && nameBytes <= kMaxScanNameBytes;
}

// A host name as the setup program stores it, or "" with the reason in problem.
std::string StoredName(const std::string& hostName, std::string& problem) {
  std::string ansi;
  if (!Utf8ToCp1252(hostName, ansi, '?')) {
    problem = "characters that the setup program's code page (Windows-1252) does not hold";
    return "";
  }
  problem = WindowsNameProblem(ansi);
  return problem.empty() ? ansi : "";
}

// Walks the payload below hostDir. Links to files are followed; a directory,
// whether reached by a link or not, is walked only the first time it is
// reached, so that a link loop ends. Only regular files are packed: every
// other entry is reported as left out.
void Scan(const std::string& hostDir, const std::string& rel, const std::string& shownRel, PayloadScan& scan,
          std::set<std::pair<dev_t, ino_t>>& walked) {
  DIR* d = opendir(hostDir.c_str());
  if (!d) {
    scan.LeftOut.push_back("left out: " + PrintableHost(hostDir) + ": cannot read the directory: " + std::strerror(errno));
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
    // More entries than a set holds files are not kept to be sorted.
    if (names.size() > static_cast<size_t>(kMaxScanNames) + 2) {
      scan.TooMany = true;
      break;
    }
  }
  closedir(d);
  if (scan.TooMany) return;
  std::sort(names.begin(), names.end());
  const uint32_t dir = static_cast<uint32_t>(scan.Dirs.size());
  scan.Dirs.push_back(rel);
  scan.HostDirs.push_back(hostDir);
  for (std::string& entry : names) {
    if (scan.TooMany) return;
    // Each name leaves the list as it is walked, as its file joins the scan.
    const std::string name = std::move(entry);
    const std::string host = hostDir + "/" + name;
    const std::string shown = shownRel.empty() ? name : shownRel + "/" + name;
    struct stat link, st;
    if (lstat(host.c_str(), &link) != 0) continue;  // gone since the directory was read
    const bool isLink = S_ISLNK(link.st_mode);
    if (::stat(host.c_str(), &st) != 0) {
      scan.LeftOut.push_back("left out: " + PrintableHost(shown) + ": a link to nothing (" + std::strerror(errno) + ")");
      continue;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
      scan.LeftOut.push_back("left out: " + PrintableHost(shown) + ": " + FileKindText(KindOfMode(st.st_mode)) + ", not a file");
      continue;
    }
    std::string problem;
    std::string stored = StoredName(name, problem);
    if (stored.empty()) {
      scan.BadNames.push_back(PrintableHost(shown) + ": " + problem);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (!walked.insert({st.st_dev, st.st_ino}).second) {
        scan.LeftOut.push_back("left out: " + PrintableHost(shown) + (isLink ? ": a link to a directory already packed (a loop or a second way)"
                                               : ": a directory already packed"));
        continue;
      }
      Scan(host, rel.empty() ? stored : rel + "\\" + stored, shown, scan, walked);
    } else {
      // The setup program and its script travel beside the segments, not inside them.
      if ((rel.empty() && (SameText(stored, "install.cfg") || SameText(stored, "install.exe"))) ||
          SameText(CorePath(host), scan.ScriptPath))
        continue;
      scan.NameBytes += static_cast<int64_t>(stored.size());
      std::unique_ptr<std::string> hostName;
      if (name != stored && Cp1252ToUtf8(stored) != name) hostName = std::make_unique<std::string>(name);
      scan.Files.push_back({std::move(stored), std::move(hostName), static_cast<int64_t>(st.st_size), dir});
      // The walk stops where memory would grow past what a set can hold.
      if (!SetHolds(scan.Files.size(), scan.NameBytes)) scan.TooMany = true;
    }
  }
}

// The real path of a host path whose end may not exist yet: the nearest
// existing ancestor resolved, the rest appended.
std::string ResolvedPath(const std::string& host) {
  std::string head = host, tail;
  for (;;) {
    char* real = realpath(head.empty() ? "/" : head.c_str(), nullptr);
    if (real) {
      std::string r = real;
      std::free(real);
      return (r == "/" ? "" : r) + tail;
    }
    const size_t slash = head.find_last_of('/');
    if (slash == std::string::npos) return host;
    tail = head.substr(slash) + tail;
    head = head.substr(0, slash);
  }
}

bool Inside(const std::string& path, const std::string& dir) {
  return path == dir || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/');
}

// A segment's name as pack writes it: the base name, a dot, three or more digits.
bool IsSegmentName(const std::string& name) {
  if (name.size() < 8 || !SameText(name.substr(0, 5), "disk.")) return false;
  for (size_t i = 5; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The new set is built in a folder of its own beside the old one and moved
// into place only when whole: a failed pack leaves the old set as it was.
class StagingFolder {
 public:
  explicit StagingFolder(const std::string& hostDist) {
    for (int attempt = 0;; ++attempt) {
      host_ = hostDist + "/.zub-pack-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      if (::mkdir(host_.c_str(), 0755) == 0) break;
      if (errno != EEXIST || attempt > 100)
        throw EDistError("cannot create directory " + host_ + ": " + std::strerror(errno));
    }
  }
  ~StagingFolder() {
    if (host_.empty()) return;
    if (DIR* d = opendir(host_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) unlink((host_ + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(host_.c_str());
  }
  std::string Core() const { return CorePath(host_); }
  // Moves the named files into dist, each replacing what stood under its name
  // (a link is replaced, never written through).
  void MoveInto(const std::string& hostDist, const std::vector<std::string>& names) {
    for (const std::string& n : names)
      if (::rename((host_ + "/" + n).c_str(), (hostDist + "/" + n).c_str()) != 0)
        throw EDistError("cannot put " + hostDist + "/" + n + " in place: " + std::strerror(errno));
  }

 private:
  std::string host_;
};

std::string FindSetupExe(const std::string& given) {
  FileSystem& fs = FileSys();
  if (!given.empty()) {
    std::string p = fs.ExpandFileName(CorePath(given));
    if (!fs.FileExists(p)) throw EUsage("--setup " + given + ": no such file");
    return p;
  }
  if (const char* env = std::getenv("ZUB_SETUP_EXE")) {
    std::string p = fs.ExpandFileName(CorePath(env));
    if (!fs.FileExists(p)) throw EUsage(std::string("ZUB_SETUP_EXE=") + env + ": no such file; give --setup FILE");
    return p;
  }
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    std::string dir = ExtractFilePath(CorePath(self));  // the build tree's tools\zub directory
    for (const char* rel : {"..\\..\\..\\win32\\setup\\install.exe", "..\\..\\win32\\setup\\install.exe"}) {
      std::string p = fs.ExpandFileName(dir + rel);
      if (fs.FileExists(p)) return p;
    }
  }
  throw EUsage("no install.exe found: build the win32 preset, set ZUB_SETUP_EXE or give --setup FILE");
}

// The setup program as its PE header describes it ("32-bit"); refuses a file
// that is not a Windows program, since a distribution with it could not start.
std::string SetupProgramKind(const std::string& path, const std::string& shownAs) {
  std::unique_ptr<FileStream> in = FileSys().OpenRead(path, ShareMode::DenyWrite);
  auto notAProgram = [&]() { return EUsage(shownAs + " is not a Windows program (no PE header): give --setup FILE"); };
  uint8_t dos[64] = {};
  if (in->Size() < 64 || in->Read(dos, 64) != 64 || dos[0] != 'M' || dos[1] != 'Z') throw notAProgram();
  const int64_t pe = GetLE32(dos + 0x3C);
  uint8_t header[6] = {};
  if (pe < 64 || pe > in->Size() - 6) throw notAProgram();
  in->Seek(pe, SeekOrigin::Begin);
  if (in->Read(header, 6) != 6 || std::memcmp(header, "PE\0\0", 4) != 0) throw notAProgram();
  switch (GetLE16(header + 4)) {
    case 0x014C:
      return "32-bit";
    case 0x8664:
      return "64-bit";
    default:
      char machine[32];
      std::snprintf(machine, sizeof machine, "machine type %04X", GetLE16(header + 4));
      return machine;
  }
}

// The payload's files by their names folded to upper case, as the flat work
// folder meets them: a sorted table of a hash of each folded name and the
// file's index, 16 bytes a file, the names compared where hashes meet.
class FlatNames : public PayloadNames {
 public:
  explicit FlatNames(const PayloadFiles& files) : files_(files) {
    byName_.reserve(files.size());
    for (uint32_t i = 0; i < files.size(); ++i) byName_.push_back({HashOf(files[i].Name), i});
    std::sort(byName_.begin(), byName_.end(), [this](const Entry& a, const Entry& b) {
      if (a.Hash != b.Hash) return a.Hash < b.Hash;
      const int c = CompareText(files_[a.Index].Name, files_[b.Index].Name);
      return c != 0 ? c < 0 : a.Index < b.Index;
    });
  }

  bool Holds(const std::string& name) const override {
    const uint64_t hash = HashOf(name);
    auto at = std::lower_bound(byName_.begin(), byName_.end(), hash,
                               [](const Entry& e, uint64_t h) { return e.Hash < h; });
    for (; at != byName_.end() && at->Hash == hash; ++at)
      if (SameText(files_[at->Index].Name, name)) return true;
    return false;
  }

  // Names that meet in the work folder: same names without regard to case,
  // and names of the setup program's own files, which it copies there first.
  // One line a name, with the files of that name.
  std::vector<std::string> Collisions(const PayloadScan& scan) const {
    std::vector<std::string> collisions;
    for (size_t first = 0, end; first < byName_.size(); first = end) {
      const std::string& name = files_[byName_[first].Index].Name;
      end = first + 1;
      while (end < byName_.size() && byName_[end].Hash == byName_[first].Hash &&
             SameText(files_[byName_[end].Index].Name, name))
        ++end;
      const bool setupFile = SameText(name, "install.exe") || SameText(name, "install.cfg");
      if (end - first < 2 && !setupFile) continue;
      std::string line = Printable(name) + ":";
      for (size_t i = first; i < end; ++i) {
        const PayloadFile& f = files_[byName_[i].Index];
        std::string shown = scan.Dirs[f.Dir].empty() ? f.Name : scan.Dirs[f.Dir] + "\\" + f.Name;
        for (char& c : shown)
          if (c == '\\') c = '/';
        line += " " + Printable(shown);
      }
      if (setupFile) line += " (and the setup program's own " + Printable(name) + ")";
      collisions.push_back(line);
    }
    std::sort(collisions.begin(), collisions.end());
    return collisions;
  }

 private:
  struct Entry {
    uint64_t Hash;
    uint32_t Index;
  };
  static uint64_t HashOf(const std::string& name) {
    uint64_t h = 14695981039346656037ull;
    for (char c : UpperCase(name)) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return h;
  }

  const PayloadFiles& files_;
  std::vector<Entry> byName_;
};

TCompressionMethod ParseMethod(const std::string& name) {
  const CompressionMethod* method = FindMethodByName(name);
  if (!method || !method->Encode) throw EUsage("unknown method " + name + " (" + EncodableMethodNames() + ")");
  return method->Method;
}

int64_t ParseSize(const std::string& text) {
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 512 || v > INT32_MAX) throw EUsage("--disk-size " + text + ": give bytes, at least 512");
  return v;
}

int64_t RoundToCluster(int64_t size) { return (size + kFloppyCluster - 1) / kFloppyCluster * kFloppyCluster; }

void CopyFile(const std::string& from, const std::string& to) {
  FileSystem& fs = FileSys();  // only regular files are read
  std::unique_ptr<FileStream> in = fs.OpenRead(from, ShareMode::DenyWrite);
  std::unique_ptr<FileStream> out = fs.Create(to);
  out->CopyFrom(*in, in->Size());
}

}  // namespace

int RunPack(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {"-o", "--one-file", "--script", "--setup", "--uninstaller", "--method", "--disk-size"},
                     {"--floppy", "--single", "--quiet", "-q", "--force", "--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kPackHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("pack takes one payload directory");
  const bool oneFile = a.Has("--one-file");
  if (oneFile && a.Has("-o")) throw EUsage("-o and --one-file exclude each other");
  if (oneFile && a.Has("--floppy")) throw EUsage("--one-file and --floppy exclude each other: one program is no floppy set");
  if (!oneFile && !a.Has("-o")) throw EUsage("pack needs -o DIST_DIR or --one-file PROGRAM");
  int sizeOptions = a.Has("--disk-size") + a.Has("--floppy") + a.Has("--single");
  if (sizeOptions > 1) throw EUsage("--disk-size, --floppy and --single exclude each other");
  const TCompressionMethod method = ParseMethod(a.Value("--method", "lh5"));
  const int64_t diskSize = a.Has("--disk-size") ? ParseSize(a.Value("--disk-size")) : 0;
  const bool quiet = a.Has("--quiet") || a.Has("-q");

  FileSystem& fs = FileSys();
  const std::string payload = ArgumentPath(a.Positional[0], "payload");
  if (fs.KindOf(payload) != FileKind::Directory) throw EUsage(a.Positional[0] + ": no such payload directory");
  std::string hostDist;  // the -o folder; a one-file program is packed in a work folder of its own
  if (!oneFile) {
    hostDist = HostPath(ArgumentPath(a.Value("-o"), "-o"));
    const std::string realPayload = ResolvedPath(HostPath(payload)), realDist = ResolvedPath(hostDist);
    if (Inside(realDist, realPayload))
      throw EUsage("-o " + a.Value("-o") + " lies inside the payload " + a.Positional[0] +
                   ": the distribution would be packed into itself");
    if (Inside(realPayload, realDist))
      throw EUsage("the payload " + a.Positional[0] + " lies inside -o " + a.Value("-o") +
                   ": give the distribution a folder of its own");
  }
  std::string scriptPath = a.Has("--script") ? ArgumentPath(a.Value("--script"), "--script") : payload + "\\install.cfg";
  if (fs.KindOf(scriptPath) == FileKind::None)
    throw EUsage(a.Has("--script") ? a.Value("--script") + ": no such script"
                                   : std::string("no install.cfg in the payload; give --script FILE (the script is described in ") +
                                         kScriptReference + ")");
  const std::string scriptName = HostPath(scriptPath);
  const std::string scriptText = ReadScriptText(scriptPath, PrintableHost(scriptName));
  const std::string setupExe = FindSetupExe(a.Value("--setup"));
  const std::string setupKind = SetupProgramKind(setupExe, HostPath(setupExe));

  PayloadScan scan;
  std::set<std::pair<dev_t, ino_t>> walked;
  {
    struct stat st;
    if (::stat(HostPath(payload).c_str(), &st) == 0) walked.insert({st.st_dev, st.st_ino});
  }
  scan.ScriptPath = scriptPath;
  Scan(HostPath(payload), "", "", scan, walked);
  const std::vector<std::string>& dirs = scan.Dirs;
  PayloadFiles& files = scan.Files;
  const std::string tooMany = "the payload holds more files than one set of the setup program names (at most " +
                              std::to_string(kMaxScanNames) + " files, whose names take at most " +
                              std::to_string(kMaxScanNameBytes) + " bytes): nothing written";
  if (scan.TooMany) throw EDistError(tooMany);
  if (!scan.BadNames.empty()) {
    std::fprintf(stderr, "zub: names in the payload %s that the setup program cannot create:\n",
                 HostPath(payload).c_str());
    for (const std::string& b : scan.BadNames) std::fprintf(stderr, "  %s\n", b.c_str());
    std::fprintf(stderr, "zub: nothing written\n");
    return kExitBadData;
  }
  scan.LeftOut.Print("zub: warning: ", "entries left out");

  auto flat = std::make_unique<FlatNames>(files);
  const std::vector<std::string> collisions = flat->Collisions(scan);
  if (!collisions.empty()) {
    std::fprintf(stderr,
                 "zub: the setup program expands every payload file into one folder, so file names must be unique "
                 "(letter case ignored); these meet there and would overwrite each other:\n");
    for (const std::string& c : collisions) std::fprintf(stderr, "  %s\n", c.c_str());
    std::fprintf(stderr,
                 "zub: nothing written: rename or leave out all but one file of each name (see %s, \"The work "
                 "folder\"); --force does not override this\n",
                 kScriptReference);
    return kExitBadData;
  }

  // The uninstaller the script installs is part of the payload before the script is checked against it.
  ProfileReader scriptReader(scriptText);
  std::vector<std::string> shipWarnings;
  const std::string uninstaller =
      UninstallerToShip(ReadInstallScript(scriptReader).Settings, flat->Holds(kUninstallerName),
                        a.Value("--uninstaller"), setupExe, shipWarnings);
  if (!uninstaller.empty()) {
    files.push_back({kUninstallerName, std::make_unique<std::string>(HostPath(uninstaller)), fs.FileSize(uninstaller), 0});
    scan.NameBytes += static_cast<int64_t>(files.back().Name.size());
    if (!SetHolds(files.size(), scan.NameBytes)) throw EDistError(tooMany);
    flat = std::make_unique<FlatNames>(files);
  }
  for (const std::string& w : shipWarnings) std::fprintf(stderr, "zub: warning: %s\n", w.c_str());
  const ScriptFindings found = LintInstallScript(scriptText, flat.get());
  flat.reset();
  PrintFindings(stderr, scriptName, found);
  if (found.Errors) {
    std::fprintf(stderr, "zub: nothing written: %s cannot install as written (%s above; see %s)\n",
                 PrintableHost(scriptName).c_str(), found.Summary().c_str(), kScriptReference);
    return kExitBadData;
  }
  if (found.Warnings && !a.Has("--force")) {
    std::fprintf(stderr,
                 "zub: nothing written: the setup program would read %s differently from what it says (%s "
                 "above). Mend the script (see %s, or 'zub script %s'), or pack it as it is with --force\n",
                 PrintableHost(scriptName).c_str(), found.Summary().c_str(), kScriptReference,
                 PrintableHost(scriptName).c_str());
    return kExitBadData;
  }

  // One program: the folder is packed into a work folder beside it first
  // (made after the payload was scanned, in case it lies inside).
  std::unique_ptr<OneFileOutput> program;
  if (oneFile) program = std::make_unique<OneFileOutput>(a.Value("--one-file"), setupExe);
  const std::string dist = program ? program->WorkDir() : CorePath(hostDist);

  // Directories that are created only as far as they are missing.
  std::unique_ptr<StagingFolder> staging;
  if (!program) {
    struct stat st;
    for (size_t slash = hostDist.find('/', 1);; slash = hostDist.find('/', slash + 1)) {
      const std::string step = hostDist.substr(0, slash);
      if (::stat(step.c_str(), &st) != 0 && (errno != ENOENT || ::mkdir(step.c_str(), 0755) != 0))
        throw EDistError("cannot create directory " + step + ": " + std::strerror(errno));
      if (slash == std::string::npos) break;
    }
    if (::stat(hostDist.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
      throw EDistError(hostDist + " is " + FileKindText(KindOfMode(st.st_mode)) + ", not a directory");
    staging = std::make_unique<StagingFolder>(hostDist);
  }
  const std::string stage = staging ? staging->Core() : dist;

  Progress progress(quiet);
  std::vector<TSegSetArchive> archives;
  std::vector<std::string> temps;
  size_t done = 0;
  try {
    // The files of each directory, in one pass over them all. Empty files
    // first: the setup program's expansion stops once the sizes written reach
    // the archive's TotalSize, so an empty file after the last byte would
    // never be written.
    std::vector<std::vector<const PayloadFile*>> byDir(dirs.size());
    for (const PayloadFile& f : files)
      if (f.Size == 0) byDir[f.Dir].push_back(&f);
    for (const PayloadFile& f : files)
      if (f.Size != 0) byDir[f.Dir].push_back(&f);
    for (size_t dir = 0; dir < dirs.size(); ++dir) {
      const std::string& rel = dirs[dir];
      std::vector<const PayloadFile*> members;
      members.swap(byDir[dir]);
      if (members.empty()) continue;
      // The setup program reads a template and a scan record into an 8192-byte buffer.
      if (rel.size() + 4 > 8191) throw EDistError("payload directory name too long for a template: " + rel);
      // A directory whose scan list would pass what the setup program reads
      // of one goes into as many archives of the same template as it needs.
      for (size_t from = 0, to; from < members.size(); from = to) {
        size_t longest = 0;
        for (to = from; to < members.size(); ++to) {
          const size_t l = std::max(longest, members[to]->Name.size());
          if ((to - from + 1) * (l + 1) > static_cast<size_t>(kScanListRoom)) break;
          longest = l;
        }
        TSegSetArchive arc;
        arc.Template = rel.empty() ? "*.*" : rel + "\\*.*";
        arc.ArchiveFile = stage + "\\archive-" + std::to_string(archives.size()) + ".tmp";
        temps.push_back(arc.ArchiveFile);
        {
          std::unique_ptr<FileStream> out = fs.Create(arc.ArchiveFile);
          TArcWriter writer(*out, MethodIdOf(method));
          writer.StoreIfNotSmaller = true;
          writer.ScratchFile = arc.ArchiveFile + ".coded";
          temps.push_back(writer.ScratchFile);
          for (size_t i = from; i < to; ++i) {
            const PayloadFile* f = members[i];
            progress.Show("packing " + std::to_string(++done) + "/" + std::to_string(files.size()) + " " +
                          Printable(f->Name));
            TArcMemberDef def;
            def.Name = f->Name;
            def.Method = method;
            writer.AddFile(CorePath(scan.HostFile(*f)), def);
          }
          // An archive of empty files alone would expand nothing with TotalSize 0.
          if (writer.TotalSize() == 0) writer.SetTotalSize(1);
          writer.Finish();
        }
        // The scan list's records, made from the files' own names.
        arc.RecordLen = static_cast<int32_t>(longest + 1);
        std::vector<uint8_t> records;
        records.reserve((to - from) * static_cast<size_t>(arc.RecordLen));
        for (size_t i = from; i < to; ++i) AppendScanRecord(records, members[i]->Name, arc.RecordLen);
        arc.ScanListData = CompressScanList(std::move(records));
        archives.push_back(std::move(arc));
      }
    }

    // Where the stream is cut: every segment at most the disk size; on floppies
    // the first one shares its disk with install.exe and install.cfg.
    TSegLayout layout;
    int64_t total = TSegSetHeader::Size;
    for (const TSegSetArchive& arc : archives)
      total += TSegScanHeader::Size + static_cast<int64_t>(arc.Template.size() + arc.ScanListData.size()) +
               TSegArcHeader::Size + fs.FileSize(arc.ArchiveFile);
    int64_t segSize = a.Has("--floppy") ? kFloppyBytes : diskSize;
    if (segSize > 0) {
      int64_t first = segSize;
      if (a.Has("--floppy")) {
        first = kFloppyBytes - RoundToCluster(fs.FileSize(setupExe)) - RoundToCluster(fs.FileSize(scriptPath));
        first = first / kFloppyCluster * kFloppyCluster;
        if (first < 16384) throw EDistError("install.exe and install.cfg leave no room for disk.001 on a floppy");
      }
      int64_t cut = first - TSegIdHeader::Size;
      while (cut < total) {
        layout.CutPoints.push_back(cut);
        cut += segSize - TSegIdHeader::Size;
      }
    }
    // The set's records count archives and segments in 16 bits.
    if (archives.size() > 65535) throw EDistError("more than 65535 payload directories: a set holds at most 65535 archives");
    if (layout.CutPoints.size() + 1 > static_cast<size_t>(kMaxSegments))
      throw EDistError("more than " + std::to_string(kMaxSegments) +
                       " segments, which the setup program does not read: choose a larger --disk-size");
    progress.Show("writing segments");
    std::vector<std::string> written = WriteSegmentSet(stage, "disk", archives, layout);
    progress.Clear();
    CopyFile(setupExe, stage + "\\install.exe");
    CopyFile(scriptPath, stage + "\\install.cfg");
    for (const std::string& t : temps) fs.Delete(t);
    temps.clear();
    if (program) {
      progress.Show("writing " + HostPath(program->Path()));
      const int64_t size = program->Bind(written);
      progress.Clear();
      if (!quiet)
        std::printf("%s: %zu files in %zu archives, %zu segment%s in one program of %" PRId64 " bytes\n",
                    HostPath(program->Path()).c_str(), files.size(), archives.size(), written.size(),
                    written.size() == 1 ? "" : "s", size);
    } else {
      std::vector<std::string> made = {"install.exe", "install.cfg"};
      std::set<std::string> segmentNames;
      for (const std::string& w : written) {
        made.push_back(ExtractFileName(w));
        segmentNames.insert(UpperCase(ExtractFileName(w)));
      }
      staging->MoveInto(hostDist, made);
      // Segments of an earlier set beyond the new one's last would be taken for its continuation.
      if (DIR* d = opendir(hostDist.c_str())) {
        std::vector<std::string> stale;
        while (dirent* e = readdir(d))
          if (IsSegmentName(e->d_name) && !segmentNames.count(UpperCase(e->d_name))) stale.push_back(e->d_name);
        closedir(d);
        for (const std::string& n : stale) unlink((hostDist + "/" + n).c_str());
      }
    }
    if (!program && !quiet) {
      std::printf("%s: %zu files in %zu archives, %zu segment%s (%" PRId64 " bytes of stream)\n",
                  HostPath(dist).c_str(), files.size(), archives.size(), written.size(),
                  written.size() == 1 ? "" : "s", total);
      std::printf("setup program: %s (%s)\n", HostPath(setupExe).c_str(), setupKind.c_str());
    }
  } catch (...) {
    progress.Clear();
    for (const std::string& t : temps) fs.Delete(t);
    throw;
  }
  return kExitOk;
}

}  // namespace zub
