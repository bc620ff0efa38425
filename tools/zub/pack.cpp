// zub pack: payload directory + install script -> install.exe, install.cfg,
// disk.001 ... or one program that carries them (one_file_pack.cpp).
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <map>

#include "archive/arc_methods.h"
#include "archive/arc_writer.h"
#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/little_endian.h"
#include "script/profile_reader.h"
#include "script/script_lint.h"
#include "segment/seg_records.h"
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

struct PayloadFile {
  std::string Path;     // core path
  std::string RelDir;   // directory relative to the payload, "" for the top
  std::string Name;
};

void Scan(const std::string& dir, const std::string& rel, std::vector<PayloadFile>& files,
          std::vector<std::string>& dirs) {
  FileSystem& fs = FileSys();
  std::vector<FindEntry> entries = fs.Enumerate(dir + "\\*.*");
  std::sort(entries.begin(), entries.end(), [](const FindEntry& a, const FindEntry& b) { return a.Name < b.Name; });
  dirs.push_back(rel);
  for (const FindEntry& e : entries) {
    if (e.Attributes & faDirectory) {
      Scan(dir + "\\" + e.Name, rel.empty() ? e.Name : rel + "\\" + e.Name, files, dirs);
    } else {
      files.push_back({dir + "\\" + e.Name, rel, e.Name});
    }
  }
}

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

// Payload files that would meet in the setup program's flat work folder:
// same names without regard to case, and names of the setup program's own
// files, which it copies there first.
std::vector<std::string> FlatNameCollisions(const std::vector<PayloadFile>& files) {
  std::map<std::string, std::vector<const PayloadFile*>> byName;
  for (const PayloadFile& f : files) byName[UpperCase(f.Name)].push_back(&f);
  std::vector<std::string> collisions;
  for (const auto& entry : byName) {
    const bool setupFile = entry.first == "INSTALL.EXE" || entry.first == "INSTALL.CFG";
    if (entry.second.size() < 2 && !setupFile) continue;
    const std::string& name = entry.second.front()->Name;
    std::string line = name + ":";
    for (const PayloadFile* f : entry.second) {
      std::string shown = f->RelDir.empty() ? f->Name : f->RelDir + "\\" + f->Name;
      for (char& c : shown)
        if (c == '\\') c = '/';
      line += " " + shown;
    }
    if (setupFile) line += " (and the setup program's own " + name + ")";
    collisions.push_back(line);
  }
  return collisions;
}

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
  FileSystem& fs = FileSys();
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
  const std::string payload = ExcludeTrailingBackslash(fs.ExpandFileName(CorePath(a.Positional[0])));
  if (!fs.DirectoryExists(payload)) throw EUsage(a.Positional[0] + ": no such payload directory");
  std::string scriptPath = a.Has("--script") ? fs.ExpandFileName(CorePath(a.Value("--script")))
                                             : payload + "\\install.cfg";
  if (!fs.FileExists(scriptPath))
    throw EUsage(a.Has("--script") ? a.Value("--script") + ": no such script"
                                   : std::string("no install.cfg in the payload; give --script FILE (the script is described in ") +
                                         kScriptReference + ")");
  const std::string setupExe = FindSetupExe(a.Value("--setup"));
  const std::string setupKind = SetupProgramKind(setupExe, HostPath(setupExe));

  std::vector<PayloadFile> all;
  std::vector<std::string> dirs;
  Scan(payload, "", all, dirs);
  // The setup program and its script travel beside the segments, not inside them.
  std::vector<PayloadFile> files;
  for (const PayloadFile& f : all) {
    if (f.RelDir.empty() && (SameText(f.Name, "install.cfg") || SameText(f.Name, "install.exe"))) continue;
    if (SameText(f.Path, scriptPath)) continue;
    files.push_back(f);
  }

  const std::vector<std::string> collisions = FlatNameCollisions(files);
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

  PayloadNames names;
  for (const PayloadFile& f : files) names.insert(UpperCase(f.Name));
  // The uninstaller the script installs is part of the payload before the script is checked against it.
  ProfileReaderSource source;
  std::vector<std::string> shipWarnings;
  const std::string uninstaller =
      UninstallerToShip(LoadInstallScript(source, scriptPath).Settings, names.count(UpperCase(kUninstallerName)) != 0,
                        a.Value("--uninstaller"), setupExe, shipWarnings);
  if (!uninstaller.empty()) {
    files.push_back({uninstaller, "", kUninstallerName});
    names.insert(UpperCase(kUninstallerName));
  }
  for (const std::string& w : shipWarnings) std::fprintf(stderr, "zub: warning: %s\n", w.c_str());
  const std::string scriptName = HostPath(scriptPath);
  const FindingCounts found = PrintFindings(stderr, scriptName, LintInstallScript(ReadWholeFile(scriptPath), &names));
  if (found.Errors) {
    std::fprintf(stderr, "zub: nothing written: %s cannot install as written (%s above; see %s)\n",
                 scriptName.c_str(), found.Summary().c_str(), kScriptReference);
    return kExitBadData;
  }
  if (found.Warnings && !a.Has("--force")) {
    std::fprintf(stderr,
                 "zub: nothing written: the setup program would read %s differently from what it says (%s "
                 "above). Mend the script (see %s, or 'zub script %s'), or pack it as it is with --force\n",
                 scriptName.c_str(), found.Summary().c_str(), kScriptReference, scriptName.c_str());
    return kExitBadData;
  }

  // One program: the folder is packed into a work folder beside it first
  // (made after the payload was scanned, in case it lies inside).
  std::unique_ptr<OneFileOutput> program;
  if (oneFile) program = std::make_unique<OneFileOutput>(a.Value("--one-file"), setupExe);
  const std::string dist =
      program ? program->WorkDir() : ExcludeTrailingBackslash(fs.ExpandFileName(CorePath(a.Value("-o"))));

  // Directories that are created only as far as they are missing; an
  // existing distribution's segments are replaced.
  {
    std::string p;
    std::vector<std::string> parts;
    std::string rest = dist;
    size_t start = 0;
    while (start <= rest.size()) {
      size_t bs = rest.find('\\', start);
      std::string part = rest.substr(start, bs == std::string::npos ? std::string::npos : bs - start);
      if (!part.empty()) {
        p += "\\" + part;
        if (!fs.DirectoryExists(p) && !fs.MakeDirectory(p)) throw EDistError("cannot create directory " + HostPath(p));
      }
      if (bs == std::string::npos) break;
      start = bs + 1;
    }
  }
  for (const FindEntry& e : fs.Enumerate(dist + "\\disk.*"))
    if (!(e.Attributes & faDirectory)) fs.Delete(dist + "\\" + e.Name);

  Progress progress(quiet);
  std::vector<TSegSetArchive> archives;
  std::vector<std::string> temps;
  size_t done = 0;
  try {
    for (const std::string& rel : dirs) {
      std::vector<const PayloadFile*> members;
      // Empty files first: the setup program's expansion stops once the sizes
      // written reach the archive's TotalSize, so an empty file after the last
      // byte would never be written.
      for (const PayloadFile& f : files)
        if (f.RelDir == rel && fs.FileSize(f.Path) == 0) members.push_back(&f);
      for (const PayloadFile& f : files)
        if (f.RelDir == rel && fs.FileSize(f.Path) != 0) members.push_back(&f);
      if (members.empty()) continue;
      // The setup program reads a template and a scan record into an 8192-byte buffer.
      if (rel.size() + 4 > 8191) throw EDistError("payload directory name too long for a template: " + rel);
      TSegSetArchive arc;
      arc.Template = rel.empty() ? "*.*" : rel + "\\*.*";
      arc.ArchiveFile = dist + "\\zub-archive-" + std::to_string(archives.size()) + ".tmp";
      temps.push_back(arc.ArchiveFile);
      {
        std::unique_ptr<FileStream> out = fs.Create(arc.ArchiveFile);
        TArcWriter writer(*out, MethodIdOf(method));
        writer.StoreIfNotSmaller = true;
        writer.ScratchFile = arc.ArchiveFile + ".coded";
        temps.push_back(writer.ScratchFile);
        for (const PayloadFile* f : members) {
          progress.Show("packing " + std::to_string(++done) + "/" + std::to_string(files.size()) + " " + f->Name);
          TArcMemberDef def;
          def.Name = f->Name;
          def.Method = method;
          writer.AddFile(f->Path, def);
          arc.ScanNames.push_back(f->Name);
        }
        // An archive of empty files alone would expand nothing with TotalSize 0.
        if (writer.TotalSize() == 0) writer.SetTotalSize(1);
        writer.Finish();
      }
      size_t longest = 0;
      for (const std::string& n : arc.ScanNames) longest = std::max(longest, n.size());
      arc.RecordLen = static_cast<int32_t>(longest + 1);
      std::vector<uint8_t> scan = MakeCompressedScanList(arc.ScanNames, arc.RecordLen);
      arc.ScanListData = scan;
      archives.push_back(std::move(arc));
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
    std::vector<std::string> written = WriteSegmentSet(dist, "disk", archives, layout);
    progress.Clear();
    CopyFile(setupExe, dist + "\\install.exe");
    if (!SameText(scriptPath, dist + "\\install.cfg")) CopyFile(scriptPath, dist + "\\install.cfg");
    for (const std::string& t : temps) fs.Delete(t);
    if (program) {
      progress.Show("writing " + HostPath(program->Path()));
      const int64_t size = program->Bind(written);
      progress.Clear();
      if (!quiet)
        std::printf("%s: %zu files in %zu archives, %zu segment%s in one program of %" PRId64 " bytes\n",
                    HostPath(program->Path()).c_str(), files.size(), archives.size(), written.size(),
                    written.size() == 1 ? "" : "s", size);
    } else if (!quiet) {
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
