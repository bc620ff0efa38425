// End-to-end tests of the zub tool: distributions made by `zub pack` at test
// time, then listed, tested, extracted and damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "archive/arc_writer.h"
#include "base/path.h"
#include "segment/seg_reader.h"
#include "segment/seg_writer.h"
#include "base/file_system.h"
#include "testing/one_file_programs.h"

namespace fs = std::filesystem;

namespace {

// What one zub run left behind: its exit status (-1 when the process did not exit normally), its
// stdout and its stderr.
struct Result {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

// Reads the whole file in binary; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The parent directories are made first, so a payload tree can be written file by file; binary
// mode keeps "\r\n" as it is.
void Spit(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// Wraps the argument in single quotes for the shell that popen and system run; each quote inside
// becomes '\'' so that it's turns into 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Text of seven repeated words picked by a seeded generator, so each seed gives the same bytes on
// every run; the repetition is what lets the coding methods shrink it.
std::string Compressible(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  static const char* words[] = {"setup ", "install ", "disk ", "archive ", "segment ", "file\r\n", "zub "};
  std::string s;
  while (s.size() < size) s += words[rng() % 7];
  s.resize(size);
  return s;
}

// Bytes from a seeded mt19937, the low 8 bits of each draw; such data does not shrink, which is
// why pack stores noise.bin with method none.
std::string Random(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// The head of a Windows program (a DOS header pointing to "PE\0\0" and the
// machine type) followed by filler up to size: enough for `zub pack` to tell
// a 32-bit from a 64-bit setup program.
std::string SetupStandIn(size_t size = 0, uint16_t machine = 0x014C) {
  // 64 zero bytes form the DOS header; offset 0x3C holds the offset of the PE signature, here 64,
  // just past this header.
  std::string s(64, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  s[0x3C] = 64;
  s += std::string("PE\0\0", 4);
  // The machine type follows the signature low byte first; pack reports 32-bit or 64-bit from it.
  s += static_cast<char>(machine & 0xFF);
  s += static_cast<char>(machine >> 8);
  s += " stand-in for the setup program";
  // Filler is added only when size asks for more than the header; size 0 leaves it short.
  if (s.size() < size) s += Random(size - s.size(), 10);
  return s;
}

const char* kScript =
    "[Setup - Main]\r\n"
    "Install Dir=Demo\r\n"
    "Launch=<INSTALLDIR>demo.exe\r\n"
    "Bitmap File=logo.bmp\r\n"
    "[Directories]\r\n"
    "1=<INSTALLDIR>~\r\n"
    "2=<SUB1><INSTALLDIR>~Data\r\n"
    "[Files]\r\n"
    "1=demo.exe~<INSTALLDIR>\r\n"
    "2=words.txt~<SUB1><INSTALLDIR>\r\n"
    "3=noise.bin~<SUB1><INSTALLDIR>\r\n"
    "4=readme.txt~<INSTALLDIR>\r\n"
    "[Desktop]\r\n"
    "1=Demo~<INSTALLDIR>demo.exe~X~X~<INSTALLDIR>demo.exe~Demo\r\n";

// Each test runs the zub binary as a child process in a directory of its own, with ZUB_SETUP_EXE
// pointing at a small Windows program written there.
class ZubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named by process id and test name, so parallel runs do not share files;
    // anything left from an earlier run is removed first.
    root_ = fs::temp_directory_path() /
            ("zub-e2e-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    setup_ = root_ / "setup.exe";
    Spit(setup_, SetupStandIn());
    // pack takes its setup program from ZUB_SETUP_EXE, so every test packs this file unless it
    // changes or unsets the variable.
    setenv("ZUB_SETUP_EXE", setup_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions are added back to every entry before removal, since tests leave read-only
    // files behind; errors go to ec and are ignored.
    for (auto& e : fs::recursive_directory_iterator(root_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  // A payload of several directories (several archives), compressible and
  // incompressible files, a read-only file and an old date.
  fs::path MakePayload(size_t wordsSize = 200000) {
    // Four directories with files (top, data, docs, docs/deep) make four archives; install.cfg at
    // the top is the script, not a payload file.
    fs::path p = root_ / "payload";
    Spit(p / "install.cfg", kScript);
    Spit(p / "license.txt", "Licence: use it.\r\n");
    Spit(p / "demo.exe", Random(3000, 1));
    Spit(p / "logo.bmp", "BM" + Compressible(5000, 2));
    // wordsSize sets how large the one compressible data file is, so tests can make the set larger
    // or smaller.
    Spit(p / "data" / "words.txt", Compressible(wordsSize, 3));
    Spit(p / "data" / "noise.bin", Random(40000, 4));
    Spit(p / "docs" / "readme.txt", Compressible(7000, 5));
    // A zero-length file in a directory of its own.
    Spit(p / "docs" / "deep" / "empty.txt", "");
    // 1999-06-15 10:20:30 local time
    struct tm t = {};
    t.tm_year = 99;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    // tm_isdst -1 lets mktime decide daylight saving itself, so the clock time stays as written.
    t.tm_isdst = -1;
    // tm_year counts from 1900 and tm_mon from 0, as mktime expects.
    time_t when = mktime(&t);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    // Access and modification time are both set; the listing test expects this time back as the
    // member's date.
    utimensat(AT_FDCWD, (p / "docs" / "readme.txt").c_str(), times, 0);
    // Only read bits remain: this is the file whose read-only attribute the round trip checks.
    fs::permissions(p / "docs" / "readme.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return p;
  }

  // stdout comes through the pipe and is read to its end before pclose; stderr goes to a file read
  // once the process has ended.
  Result Zub(const std::string& args) {
    fs::path err = root_ / "stderr.txt";
    std::string cmd = std::string(ZUB_BINARY) + " " + args + " 2>" + Quote(err.string());
    Result r;
    FILE* f = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.Out.append(buf, n);
    int status = pclose(f);
    // A run ended by a signal gives -1, which no test expects.
    r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Err = Slurp(err);
    return r;
  }

  // --quiet is always given; `more` comes last, so a test can add options or a --script.
  Result Pack(const fs::path& payload, const fs::path& dist, const std::string& more = "") {
    return Zub("pack " + Quote(payload.string()) + " -o " + Quote(dist.string()) + " --quiet " + more);
  }

  // Every file below dir, relative path -> content.
  static std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = Slurp(e.path());
    return out;
  }

  // Segment names are disk.001, disk.002 and so on, zero-padded to three digits below 100;
  // counting stops at the first missing number, so a gap hides the segments after it.
  static std::vector<std::string> Segments(const fs::path& dist) {
    std::vector<std::string> out;
    for (int n = 1; fs::exists(dist / ("disk." + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n)));
         ++n)
      out.push_back((dist / ("disk." + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n))).string());
    return out;
  }

  fs::path root_;
  fs::path setup_;
};

// Every method and both one and several segments give back the payload
// exactly, with its date and read-only attribute.
TEST_F(ZubTest, PackTestExtractRoundTripsEveryMethodAndLayout) {
  fs::path payload = MakePayload();
  auto expected = Tree(payload);
  // install.cfg travels beside the segments, not inside them, so extract does not give it back.
  expected.erase("install.cfg");
  for (const char* method : {"lh5", "lzh", "rle", "none"}) {
    for (const char* layout : {"--single", "--disk-size 9000"}) {
      SCOPED_TRACE(std::string(method) + " " + layout);
      // layout[2] is 's' only for --single, so the folder name ends in -1 for one segment and -n
      // for several.
      fs::path dist = root_ / (std::string("dist-") + method + (layout[2] == 's' ? "-1" : "-n"));
      Result p = Pack(payload, dist, std::string("--method ") + method + " " + layout);
      ASSERT_EQ(p.Exit, 0) << p.Err;
      EXPECT_EQ(Slurp(dist / "install.exe"), Slurp(setup_));
      EXPECT_EQ(Slurp(dist / "install.cfg"), kScript);
      auto segs = Segments(dist);
      if (layout[2] == 's') {
        EXPECT_EQ(segs.size(), 1u);
      } else {
        // Segments of at most 9000 bytes split this payload into more than three files.
        EXPECT_GT(segs.size(), 3u);
        for (const std::string& s : segs) EXPECT_LE(fs::file_size(s), 9000u) << s;
      }

      Result t = Zub("test " + Quote(dist.string()) + " --quiet");
      EXPECT_EQ(t.Exit, 0) << t.Err;

      fs::path out = root_ / (dist.filename().string() + "-out");
      // --templates recreates the payload's directories, so the extracted tree can be compared
      // with the payload tree.
      Result x = Zub("extract " + Quote(dist.string()) + " -d " + Quote(out.string()) + " --templates --quiet");
      ASSERT_EQ(x.Exit, 0) << x.Err;
      EXPECT_EQ(Tree(out), expected);
      struct stat st;
      ASSERT_EQ(stat((out / "docs" / "readme.txt").c_str(), &st), 0);
      // 0222 are the write bits of owner, group and others: all must be clear.
      EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only attribute restored";
      struct stat orig;
      stat((payload / "docs" / "readme.txt").c_str(), &orig);
      // Allows up to two seconds between the restored and the original modification time.
      EXPECT_LE(std::llabs(static_cast<long long>(st.st_mtime - orig.st_mtime)), 2);
      ASSERT_EQ(stat((out / "data" / "words.txt").c_str(), &st), 0);
      // words.txt was writable, so its owner write bit must stay set: the read-only attribute
      // belongs to readme.txt alone.
      EXPECT_NE(st.st_mode & 0200, 0u);
    }
  }
}

// The setup program's own segment reader expands what `zub pack` writes, and
// its work folder ends up as `zub extract` (flat) writes it.
TEST_F(ZubTest, TheSetupProgramsReaderExpandsPackedSets) {
  using namespace zub;
  fs::path payload = MakePayload();
  // The three coding methods, each over segments of at most 7000 bytes.
  for (const char* method : {"lh5", "lzh", "rle"}) {
    SCOPED_TRACE(method);
    fs::path dist = root_ / (std::string("dist-") + method);
    ASSERT_EQ(Pack(payload, dist, std::string("--disk-size 7000 --method ") + method).Exit, 0);
    fs::path work = root_ / (std::string("work-") + method);
    fs::path temp = root_ / (std::string("temp-") + method);
    fs::create_directories(work);
    fs::create_directories(temp);
    TSegSetReader reader;
    reader.SetSegBaseName("disk");
    reader.SetSegDir(CorePath(dist.string()));
    reader.SetSegTmpDir(CorePath(temp.string()));
    reader.SegPopUp = false;
    const std::string workCore = CorePath(work.string());
    // Every target path becomes the work folder plus the bare file name, so the reader puts all
    // files flat, as extract does without --templates.
    reader.OnCheckFile = [&](std::string& path, TCProcessMode) { path = workCore + "\\" + ExtractFileName(path); };
    ASSERT_NO_THROW(reader.ExpandSegments());

    fs::path out = root_ / (std::string("out-") + method);
    ASSERT_EQ(Zub("extract " + Quote(dist.string()) + " -d " + Quote(out.string()) + " -q").Exit, 0);
    auto expanded = Tree(work), extracted = Tree(out);
    std::set<std::string> expandedNames, extractedNames;
    for (auto& e : expanded) expandedNames.insert(e.first);
    for (auto& e : extracted) extractedNames.insert(e.first);
    // Names are compared first for a clear failure, then the contents of each file.
    ASSERT_EQ(expandedNames, extractedNames);
    for (auto& e : expanded) EXPECT_TRUE(e.second == extracted[e.first]) << e.first;
    // words.txt lies in data/ in the payload but at the top of the work folder, whole.
    EXPECT_TRUE(Slurp(work / "words.txt") == Slurp(payload / "data" / "words.txt"));
  }
}

// Without --templates, extract writes every member straight into OUT: only regular files, no
// subdirectories, and no install.cfg.
TEST_F(ZubTest, FlatExtractPutsEveryFileInOneFolderLikeTheSetupProgram) {
  fs::path payload = MakePayload();
  fs::path dist = root_ / "dist";
  // 20000-byte segments, so the set spans several segments and archives.
  ASSERT_EQ(Pack(payload, dist, "--disk-size 20000").Exit, 0);
  fs::path out = root_ / "out";
  Result x = Zub("extract " + Quote(dist.string()) + " -d " + Quote(out.string()) + " --quiet");
  ASSERT_EQ(x.Exit, 0) << x.Err;
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(out)) {
    EXPECT_TRUE(e.is_regular_file()) << e.path();
    names.insert(e.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"license.txt", "demo.exe", "logo.bmp", "words.txt", "noise.bin",
                                          "readme.txt", "empty.txt"}));
  EXPECT_EQ(Slurp(out / "noise.bin"), Slurp(payload / "data" / "noise.bin"));
}

TEST_F(ZubTest, ListShowsArchivesMembersAndStoresWhatDoesNotShrink) {
  fs::path payload = MakePayload();
  fs::path dist = root_ / "dist";
  ASSERT_EQ(Pack(payload, dist).Exit, 0);
  Result l = Zub("list " + Quote(dist.string()) + " --json");
  ASSERT_EQ(l.Exit, 0) << l.Err;
  // JSON escapes the template's backslash, so data\*.* appears as "data\\*.*".
  EXPECT_NE(l.Out.find("\"template\": \"data\\\\*.*\""), std::string::npos) << l.Out;
  EXPECT_NE(l.Out.find("\"name\": \"words.txt\", \"size\": 200000"), std::string::npos);
  // noise.bin's random bytes do not shrink, so pack stores them: packed size equals size and
  // method is none.
  EXPECT_NE(l.Out.find("\"name\": \"noise.bin\", \"size\": 40000, \"packed\": 40000, \"method\": \"none\""),
            std::string::npos);
  EXPECT_NE(l.Out.find("\"method\": \"lh5\""), std::string::npos);
  EXPECT_NE(l.Out.find("\"name\": \"disk.001\""), std::string::npos);
  // The date and attributes of readme.txt set by MakePayload come back in its listing.
  EXPECT_NE(l.Out.find("\"date\": \"1999-06-15 10:20:30\", \"attributes\": 33"), std::string::npos) << l.Out;
  Result text = Zub("list " + Quote(dist.string()));
  EXPECT_EQ(text.Exit, 0);
  EXPECT_NE(text.Out.find("words.txt"), std::string::npos);
  // Four archives: one each for the payload's top, data, docs and docs/deep.
  EXPECT_NE(text.Out.find("4 archives"), std::string::npos) << text.Out;
}

TEST_F(ZubTest, FloppySegmentsFitTheDiskAndTheFirstLeavesRoomForTheSetupFiles) {
  fs::path payload = MakePayload();
  // 3000000 random bytes that will not shrink, so the set needs several floppy segments.
  Spit(payload / "big" / "big.bin", Random(3000000, 9));
  // A larger setup program leaves less room for the first segment on the first disk.
  Spit(setup_, SetupStandIn(200000));
  fs::path dist = root_ / "dist";
  Result p = Pack(payload, dist, "--floppy");
  ASSERT_EQ(p.Exit, 0) << p.Err;
  auto segs = Segments(dist);
  ASSERT_GE(segs.size(), 3u);
  // Rounds up to whole 512-byte units: 513 bytes take 1024, 512 take 512.
  auto clusters = [](uintmax_t n) { return (n + 511) / 512 * 512; };
  const uintmax_t floppy = 2847 * 512;
  // The first segment, install.exe and install.cfg share the first disk, each counted in whole
  // 512-byte units.
  EXPECT_LE(clusters(fs::file_size(segs[0])) + clusters(fs::file_size(dist / "install.exe")) +
                clusters(fs::file_size(dist / "install.cfg")),
            floppy);
  // Every segment fits one disk on its own.
  for (const std::string& s : segs) EXPECT_LE(fs::file_size(s), floppy);
  EXPECT_EQ(Zub("test " + Quote(dist.string()) + " -q").Exit, 0);
}

// Scripts that do not fit the payload stop the pack, --force or not, with a
// list that names each error on its line.
TEST_F(ZubTest, PackRefusesScriptsThatDoNotFitThePayload) {
  // from is replaced once, where it first appears, by to in kScript; message is a part of stderr
  // that must appear.
  struct Case {
    const char* what;
    std::string from, to;  // replaced in the good script
    const char* message;
  } cases[] = {
      {"missing source", "4=readme.txt", "4=missing.txt", ":12: error: missing.txt~<INSTALLDIR>: missing.txt is not in the payload"},
      {"missing bitmap", "Bitmap File=logo.bmp", "Bitmap File=nologo.bmp", ":4: error: Bitmap File=nologo.bmp is not in the payload"},
      {"launch macro", "Launch=<INSTALLDIR>", "Launch=<APPDIR>", ":3: error: Launch=<APPDIR>demo.exe: the macro <APPDIR> names no"},
      {"file macro", "3=noise.bin~<SUB1><INSTALLDIR>", "3=noise.bin~<SUB2>", "the macro <SUB2> names no [Directories] item"},
      {"compound shortcut", "1=Demo~<INSTALLDIR>demo.exe", "1=Demo~<SUB1><INSTALLDIR>demo.exe", "can never be named here"},
      {"no install dir", "1=<INSTALLDIR>~\r\n", "", ":5: error: [Directories] has no <INSTALLDIR> item"},
  };
  // A small payload keeps each of the six packs quick.
  fs::path payload = MakePayload(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script = kScript;
    size_t at = script.find(c.from);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, c.from.size(), c.to);
    Spit(root_ / "bad.cfg", script);
    fs::path dist = root_ / "dist-bad";
    // --force is given to show that these errors stop the pack even so.
    Result p = Pack(payload, dist, "--force --script " + Quote((root_ / "bad.cfg").string()));
    // Exit 1 and no disk.001: the script is checked before any segment is written.
    EXPECT_EQ(p.Exit, 1);
    EXPECT_NE(p.Err.find(c.message), std::string::npos) << p.Err;
    // Each refusal points to the script reference.
    EXPECT_NE(p.Err.find("docs/install-script.md"), std::string::npos) << p.Err;
    EXPECT_FALSE(fs::exists(dist / "disk.001"));
  }
  // A note alone does not stop it.
  fs::remove(payload / "license.txt");
  Result p = Pack(payload, root_ / "dist-ok");
  EXPECT_EQ(p.Exit, 0) << p.Err;
  EXPECT_NE(p.Err.find("note: no license.txt"), std::string::npos) << p.Err;
}

// A script the setup program would read differently from what it says is
// packed only with --force.
TEST_F(ZubTest, PackRefusesWarningsUnlessForced) {
  fs::path payload = MakePayload(1000);
  Spit(payload / "install.cfg", std::string(kScript) + "[INI - Setup]\r\n1=HKLM\\Software\\Demo~S~Key~v\r\n");
  fs::path dist = root_ / "dist";
  Result p = Pack(payload, dist);
  EXPECT_EQ(p.Exit, 1);
  EXPECT_NE(p.Err.find("install.cfg:16: warning: HKLM\\Software\\Demo~S~Key~v: registry items are always written "
                       "below HKEY_CURRENT_USER"),
            std::string::npos)
      << p.Err;
  EXPECT_NE(p.Err.find("--force"), std::string::npos) << p.Err;
  EXPECT_NE(p.Err.find("docs/install-script.md"), std::string::npos) << p.Err;
  EXPECT_FALSE(fs::exists(dist / "disk.001"));

  // With --force the same warning is still printed, and the set is written.
  Result forced = Pack(payload, dist, "--force");
  EXPECT_EQ(forced.Exit, 0) << forced.Err;
  EXPECT_NE(forced.Err.find("install.cfg:16: warning:"), std::string::npos) << forced.Err;
  EXPECT_TRUE(fs::exists(dist / "disk.001"));
}

// The setup program expands every file into one folder: files of the same
// name, in any letter case, or named like its own files would overwrite each
// other there, so such a payload is never packed.
TEST_F(ZubTest, PackRefusesNamesThatMeetInTheWorkFolder) {
  fs::path payload = MakePayload(1000);
  // Three index.html files that differ only in letter case would meet in the one work folder.
  Spit(payload / "docs" / "a" / "index.html", "a");
  Spit(payload / "docs" / "b" / "Index.HTML", "b");
  Spit(payload / "docs" / "c" / "index.html", "c");
  // data/Readme.txt and docs/readme.txt meet under one name without regard to case.
  Spit(payload / "data" / "Readme.txt", "another read me");
  // A payload file named install.cfg meets the script the setup program reads from its own folder.
  Spit(payload / "docs" / "install.cfg", "[Setup - Main]\r\n");
  fs::path dist = root_ / "dist";
  Result p = Pack(payload, dist, "--force");
  EXPECT_EQ(p.Exit, 1);
  // Each clash names the file once, then every payload path that meets under it.
  EXPECT_NE(p.Err.find("index.html: docs/a/index.html docs/b/Index.HTML docs/c/index.html"), std::string::npos)
      << p.Err;
  EXPECT_NE(p.Err.find("Readme.txt: data/Readme.txt docs/readme.txt"), std::string::npos) << p.Err;
  EXPECT_NE(p.Err.find("install.cfg: docs/install.cfg (and the setup program's own install.cfg)"), std::string::npos)
      << p.Err;
  // Unlike script warnings, these clashes stop the pack even with --force.
  EXPECT_NE(p.Err.find("--force does not override this"), std::string::npos) << p.Err;
  EXPECT_FALSE(fs::exists(dist / "disk.001"));

  // The names are shown as the terminal shows them, not as raw ANSI bytes.
  fs::path accents = MakePayload(1000);
  // A name with a non-ASCII letter, written as UTF-8 bytes; the message must show the same bytes.
  Spit(accents / "a" / "caf\xc3\xa9.txt", "a");
  Spit(accents / "b" / "caf\xc3\xa9.txt", "b");
  p = Pack(accents, dist, "--force");
  EXPECT_EQ(p.Exit, 1);
  EXPECT_NE(p.Err.find("caf\xc3\xa9.txt: a/caf\xc3\xa9.txt b/caf\xc3\xa9.txt"), std::string::npos) << p.Err;
}

// A set names at most so many files in so many bytes of names, and one scan
// list holds at most so many bytes: pack refuses a payload past the first and
// splits a directory past the second into archives of the same template,
// which the setup program's reader takes.
TEST_F(ZubTest, PackKeepsWithinWhatOneSetHolds) {
  const fs::path payload = MakePayload(1000);
  // 240 n's, a six-digit number and .txt make names of 250 characters, so 34000 files carry
  // 8,500,000 bytes of names.
  const std::string longName(240, 'n');
  char name[256];
  fs::create_directories(payload / "many");
  for (int i = 0; i < 34000; ++i) {
    std::snprintf(name, sizeof name, "%s%06d.txt", longName.c_str(), i);
    // The ofstream temporary creates an empty file and closes it at once.
    std::ofstream(payload / "many" / name);
    if (i == 0) {
      // Checks once that a name this long can be created here.
      ASSERT_TRUE(fs::exists(payload / "many" / name));
    }
  }
  const fs::path dist = root_ / "dist";
  Result p = Pack(payload, dist, "--force");
  EXPECT_EQ(p.Exit, 1);
  // Even with --force the oversized payload is refused before any segment is written.
  EXPECT_NE(p.Err.find("more files than one set of the setup program names"), std::string::npos) << p.Err;
  EXPECT_FALSE(fs::exists(dist / "disk.001"));

  // Removing the numbers from 17000 up leaves 17000 files, which pack accepts but splits into
  // archives of the same template.
  for (int i = 17000; i < 34000; ++i) {
    std::snprintf(name, sizeof name, "%s%06d.txt", longName.c_str(), i);
    fs::remove(payload / "many" / name);
  }
  p = Pack(payload, dist, "--force");
  ASSERT_EQ(p.Exit, 0) << p.Err;
  Result l = Zub("list " + Quote(dist.string()));
  size_t manyArchives = 0;
  // Counts the archives listed with template many\*.*; the search restarts one past each match.
  for (size_t at = l.Out.find("template  many\\*.*"); at != std::string::npos;
       at = l.Out.find("template  many\\*.*", at + 1))
    ++manyArchives;
  EXPECT_EQ(manyArchives, 2u) << l.Out.substr(0, 3000);
  EXPECT_EQ(Zub("test " + Quote(dist.string()) + " --quiet").Exit, 0);
}

// A script is read whole: one that is no regular file or is larger than a
// script may be is refused by name, by zub script and zub pack alike, and no
// set is written; the findings of a long bad script are listed up to a limit
// and all counted.
TEST_F(ZubTest, ScriptsThatCannotBeReadWholeAreRefused) {
  const fs::path payload = MakePayload(1000);
  const fs::path scripts = root_ / "scripts";
  // A directory named like a script.
  fs::create_directories(scripts / "folder.cfg");
  ASSERT_EQ(mkfifo((scripts / "pipe.cfg").c_str(), 0644), 0);
  // A link to a device, which a script must not be read from.
  fs::create_symlink("/dev/zero", scripts / "zero.cfg");
  // kScript plus 262144 semicolons goes past 256 KB.
  Spit(scripts / "large.cfg", std::string(kScript) + std::string(256 * 1024, ';'));
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {
      {"folder.cfg", "folder.cfg is a directory, not a file"},
      {"pipe.cfg", "pipe.cfg is a FIFO, not a file"},
      {"zero.cfg", "zero.cfg is a device, not a file"},
      {"large.cfg", "large.cfg: larger than 256 KB"},
      {"missing.cfg", "missing.cfg: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = Quote((scripts / c.name).string());
    Result r = Zub("script " + script);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
    const fs::path dist = root_ / "dist";
    Result p = Pack(payload, dist, "--script " + script);
    // Only a non-zero status is required here, whatever the reason pack gives.
    EXPECT_NE(p.Exit, 0);
    EXPECT_NE(p.Err.find(c.name), std::string::npos) << p.Err;
    // No install.cfg is written beside a set that was refused.
    EXPECT_FALSE(fs::exists(dist / "install.cfg"));
  }

  std::string many;
  for (int i = 1; i <= 1500; ++i) many += "Key" + std::to_string(i) + "=\n";
  Spit(scripts / "many.cfg", many);
  Result r = Zub("script " + Quote((scripts / "many.cfg").string()));
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find(":998: warning: \"Key998=\""), std::string::npos) << r.Out.substr(0, 2000);
  EXPECT_EQ(r.Out.find(":999: warning"), std::string::npos);
  EXPECT_NE(r.Out.find("many.cfg: 502 more findings, after line 998, are not listed"), std::string::npos);
  EXPECT_NE(r.Out.find("1 error, 1501 warnings, 0 notes"), std::string::npos);
}

// zub pack says which setup program it copied, as its PE header describes it.
TEST_F(ZubTest, PackNamesTheSetupProgramItCopied) {
  fs::path payload = MakePayload(1000);
  fs::path dist = root_ / "dist";
  // Called without --quiet, so the line naming the setup program reaches stdout.
  Result p = Zub("pack " + Quote(payload.string()) + " -o " + Quote(dist.string()));
  ASSERT_EQ(p.Exit, 0) << p.Err;
  EXPECT_NE(p.Out.find("setup program: " + setup_.string() + " (32-bit)"), std::string::npos) << p.Out;

  // Machine type 0x8664, which pack reports as 64-bit.
  Spit(root_ / "setup64.exe", SetupStandIn(0, 0x8664));
  p = Zub("pack " + Quote(payload.string()) + " -o " + Quote(dist.string()) + " --setup " +
          Quote((root_ / "setup64.exe").string()));
  ASSERT_EQ(p.Exit, 0) << p.Err;
  EXPECT_NE(p.Out.find("setup64.exe (64-bit)"), std::string::npos) << p.Out;

  // Three files that are not taken as Windows programs: an MZ with nothing after it, no MZ at all,
  // and the PE signature at offset 64 replaced by NE.
  for (const std::string& notAProgram : {std::string("MZ but nothing more"), std::string("plain text"),
                                         SetupStandIn().replace(64, 2, "NE")}) {
    Spit(root_ / "bad.exe", notAProgram);
    p = Pack(payload, root_ / "dist-bad", "--setup " + Quote((root_ / "bad.exe").string()));
    // A setup program that is no Windows program is a usage error, 2, and no segment is written.
    EXPECT_EQ(p.Exit, 2);
    EXPECT_NE(p.Err.find("is not a Windows program"), std::string::npos) << p.Err;
    EXPECT_FALSE(fs::exists(root_ / "dist-bad" / "disk.001"));
  }
}

TEST_F(ZubTest, DamagedDistributionsFailWithThePlaceAndWriteNothingOutside) {
  // 400000 bytes of words.txt over 8000-byte segments give at least four segments.
  fs::path payload = MakePayload(400000);
  fs::path good = root_ / "good";
  ASSERT_EQ(Pack(payload, good, "--disk-size 8000").Exit, 0);
  auto segs = Segments(good);
  ASSERT_GE(segs.size(), 4u);

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    std::vector<std::string> messages;
  } cases[] = {
      {"flipped byte in a member",
       [&segs](const fs::path& d) {
         // words.txt comes last but for the small docs archive: the segment
         // before the last one holds its middle.
         fs::path seg = d / fs::path(segs[segs.size() - 2]).filename();
         std::string s = Slurp(seg);
         // XOR with 0x5A changes the byte whatever its value.
         s[s.size() / 2] ^= 0x5A;
         Spit(seg, s);
       },
       {"archive 1 (data\\*.*)", "member words.txt"}},
      {"missing segment", [](const fs::path& d) { fs::remove(d / "disk.003"); }, {"disk.003: segment missing"}},
      {"truncated segment",
       [](const fs::path& d) { fs::resize_file(d / "disk.002", 3000); },
       {"disk."}},
      {"not a segment", [](const fs::path& d) { Spit(d / "disk.002", "garbage garbage"); }, {"disk.002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dist = root_ / "damaged";
    fs::remove_all(dist);
    // Each case damages a fresh copy of the good set.
    fs::copy(good, dist);
    c.damage(dist);
    Result t = Zub("test " + Quote(dist.string()) + " -q");
    EXPECT_EQ(t.Exit, 1);
    for (const std::string& m : c.messages) EXPECT_NE(t.Err.find(m), std::string::npos) << t.Err;
    // No "terminate" in stderr: the damage is reported as an error, not by an exception that ends
    // the process.
    EXPECT_EQ(t.Err.find("terminate"), std::string::npos);

    fs::path box = root_ / "box";
    fs::remove_all(box);
    fs::create_directories(box);
    Result x = Zub("extract " + Quote(dist.string()) + " -d " + Quote((box / "out").string()) + " -q --templates");
    EXPECT_EQ(x.Exit, 1) << x.Err;
    // box holds only out afterwards, so nothing was written beside the target.
    for (auto& e : fs::directory_iterator(box)) EXPECT_EQ(e.path().filename(), "out");
    // The member that failed is not left behind half written.
    if (fs::exists(box / "out" / "data" / "words.txt")) {
      EXPECT_EQ(Slurp(box / "out" / "data" / "words.txt"), Slurp(payload / "data" / "words.txt"));
    }
  }
}

// A one-file program is the setup program, the script and the folder's
// segments byte for byte, then a small trailer; zub reads it as it reads the folder.
TEST_F(ZubTest, OneFileProgramCarriesTheFolderAndReadsAsItDoes) {
  const std::string setup = zub::testing::ProgramImage(20000);
  Spit(setup_, setup);
  fs::path payload = MakePayload();
  // The empty layout packs one segment, as the check below requires; 9000-byte segments give
  // several.
  for (const char* layout : {"", "--disk-size 9000"}) {
    SCOPED_TRACE(layout);
    fs::path dist = root_ / "dist", program = root_ / "out" / "setup.exe";
    fs::remove_all(dist);
    fs::create_directories(program.parent_path());
    // The folder set is packed first, to compare the one-file program against it.
    ASSERT_EQ(Pack(payload, dist, layout).Exit, 0);
    Result p = Zub("pack " + Quote(payload.string()) + " --one-file " + Quote(program.string()) + " " + layout);
    ASSERT_EQ(p.Exit, 0) << p.Err;
    EXPECT_NE(p.Out.find("in one program of " + std::to_string(fs::file_size(program)) + " bytes"), std::string::npos)
        << p.Out;

    // The expected start of the program: the setup program, the script, then every segment in
    // order.
    std::string carried = setup + Slurp(dist / "install.cfg");
    const auto segs = Segments(dist);
    // Exactly one segment without a layout option, several with --disk-size 9000.
    EXPECT_EQ(segs.size() == 1, layout[0] == '\0');
    for (const std::string& seg : segs) carried += Slurp(seg);
    const std::string bytes = Slurp(program);
    ASSERT_GT(bytes.size(), carried.size());
    EXPECT_TRUE(bytes.compare(0, carried.size(), carried) == 0);
    // What follows that prefix stays below 1024 bytes per segment plus one more.
    EXPECT_LT(bytes.size() - carried.size(), 1024 * (segs.size() + 1));
    // Only the program is left beside itself: no work folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(program.parent_path()), fs::directory_iterator()), 1);

    Result t = Zub("test " + Quote(program.string()));
    EXPECT_EQ(t.Exit, 0) << t.Err;
    EXPECT_NE(t.Out.find("all good"), std::string::npos);
    for (const char* mode : {"--templates", "--flat"}) {
      fs::path fromFolder = root_ / "x-folder", fromProgram = root_ / "x-program";
      fs::remove_all(fromFolder);
      fs::remove_all(fromProgram);
      ASSERT_EQ(Zub("extract " + Quote(dist.string()) + " -q " + mode + " -d " + Quote(fromFolder.string())).Exit, 0);
      Result x = Zub("extract " + Quote(program.string()) + " -q " + mode + " -d " + Quote(fromProgram.string()));
      ASSERT_EQ(x.Exit, 0) << x.Err;
      EXPECT_EQ(Tree(fromProgram), Tree(fromFolder)) << mode;
    }
    Result folderList = Zub("list " + Quote(dist.string()) + " --json");
    Result programList = Zub("list " + Quote(program.string()) + " --json");
    ASSERT_EQ(programList.Exit, 0) << programList.Err;
    // The archives and segments read alike; the program adds what it is made of.
    const size_t folderStart = folderList.Out.find("\"archives\""), programStart = programList.Out.find("\"archives\"");
    // The program's listing from "archives" up to where its one_file part begins must equal the
    // folder's listing from "archives" up to its closing brace.
    EXPECT_EQ(programList.Out.substr(programStart, programList.Out.find(", \"one_file\"") - programStart),
              folderList.Out.substr(folderStart, folderList.Out.rfind("}\n") - folderStart));
    // one_file gives the program's whole size and the size of the setup program at its start.
    EXPECT_NE(programList.Out.find("\"one_file\": {\"size\": " + std::to_string(bytes.size()) +
                                   ", \"setup_program\": " + std::to_string(setup.size())),
              std::string::npos)
        << programList.Out;
    Result text = Zub("list " + Quote(program.string()));
    EXPECT_NE(text.Out.find("one-file program of " + std::to_string(bytes.size()) + " bytes"), std::string::npos)
        << text.Out;
  }
}

TEST_F(ZubTest, OneFileOptionsAndSetupProgramsThatCannotCarryOne) {
  fs::path payload = MakePayload(1000);
  fs::path program = root_ / "setup.out.exe";
  // Packs into one program at root_/setup.out.exe with the given extra options.
  auto packOne = [&](const std::string& more) {
    return Zub("pack " + Quote(payload.string()) + " --one-file " + Quote(program.string()) + " -q " + more);
  };
  struct Case {
    const char* what;
    std::string setup;  // written as the setup program
    std::string more;
    const char* message;
  } cases[] = {
      {"with -o", zub::testing::ProgramImage(), "-o " + Quote((root_ / "dist").string()), "exclude each other"},
      {"with --floppy", zub::testing::ProgramImage(), "--floppy", "--one-file and --floppy exclude each other"},
      {"no Windows program", "MZ stand-in for the setup program", "", "is not a Windows program"},
      {"already one-file",
       zub::testing::OneFileBytes(zub::testing::ProgramImage(), {{"install.cfg", ""}, {"disk.001", "SSeg\0\0\1\0"}}),
       "", "already carries a distribution"},
      {"output is a directory", zub::testing::ProgramImage(), "--one-file " + Quote(root_.string()), "a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spit(setup_, c.setup);
    Result p = packOne(c.more);
    // Each case is a usage error: exit 2, and no program file is created.
    EXPECT_EQ(p.Exit, 2);
    EXPECT_NE(p.Err.find(c.message), std::string::npos) << p.Err;
    EXPECT_FALSE(fs::exists(program));
  }
  // A script that does not fit the payload leaves neither the program nor a work folder.
  Spit(setup_, zub::testing::ProgramImage());
  // The script names a file the payload lacks, so pack stops with exit 1.
  Spit(root_ / "bad.cfg", "[Files]\r\n1=nothing.txt~<INSTALLDIR>\r\n");
  EXPECT_EQ(packOne("--script " + Quote((root_ / "bad.cfg").string())).Exit, 1);
  // No entry in root_ has setup.out.exe in its name, neither the program nor anything made beside
  // it.
  for (auto& e : fs::directory_iterator(root_))
    EXPECT_EQ(e.path().filename().string().find("setup.out.exe"), std::string::npos) << e.path();
  // An old program is replaced whole; a plain setup program carries nothing to read.
  Spit(program, "an old program");
  ASSERT_EQ(packOne("").Exit, 0);
  EXPECT_EQ(Zub("test " + Quote(program.string()) + " -q").Exit, 0);
  // A setup program with nothing appended is refused by test with exit 1.
  Result plain = Zub("test " + Quote(setup_.string()));
  EXPECT_EQ(plain.Exit, 1);
  EXPECT_NE(plain.Err.find("a setup program that carries no distribution"), std::string::npos) << plain.Err;
}

// A damaged one-file program is refused, with what is wrong, before anything is written.
TEST_F(ZubTest, DamagedOneFileProgramsAreRefusedBeforeAnythingIsWritten) {
  using zub::StoredFile;
  const std::string setup = zub::testing::ProgramImage(8000);
  Spit(setup_, setup);
  fs::path payload = MakePayload();
  fs::path good = root_ / "good.exe";
  ASSERT_EQ(Zub("pack " + Quote(payload.string()) + " --one-file " + Quote(good.string()) + " -q --disk-size 30000").Exit, 0);
  const std::string bytes = Slurp(good);
  // The stored files the trailer lists, read from the program's bytes with the setup program's
  // size.
  const std::vector<StoredFile> files = zub::testing::TrailerOf(bytes, static_cast<int64_t>(setup.size()));
  int64_t trailer = static_cast<int64_t>(bytes.size());
  // The trailer's length is what follows the last stored file's end: the smallest distance from
  // any file's end to the end of the program.
  for (const StoredFile& f : files) trailer = std::min(trailer, static_cast<int64_t>(bytes.size()) - (f.Offset + f.Size));
  ASSERT_GE(files.size(), 3u);
  // Copies the stored-file list, lets the case change it, and builds the program's bytes again
  // with a trailer of the same length.
  auto retrailed = [&](std::function<void(std::vector<StoredFile>&)> change) {
    std::vector<StoredFile> f = files;
    change(f);
    return zub::testing::WithTrailer(bytes, trailer, f);
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"truncated", bytes.substr(0, bytes.size() * 2 / 3), "ends without the trailer"},
      {"a trailer that points outside the file",
       retrailed([](std::vector<StoredFile>& f) { f[2].Offset += 1 << 30; }), "points outside the file"},
      {"overlapping sizes", retrailed([](std::vector<StoredFile>& f) { f[1].Size += 100; }), "overlap"},
      {"a stored name with a path in it",
       retrailed([](std::vector<StoredFile>& f) { f[1].Name = "..\\..\\disk.001"; }), "with a path in it"},
      {"bytes added at the end", bytes + "appended", "ends without the trailer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path damaged = root_ / "damaged.exe";
    Spit(damaged, c.bytes);
    Result t = Zub("test " + Quote(damaged.string()) + " -q");
    EXPECT_EQ(t.Exit, 1);
    // Every refusal begins with this phrase, then says what is wrong.
    EXPECT_NE(t.Err.find("a damaged one-file program: "), std::string::npos) << t.Err;
    EXPECT_NE(t.Err.find(c.message), std::string::npos) << t.Err;
    fs::path out = root_ / "out";
    Result x = Zub("extract " + Quote(damaged.string()) + " -q -d " + Quote(out.string()));
    EXPECT_EQ(x.Exit, 1);
    // Extract refuses before creating its target directory.
    EXPECT_FALSE(fs::exists(out));
    // list refuses the damaged program too.
    EXPECT_EQ(Zub("list " + Quote(damaged.string())).Exit, 1);
  }
}

// A compressed file with hostile names: nothing lands outside the target, and
// the names the setup program refuses to expand are not written in either mode.
TEST_F(ZubTest, ExtractNeverWritesOutsideTheTarget) {
  using namespace zub;
  fs::path arc = root_ / "hostile.arc";
  {
    std::unique_ptr<FileStream> out = NativeFileSys().Create(CorePath(arc.string()));
    TArcWriter w(*out);
    TArcMemberDef def;
    // Three names climb out or carry a drive; \abs\inside.txt starts at a root but is kept inside
    // the target; ok.txt is plain.
    for (const char* name : {"..\\escape.txt", "sub\\..\\..\\up.txt", "c:\\rooted.txt", "\\abs\\inside.txt", "ok.txt"}) {
      def.Name = name;
      w.AddBytes(def, std::string("content of ") + name);
    }
    w.Finish();
  }
  fs::path box = root_ / "box";
  fs::create_directories(box);
  for (const char* mode : {"--templates", "--flat"}) {
    SCOPED_TRACE(mode);
    fs::path out = box / "out";
    fs::remove_all(out);
    Result x = Zub("extract " + Quote(arc.string()) + " -d " + Quote(out.string()) + " -q " + mode);
    // Exit 1 because of the refused members, while the other two are written.
    EXPECT_EQ(x.Exit, 1) << x.Err;
    for (auto& e : fs::directory_iterator(box)) EXPECT_EQ(e.path().filename(), "out");
    for (const char* refused : {"..\\escape.txt", "sub\\..\\..\\up.txt", "c:\\rooted.txt"})
      EXPECT_NE(x.Err.find(std::string("member ") + refused + ": the name leaves the target directory: the setup "
                                                               "program refuses to expand it; not written"),
                std::string::npos)
          << x.Err;
    std::set<std::string> written;
    for (auto& e : fs::recursive_directory_iterator(out))
      if (e.is_regular_file()) written.insert(fs::relative(e.path(), out).string());
    // Flat takes only the file-name part, as the setup program's work folder does.
    EXPECT_EQ(written, (std::set<std::string>{std::string(mode) == "--flat" ? "inside.txt" : "abs/inside.txt", "ok.txt"}));
  }
}

// A set of two archives made by the writer: "*.*" with a.txt and disk.001
// (a member named as a segment), "Sub\*.*" with b.txt.
void WriteLinkTestSet(const fs::path& dist) {
  using namespace zub;
  // Each member is stored, with "new " and its name as content, which the checks compare against.
  auto archive = [](const std::vector<std::string>& names) {
    MemoryStream arc;
    TArcWriter w(arc);
    TArcMemberDef def;
    def.Method = coNone;
    for (const std::string& n : names) {
      def.Name = n;
      w.AddBytes(def, "new " + n);
    }
    w.Finish();
    return arc.Data();
  };
  TSegSetArchive top;
  top.Template = "*.*";
  // A member named disk.001 is what, when OUT is the distribution itself, would land on the set's
  // own first segment.
  top.ScanNames = {"a.txt", "disk.001"};
  top.ArchiveData = archive(top.ScanNames);
  TSegSetArchive sub;
  sub.Template = "Sub\\*.*";
  sub.ScanNames = {"b.txt"};
  sub.ArchiveData = archive(sub.ScanNames);
  fs::create_directories(dist);
  WriteSegmentSet(CorePath(dist.string()), "disk", {top, sub}, TSegLayout{});
}

// Whatever stands in OUT, extract writes only inside it: a link in a file's
// place is replaced (said so), a link on the way refused, the distribution's
// own files never written over; nothing outside OUT changes.
TEST_F(ZubTest, ExtractFollowsNoLinkInsideTheTargetAndSparesTheDistribution) {
  // exit is the expected status, messages are parts of stderr, written the regular files OUT holds
  // afterwards.
  struct Case {
    const char* name;
    std::function<void(const fs::path& out, const fs::path& outside)> prepare;
    int exit;
    std::vector<std::string> messages;  // parts of stderr
    std::set<std::string> written;      // regular files in OUT afterwards
  };
  const std::vector<Case> cases = {
      {"a file link to a read-only file outside",
       [](const fs::path& out, const fs::path& outside) {
         fs::create_directories(out);
         // The victim is left readable by its owner alone; the loop below gives the permissions
         // back before reading it.
         fs::permissions(outside / "victim", fs::perms::owner_read);
         fs::create_symlink(outside / "victim", out / "a.txt");
       },
       0, {"a.txt was a link; replaced by the file, what it points to is not touched"}, {"a.txt", "Sub/b.txt"}},
      {"a dangling link",
       [](const fs::path& out, const fs::path& outside) {
         fs::create_directories(out);
         fs::create_symlink(outside / "made", out / "a.txt");
       },
       0, {"a.txt was a link"}, {"a.txt", "Sub/b.txt"}},
      {"a FIFO in a file's place",
       [](const fs::path& out, const fs::path&) {
         fs::create_directories(out);
         ASSERT_EQ(mkfifo((out / "a.txt").c_str(), 0644), 0);
       },
       0, {"a.txt was a FIFO; replaced by the file"}, {"a.txt", "Sub/b.txt"}},
      {"a directory link named in another letter case",
       [](const fs::path& out, const fs::path& outside) {
         fs::create_directories(out);
         // sub is a link out while the set writes into Sub, which meet as one name; extract does
         // not go through it, so b.txt is not written and the status is 1.
         fs::create_symlink(outside, out / "sub");
       },
       1, {"/sub is a link; links inside the target are not followed; not written"}, {"a.txt"}},
      {"OUT is the distribution itself", nullptr, 1,
       {"disk.001 is a file of the distribution being read; not written"}, {"a.txt", "Sub/b.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path box = root_ / "box";
    fs::remove_all(box);
    const fs::path dist = box / "dist", outside = box / "outside";
    WriteLinkTestSet(dist);
    Spit(outside / "victim", "victim");
    // With no prepare, OUT is the distribution folder itself.
    const fs::path out = c.prepare ? box / "out" : dist;
    if (c.prepare) c.prepare(out, outside);
    // The segment's bytes are kept to check that disk.001 is unchanged afterwards.
    const std::string segment = Slurp(dist / "disk.001");
    Result x = Zub("extract " + Quote(dist.string()) + " -d " + Quote(out.string()) + " -q --templates");
    EXPECT_EQ(x.Exit, c.exit) << x.Err;
    for (const std::string& m : c.messages) EXPECT_NE(x.Err.find(m), std::string::npos) << m << "\n" << x.Err;
    std::set<std::string> written;
    for (auto& e : fs::recursive_directory_iterator(out))
      if (fs::is_regular_file(fs::symlink_status(e.path())) && e.path().filename() != "disk.001")
        written.insert(fs::relative(e.path(), out).string());
    EXPECT_EQ(written, c.written);
    // Each file written holds "new " followed by its bare name.
    for (const std::string& f : c.written) EXPECT_EQ(Slurp(out / f), "new " + fs::path(f).filename().string());
    EXPECT_EQ(Slurp(dist / "disk.001"), segment);
    std::set<std::string> outsideNow;
    for (auto& e : fs::directory_iterator(outside)) outsideNow.insert(e.path().filename().string());
    EXPECT_EQ(outsideNow, std::set<std::string>{"victim"});
    fs::permissions(outside / "victim", fs::perms::owner_all);
    EXPECT_EQ(Slurp(outside / "victim"), "victim");
  }
}

// pack replaces exactly the files it writes, through no link, and refuses
// what would pack the distribution into itself or write where it was not told.
TEST_F(ZubTest, PackTouchesOnlyTheFilesOfTheSet) {
  const fs::path payload = MakePayload(1000);
  const fs::path dist = root_ / "dist", outside = root_ / "outside";
  Spit(outside / "victim", "victim");
  // The user's own files beside an old set of more segments than the new one.
  const std::map<std::string, std::string> own = {
      {"disk.img", "image"}, {"DISK.BAK", "backup"}, {"Disk.notes.txt", "notes"}, {"disk.01", "two digits"}};
  for (const auto& f : own) Spit(dist / f.first, f.second);
  // A segment number past the new set's last, which pack removes.
  Spit(dist / "disk.007", "a segment of an older, longer set");
  // Links to a file outside stand where pack writes install.cfg and disk.001.
  fs::create_symlink(outside / "victim", dist / "install.cfg");
  fs::create_symlink(outside / "victim", dist / "disk.001");
  Result p = Pack(payload, dist);
  ASSERT_EQ(p.Exit, 0) << p.Err;
  for (const auto& f : own) EXPECT_EQ(Slurp(dist / f.first), f.second) << f.first;
  // disk.007 is gone, since a new set of fewer segments replaces the old one whole.
  EXPECT_FALSE(fs::exists(dist / "disk.007"));
  EXPECT_FALSE(fs::is_symlink(dist / "install.cfg"));
  EXPECT_EQ(Slurp(dist / "install.cfg"), kScript);
  EXPECT_EQ(Slurp(outside / "victim"), "victim");
  EXPECT_EQ(Zub("test " + Quote(dist.string()) + " -q").Exit, 0);
  // No entry whose name starts with .zub is left in the output folder.
  for (auto& e : fs::directory_iterator(dist))
    EXPECT_EQ(e.path().filename().string().rfind(".zub", 0), std::string::npos) << e.path();

  // A pack that fails once it has begun leaves the old set whole.
  const std::map<std::string, std::string> before = Tree(dist);
  // 600000 random bytes in 512-byte segments need more than 999 segments, so this pack fails after
  // it has begun.
  Spit(payload / "noise.bin", Random(600000, 12));
  Result tooMany = Pack(payload, dist, "--disk-size 512");
  EXPECT_EQ(tooMany.Exit, 1) << tooMany.Err;
  // The folder is byte for byte as it was before the failed pack.
  EXPECT_EQ(Tree(dist), before);
  for (auto& e : fs::directory_iterator(dist))
    EXPECT_EQ(e.path().filename().string().rfind(".zub", 0), std::string::npos) << e.path();

  struct Refusal {
    std::string output;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {(payload / "dist").string(), "lies inside the payload"},
      {payload.string(), "lies inside the payload"},
      {root_.string(), "the payload " + payload.string() + " lies inside -o"},
      {"C:\\x\\cd", "a backslash in a path"},
      {"C:/x", "a drive letter"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.output);
    const std::map<std::string, std::string> payloadBefore = Tree(payload);
    Result x = Pack(payload, r.output);
    // Each output is refused as a usage error, 2, and the payload is unchanged.
    EXPECT_EQ(x.Exit, 2);
    EXPECT_NE(x.Err.find(r.message), std::string::npos) << x.Err;
    EXPECT_EQ(Tree(payload), payloadBefore);
  }
  // No directory /C: was created by the drive-letter output.
  EXPECT_FALSE(fs::exists("/C:"));
}

// Links, FIFOs and names in the payload: every entry that is not packed is
// named, a link loop ends, names are stored in the setup program's code page,
// and names it cannot create stop the pack.
TEST_F(ZubTest, PackWarnsForWhatItLeavesOutAndRefusesNamesWindowsCannotCreate) {
  const fs::path payload = MakePayload(1000);
  // docs/loop points back at the payload's top, already being packed; the walk must end and name
  // it.
  fs::create_symlink("..", payload / "docs" / "loop");
  fs::create_symlink(root_ / "nothing", payload / "dangling.txt");
  ASSERT_EQ(mkfifo((payload / "pipe").c_str(), 0644), 0);
  Spit(payload / "caf\xc3\xa9\xe2\x82\xac.txt", "accents");
  const fs::path dist = root_ / "dist";
  Result p = Pack(payload, dist);
  ASSERT_EQ(p.Exit, 0) << p.Err;
  for (const char* m : {"left out: docs/loop: a link to a directory already packed",
                        "left out: dangling.txt: a link to nothing", "left out: pipe: a FIFO, not a file"})
    EXPECT_NE(p.Err.find(m), std::string::npos) << m << "\n" << p.Err;
  Result l = Zub("list " + Quote(dist.string()) + " --json");
  EXPECT_NE(l.Out.find("\"name\": \"caf\\u00e9\\u20ac.txt\""), std::string::npos) << l.Out;
  fs::path out = root_ / "out";
  ASSERT_EQ(Zub("extract " + Quote(dist.string()) + " -d " + Quote(out.string()) + " -q --templates").Exit, 0);
  EXPECT_EQ(Slurp(out / "caf\xc3\xa9\xe2\x82\xac.txt"), "accents");
  // The loop is left out, so nothing of it comes back on extract.
  EXPECT_FALSE(fs::exists(out / "docs" / "loop"));

  struct BadName {
    std::string name;
    std::string reason;
  };
  const std::vector<BadName> bad = {
      {"x\\y.txt", "the character \\ in the name"},
      {"x:y.txt", "the character : in the name"},
      {"bell\a.txt", "bell\\x07.txt: a control character"},
      {"snow\xe2\x98\x83.txt", "code page (Windows-1252) does not hold"},
      {"not-utf8-\xff.txt", "code page (Windows-1252) does not hold"},
      {"con.txt", "CON"},
      {"trailing.", "dot"},
  };
  for (const BadName& b : bad) {
    SCOPED_TRACE(b.name);
    const fs::path one = root_ / "bad";
    fs::remove_all(one);
    // A minimal script, so each pack fails only on the bad name in sub.
    Spit(one / "install.cfg", "[Setup - Main]\r\nInstall Dir=X\r\n[Directories]\r\n1=<INSTALLDIR>~\r\n");
    Spit(one / "sub" / b.name, "x");
    Result x = Pack(one, root_ / "baddist");
    EXPECT_EQ(x.Exit, 1);
    EXPECT_NE(x.Err.find(b.reason), std::string::npos) << x.Err;
    // Every refusal states that nothing was written, and no segment exists.
    EXPECT_NE(x.Err.find("nothing written"), std::string::npos) << x.Err;
    EXPECT_FALSE(fs::exists(root_ / "baddist" / "disk.001"));
  }
}

// A coded member whose declared size its data does not decode to is damage,
// whatever its sum says, and so is a file that is no archive or distribution.
TEST_F(ZubTest, DamagedSizesAndNonDistributionsFail) {
  using namespace zub;
  struct SizeCase {
    TCompressionMethod method;
    int32_t change;  // added to the declared size
    const char* says;
  };
  // Adding 1000000 to the size leaves too little coded data; RLE decodes its 5000 bytes against
  // the declared 5000 + 1000000 = 1005000. For -1 and -3 any problem line will do.
  const std::vector<SizeCase> cases = {
      {coLZH5, 1000000, "its coded data ends before the declared size"},
      {coLZH, 1000000, "its coded data ends before the declared size"},
      {coRLE, 1000000, "decodes to 5000 bytes, not the declared 1005000"},
      {coLZH5, -1, "problem"},
      {coRLE, -3, "problem"},
  };
  const std::string content = Compressible(5000, 21);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.change));
    MemoryStream coded;
    TMemberHeader header;
    {
      TArcWriter w(coded);
      TArcMemberDef def;
      def.Name = "sized.txt";
      def.Method = c.method;
      w.AddBytes(def, content);
      // The header as the writer wrote it, with method and sizes for the content.
      header = w.LastHeader();
    }
    ASSERT_EQ(header.Method, c.method);
    const std::vector<uint8_t>& bytes = coded.Data();
    // The member's data is taken as the last CompressedSize bytes written.
    const std::string stored(bytes.end() - header.CompressedSize, bytes.end());
    header.ExpandedSize += c.change;
    const fs::path arc = root_ / "damaged.arc";
    {
      std::unique_ptr<FileStream> out = NativeFileSys().Create(CorePath(arc.string()));
      TArcWriter w(*out);
      // The same coded bytes under the changed header, as the only member of a new compressed
      // file.
      w.AddRaw(header, "sized.txt", stored);
      w.Finish();
    }
    Result t = Zub("test " + Quote(arc.string()) + " -q");
    EXPECT_EQ(t.Exit, 1) << t.Err;
    EXPECT_NE(t.Err.find("member sized.txt: "), std::string::npos) << t.Err;
    EXPECT_NE(t.Err.find(c.says), std::string::npos) << t.Err;
    const fs::path out = root_ / "out";
    fs::remove_all(out);
    Result x = Zub("extract " + Quote(arc.string()) + " -d " + Quote(out.string()) + " -q");
    EXPECT_EQ(x.Exit, 1);
    // No sized.txt is left behind after the failed extract.
    EXPECT_FALSE(fs::exists(out / "sized.txt"));
  }

  Spit(root_ / "twenty.bin", "twenty bytes of text");
  fs::create_directories(root_ / "empty");
  ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0644), 0);
  // Each path with a part of the message test and list must give.
  const std::vector<std::pair<std::string, std::string>> none = {
      {(root_ / "twenty.bin").string(), "is neither a distribution nor a compressed file"},
      {"/dev/null", "is a device"},
      {(root_ / "empty").string(), "is not a distribution: it holds no disk.001"},
      {(root_ / "fifo").string(), "is a FIFO"},
      {(root_ / "missing").string(), "No such file or directory"},
  };
  for (const auto& n : none) {
    SCOPED_TRACE(n.first);
    // test and list both fail with the same reason, and neither says all good.
    for (const char* command : {"test -q", "list"}) {
      Result r = Zub(std::string(command) + " " + Quote(n.first));
      EXPECT_EQ(r.Exit, 1) << command;
      EXPECT_NE(r.Err.find(n.second), std::string::npos) << r.Err;
      EXPECT_EQ(r.Out.find("all good"), std::string::npos) << r.Out;
    }
  }
}

// Members and scan lists that the setup program could not expand are failures of `zub test`.
TEST_F(ZubTest, TestReportsWhatTheSetupProgramCannotExpand) {
  using namespace zub;
  MemoryStream arc;
  {
    TArcWriter w(arc, "LH5", 0x1234);
    TArcMemberDef def;
    def.Name = "good.txt";
    w.AddBytes(def, Compressible(5000, 7));
    def.Name = "locked.txt";
    // Lock set to 1 marks the second member locked.
    def.Lock = 1;
    w.AddBytes(def, Compressible(5000, 8));
    // A raw header of method coCustom whose name length 10 fits custom.bin.
    TMemberHeader custom;
    custom.NameLength = 10;
    custom.ExpandedSize = 4;
    custom.CompressedSize = 4;
    custom.Method = coCustom;
    w.AddRaw(custom, "custom.bin", "abcd");
    w.Finish();
  }
  TSegSetArchive a;
  a.Template = "c:\\app\\*.*";
  // LOCKED.TXT still names locked.txt in another letter case, and ghost.txt is in no archive.
  a.ScanNames = {"good.txt", "LOCKED.TXT", "custom.bin", "ghost.txt"};
  a.ArchiveData = arc.Data();
  // An empty file after the last byte of its archive: the expansion has
  // reached TotalSize and stops before it.
  MemoryStream tail;
  {
    TArcWriter w(tail);
    TArcMemberDef def;
    def.Name = "full.txt";
    w.AddBytes(def, "some bytes");
    def.Name = "empty.txt";
    w.AddBytes(def, "");
    w.Finish();
  }
  TSegSetArchive b;
  b.Template = "c:\\app\\*.*";
  b.ScanNames = {"full.txt", "empty.txt"};
  b.ArchiveData = tail.Data();
  fs::path dist = root_ / "dist";
  fs::create_directories(dist);
  WriteSegmentSet(CorePath(dist.string()), "disk", {a, b}, TSegLayout{});

  Result t = Zub("test " + Quote(dist.string()) + " -q");
  EXPECT_EQ(t.Exit, 1);
  EXPECT_NE(t.Err.find("disk.001, archive 0 (c:\\app\\*.*), member locked.txt: locked"), std::string::npos) << t.Err;
  EXPECT_NE(t.Err.find("member custom.bin: method custom"), std::string::npos);
  EXPECT_NE(t.Err.find("scan list names ghost.txt, which the archive does not hold"), std::string::npos);
  // good.txt expands cleanly, so its name appears in no problem.
  EXPECT_EQ(t.Err.find("good.txt"), std::string::npos);
  EXPECT_NE(t.Err.find("archive 1 (c:\\app\\*.*), member empty.txt: comes after the archive's TotalSize"),
            std::string::npos) << t.Err;
  // Four problems: locked.txt, custom.bin, ghost.txt and empty.txt.
  EXPECT_NE(t.Err.find("4 problems"), std::string::npos);

  // Extract writes what can be expanded and reports the rest.
  fs::path out = root_ / "out";
  Result x = Zub("extract " + Quote(dist.string()) + " -d " + Quote(out.string()) + " -q --templates");
  // Extract still writes what it can and fails with 1 for the rest.
  EXPECT_EQ(x.Exit, 1);
  EXPECT_EQ(Slurp(out / "app" / "good.txt"), Compressible(5000, 7));
  EXPECT_FALSE(fs::exists(out / "app" / "locked.txt"));
  EXPECT_TRUE(fs::exists(out / "app" / "full.txt"));
  EXPECT_FALSE(fs::exists(out / "app" / "empty.txt")) << "the setup program would not write it either";
  EXPECT_NE(x.Err.find("warning: disk.001, archive 1 (c:\\app\\*.*), member empty.txt"), std::string::npos) << x.Err;

  Result l = Zub("list " + Quote(dist.string()));
  // list succeeds on the same set and shows the locked member.
  EXPECT_EQ(l.Exit, 0);
  EXPECT_NE(l.Out.find("locked"), std::string::npos) << l.Out;
}

// The setup program reads at most 999 disks: pack makes no more, and test
// refuses a set that goes on past them.
TEST_F(ZubTest, SetsOfMoreSegmentsThanTheSetupProgramReadsAreRefused) {
  using namespace zub;
  TSegSetArchive a;
  a.Template = "c:\\app\\*.*";
  a.ScanNames = {"noise.bin"};
  {
    MemoryStream arc;
    TArcWriter w(arc, "NON");
    TArcMemberDef def;
    def.Name = "noise.bin";
    def.Method = coNone;
    w.AddBytes(def, Random(1200, 11));
    w.Finish();
    a.ArchiveData = arc.Data();
  }
  TSegLayout layout;
  // 1000 cut points give more segments than 999, so disk.1000 must exist.
  for (int64_t cut = 1; cut <= 1000; ++cut) layout.CutPoints.push_back(cut);
  fs::path dist = root_ / "dist";
  fs::create_directories(dist);
  WriteSegmentSet(CorePath(dist.string()), "disk", {a}, layout);
  ASSERT_TRUE(fs::exists(dist / "disk.1000"));
  Result t = Zub("test " + Quote(dist.string()) + " -q");
  EXPECT_EQ(t.Exit, 1);
  EXPECT_NE(t.Err.find("disk.1000: the set goes on past disk.999, and the setup program reads no more than 999 disks"),
            std::string::npos)
      << t.Err;

  fs::path payload = root_ / "payload";
  Spit(payload / "install.cfg", "[Setup - Main]\r\nInstall Dir=X\r\n[Directories]\r\n1=<INSTALLDIR>~\r\n");
  Spit(payload / "license.txt", "licence");
  // 600000 random bytes in 512-byte segments need more than 999 segments.
  Spit(payload / "noise.bin", Random(600000, 12));
  Result p = Pack(payload, root_ / "many", "--disk-size 512");
  EXPECT_EQ(p.Exit, 1);
  EXPECT_NE(p.Err.find("more than 999 segments"), std::string::npos) << p.Err;
  EXPECT_FALSE(fs::exists(root_ / "many" / "disk.001"));
}

TEST_F(ZubTest, UsageErrorsAndHelp) {
  for (const char* cmd : {"pack", "list", "test", "extract", "script"}) {
    SCOPED_TRACE(cmd);
    Result h = Zub(std::string(cmd) + " --help");
    EXPECT_EQ(h.Exit, 0);
    // Each command's help starts with its usage line.
    EXPECT_EQ(h.Out.rfind(std::string("usage: zub ") + cmd, 0), 0u) << h.Out;
    Result bad = Zub(std::string(cmd) + " --bogus x");
    // An unknown option is a usage error, 2, for every command.
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_NE(bad.Err.find("unknown option --bogus"), std::string::npos) << bad.Err;
  }
  EXPECT_EQ(Zub("--help").Exit, 0);
  // No command, an unknown command and -d without its value are usage errors; a distribution that
  // is not there is a data error, 1.
  EXPECT_EQ(Zub("").Exit, 2);
  EXPECT_EQ(Zub("frobnicate").Exit, 2);
  EXPECT_EQ(Zub("extract a -d").Exit, 2);
  EXPECT_EQ(Zub("test " + Quote((root_ / "nowhere").string())).Exit, 1);

  fs::path payload = MakePayload(1000);
  // A setup program that is not there is a usage error, and the message points to --setup.
  setenv("ZUB_SETUP_EXE", (root_ / "no-such.exe").c_str(), 1);
  Result p = Pack(payload, root_ / "dist");
  EXPECT_EQ(p.Exit, 2);
  EXPECT_NE(p.Err.find("--setup"), std::string::npos) << p.Err;
  // --floppy with --single, and a method pack does not know, are usage errors.
  EXPECT_EQ(Pack(payload, root_ / "dist", "--floppy --single").Exit, 2);
  EXPECT_EQ(Pack(payload, root_ / "dist", "--method lzw").Exit, 2);
  setenv("ZUB_SETUP_EXE", setup_.c_str(), 1);
  // Without install.cfg in the payload and no --script, pack stops with 2.
  fs::remove(payload / "install.cfg");
  p = Pack(payload, root_ / "dist");
  EXPECT_EQ(p.Exit, 2);
  EXPECT_NE(p.Err.find("no install.cfg in the payload; give --script FILE (the script is described in "
                       "docs/install-script.md)"),
            std::string::npos)
      << p.Err;
}

// Without --setup or ZUB_SETUP_EXE the setup program is the win32 build's,
// found from where the zub binary lies in its build tree.
TEST_F(ZubTest, DefaultSetupProgramIsTheWin32BuildOfTheSameTree) {
  fs::path tree = root_ / "build";
  // zub is copied under native/tools/zub and the setup program written at win32/setup/install.exe
  // in the same tree.
  fs::create_directories(tree / "native" / "tools" / "zub");
  fs::copy_file(ZUB_BINARY, tree / "native" / "tools" / "zub" / "zub");
  Spit(tree / "win32" / "setup" / "install.exe", SetupStandIn(1000));
  unsetenv("ZUB_SETUP_EXE");
  fs::path payload = MakePayload(1000);
  fs::path dist = root_ / "dist";
  std::string cmd = Quote((tree / "native" / "tools" / "zub" / "zub").string()) + " pack " +
                    Quote(payload.string()) + " -o " + Quote(dist.string()) + " -q 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Slurp(dist / "install.exe"), SetupStandIn(1000));
}

// A script that installs uninstaller.exe gets one: the payload's own, else
// the one --uninstaller names, else the project's (beside the setup program).
TEST_F(ZubTest, PackShipsTheUninstallerTheScriptInstalls) {
  // kScript with a fifth [Files] item inserted before [Desktop], installing uninstaller.exe into
  // <INSTALLDIR>.
  const std::string withUninstaller = std::string(kScript).replace(
      std::string(kScript).find("[Desktop]"), 0, "5=uninstaller.exe~<INSTALLDIR>\r\n");
  Spit(root_ / "given.exe", "the uninstaller given");
  // setup_ is root_/setup.exe, so this uninstaller lies beside the setup program.
  Spit(root_ / "uninstaller.exe", "the uninstaller beside the setup program");
  struct Case {
    const char* name;
    bool scriptNamesIt, payloadHasOne;
    std::string options;
    int exit;
    // shipped is what extract must give back as uninstaller.exe; message is a part of stderr.
    std::string shipped;  // "" for none
    std::string message;  // part of stderr
  } cases[] = {
      {"given", true, false, "--uninstaller " + Quote((root_ / "given.exe").string()), 0, "the uninstaller given", ""},
      {"beside the setup program", true, false, "", 0, "the uninstaller beside the setup program", ""},
      {"the payload's own", true, true, "", 0, "the payload's own", ""},
      {"the payload's own and another given", true, true, "--uninstaller " + Quote((root_ / "given.exe").string()), 2,
       "", "keep one of them"},
      {"none asked for", false, false, "", 0, "", ""},
      {"given but none asked for", false, false, "--uninstaller " + Quote((root_ / "given.exe").string()), 0, "",
       "the script installs no uninstaller.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path payload = MakePayload(1000);
    Spit(payload / "install.cfg", c.scriptNamesIt ? withUninstaller : std::string(kScript));
    if (c.payloadHasOne) Spit(payload / "uninstaller.exe", "the payload's own");
    fs::path dist = root_ / "dist", out = root_ / "out";
    fs::remove_all(dist);
    fs::remove_all(out);
    Result p = Pack(payload, dist, c.options);
    EXPECT_EQ(p.Exit, c.exit) << p.Err;
    if (!c.message.empty()) {
      EXPECT_NE(p.Err.find(c.message), std::string::npos) << p.Err;
    }
    // The payload goes after each case, so the next MakePayload starts without an uninstaller.exe.
    fs::remove_all(payload);
    // Refused packs wrote no set to extract.
    if (c.exit != 0) continue;
    ASSERT_EQ(Zub("extract " + Quote(dist.string()) + " -d " + Quote(out.string()) + " --flat --quiet").Exit, 0);
    EXPECT_EQ(fs::exists(out / "uninstaller.exe"), !c.shipped.empty());
    if (!c.shipped.empty()) {
      EXPECT_EQ(Slurp(out / "uninstaller.exe"), c.shipped);
    }
  }
  // Needed and not to be found.
  fs::path payload = MakePayload(1000);
  Spit(payload / "install.cfg", withUninstaller);
  fs::remove(root_ / "uninstaller.exe");
  // The uninstaller beside the setup program is gone and ZUB_UNINSTALLER_EXE names a missing file,
  // so none can be found.
  setenv("ZUB_UNINSTALLER_EXE", (root_ / "no-such.exe").c_str(), 1);
  Result p = Pack(payload, root_ / "dist");
  unsetenv("ZUB_UNINSTALLER_EXE");
  EXPECT_EQ(p.Exit, 2);
  // The message names the variable to set.
  EXPECT_NE(p.Err.find("ZUB_UNINSTALLER_EXE="), std::string::npos) << p.Err;
}

TEST_F(ZubTest, ScriptShowsTheDirectoryTableAndEachFindingOnItsLine) {
  const std::string file = (root_ / "install.cfg").string();
  Spit(file,
       "[Setup - Main]\r\nInstall Dir=Demo\r\nAdd to Program Files=1\r\n"                                  // 1-3
       "[Directories]\r\n1=<INSTALLDIR>~\r\n2=<SUB1><WINDOWS>~Fonts\r\n3=<SUB2>~Data\r\n4=<ALT1>~Shared\r\n"  // 4-8
       "[Files]\r\n1=a.txt~<SUB9>\r\n2=b.txt~<sub2>\r\n"                                                    // 9-11
       "[Desktop]\r\n1=Bad~<SUB1><WINDOWS>x.exe~X~X~<SUB1><WINDOWS>x.exe~F\r\n2=Short~<INSTALLDIR>y.exe\r\n");
  Result s = Zub("script " + Quote(file));
  EXPECT_EQ(s.Exit, 1) << "errors fail";
  // Add to Program Files=1 puts <INSTALLDIR> under C:\Program Files with the Install Dir name.
  EXPECT_NE(s.Out.find("<INSTALLDIR>             C:\\Program Files\\Demo"), std::string::npos) << s.Out;
  EXPECT_NE(s.Out.find("<SUB1><WINDOWS>          C:\\WINDOWS\\Fonts"), std::string::npos);
  EXPECT_NE(s.Out.find("<SUB2>                   C:\\Program Files\\Demo\\Data"), std::string::npos);
  EXPECT_NE(s.Out.find("<ALT1>                   C:\\Shared"), std::string::npos);
  EXPECT_NE(s.Out.find(file + ":10: error: a.txt~<SUB9>: the macro <SUB9> names no [Directories] item"),
            std::string::npos);
  EXPECT_EQ(s.Out.find(file + ":11:"), std::string::npos) << "macros match without regard to case";
  EXPECT_NE(s.Out.find(file + ":13: error: Bad~<SUB1><WINDOWS>x.exe~X~X~<SUB1><WINDOWS>x.exe~F: the program field"),
            std::string::npos);
  EXPECT_NE(s.Out.find("can never be named here"), std::string::npos);
  // The desktop item gives only 2 of its 6 fields: a warning, not an error.
  EXPECT_NE(s.Out.find(file + ":14: warning: Short~<INSTALLDIR>y.exe: only 2 of the 6 fields"), std::string::npos);

  // --destination replaces the install directory, and <SUB2> follows it.
  Result d = Zub("script " + Quote(file) + " --destination " + Quote("D:\\Apps\\X"));
  EXPECT_NE(d.Out.find("<SUB2>                   D:\\Apps\\X\\Data"), std::string::npos) << d.Out;
  EXPECT_EQ(Zub("script " + Quote((root_ / "none.cfg").string())).Exit, 1);
}

// Warnings fail only with --strict; an answers file is checked as the setup
// program reads it.
TEST_F(ZubTest, ScriptStrictAndAnswersFiles) {
  // Each case is a script text, the options, the expected exit and a part of stdout.
  struct Case {
    const char* text;
    const char* options;
    int exit;
    const char* says;
  } cases[] = {
      {"[Setup - Main]\nInstall Dir=Demo\nAdd to Program Files=yes\n[Directories]\n1=<INSTALLDIR>~\n", "", 0,
       ":3: warning: Add to Program Files=yes"},
      {"[Setup - Main]\nInstall Dir=Demo\nAdd to Program Files=yes\n[Directories]\n1=<INSTALLDIR>~\n", "--strict", 1,
       "0 errors, 1 warning, 0 notes"},
      {"[Setup - Main]\nInstall Dir=C:\\Demo\n[Directories]\n1=<INSTALLDIR>~\n", "--strict", 0, ":2: note:"},
      {"Licence=accept\n", "--answers", 0, ":1: warning: \"Licence=accept\" stands before the first section"},
      {"Licence=accept\n", "--answers --strict", 1, "no [Answers] section"},
      {"[Answers]\nLicence=acept\n", "--answers", 1, ":2: error: Answers file: Licence=acept is not one of"},
      {"[Answers]\nLicence=accept\n", "--answers --strict", 0, "0 errors, 0 warnings, 0 notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + c.options);
    Spit(root_ / "file.cfg", c.text);
    Result r = Zub("script " + Quote((root_ / "file.cfg").string()) + " " + c.options);
    // Output of both streams is shown on failure.
    EXPECT_EQ(r.Exit, c.exit) << r.Out << r.Err;
    EXPECT_NE(r.Out.find(c.says), std::string::npos) << r.Out;
  }
}

// The mistakes a new install maker makes, which the setup program reads
// without complaint into a wrong install: each is reported on its own line
// with what the setup program does instead, and --strict fails on them.
TEST_F(ZubTest, ScriptReportsEachMistakeOnItsLine) {
  const std::string file = (root_ / "install.cfg").string();
  Spit(file,
       "[Setup-Main]\r\n"                                                        // 1
       "Install Dir=Ignored\r\n"                                                 // 2
       "[Setup - Main]\r\n"                                                      // 3
       "Install Dir=C:\\XsltDocs\r\n"                                            // 4
       "Add to Program Files=yes\r\n"                                            // 5
       "[Directories]\r\n"                                                       // 6
       "1=<INSTALLDIR>~\r\n"                                                     // 7
       "2=<SUB1><INSTALLDIR>~Doc\r\n"                                            // 8
       "[File]\r\n"                                                              // 9
       "1=index.html~<SUB1><INSTALLDIR>\r\n"                                     // 10
       "[Files]\r\n"                                                             // 11
       "1=xsltproc.exe~<INSTALLDIR>\r\n"                                         // 12
       "[Desktop]\r\n"                                                           // 13
       "1=Docs~<INSTALLDIR>xsltproc.exe~X~X~<INSTALLDIR>xsltproc.exe~<DESKTOP>\r\n"  // 14
       "2=Tool~<INSTALLDIR>xsltproc.exe~X~X~<INSTALLDIR>xsltproc.exe~\r\n"      // 15
       "[INI - Setup]\r\n"                                                       // 16
       "1=HKEY_CURRENT_USER\\Software\\X~S~K~v\r\n"                              // 17
       "2=HKLM\\Software\\X~S~K~v\r\n"                                           // 18
       "3=docs.ini~Paths~Doc~<INSTALLDIR>\\Doc\r\n"                              // 19
       "[Extras]\r\n"                                                            // 20
       "Licence=accept\r\n");                                                    // 21
  // where is the file's name followed by ":LINE: LEVEL:", matched at the start of the finding.
  const struct {
    const char* where;  // ":LINE: LEVEL:"
    const char* says;
  } findings[] = {
      {":1: warning:", "did you mean [Setup - Main]?"},
      {":4: note:", "proposes it as it stands"},
      {":5: warning:", "Add to Program Files=yes"},
      {":9: warning:", "did you mean [Files]?"},
      {":14: warning:", "literally named \"<DESKTOP>\""},
      {":15: note:", "straight into the Start Menu's Programs folder"},
      {":17: note:", "writes the key Software\\X"},
      {":18: warning:", "literally named \"HKLM\\Software\\X\""},
      {":19: warning:", "C:\\XsltDocs\\\\Doc"},
      {":20: warning:", "[Extras] is not a section"},
  };
  Result r = Zub("script " + Quote(file));
  EXPECT_EQ(r.Exit, 0) << "warnings alone pass without --strict";
  for (const auto& f : findings) {
    const size_t at = r.Out.find(file + f.where);
    ASSERT_NE(at, std::string::npos) << f.where << "\n" << r.Out;
    // Each finding's words are searched only up to the end of its own line.
    EXPECT_NE(r.Out.substr(at, r.Out.find('\n', at) - at).find(f.says), std::string::npos)
        << f.where << " " << f.says << "\n" << r.Out;
  }
  // The table holds 7 warnings and 3 notes, the whole count.
  EXPECT_NE(r.Out.find("0 errors, 7 warnings, 3 notes"), std::string::npos) << r.Out;
  EXPECT_EQ(Zub("script --strict " + Quote(file)).Exit, 1);
}

// The examples of the install script's reference are what zub reads as
// written, and its help sends the reader there. (The e2e tier installs them.)
TEST_F(ZubTest, TheReferenceExamplesHaveNoFindings) {
  const std::string page = Slurp(fs::path(ZUB_SOURCE_DIR) / "docs" / "install-script.md");
  // Finds the marker comment, then the first code fence after it, and returns what lies between
  // that fence's line and the next fence; a missing marker gives an empty string, which the checks
  // below catch.
  auto example = [&](const std::string& name) {
    size_t mark = page.find("<!-- example: " + name + " -->");
    if (mark == std::string::npos) return std::string();
    // Starts after the newline that ends the opening fence, so any tag written on that line is
    // skipped.
    size_t start = page.find('\n', page.find("```", mark)) + 1;
    return page.substr(start, page.find("```", start) - start);
  };
  const std::string script = example("install.cfg");
  const std::string answers = example("answers.ini");
  ASSERT_NE(script.find("[Setup - Main]"), std::string::npos);
  ASSERT_NE(answers.find("[Answers]"), std::string::npos);
  Spit(root_ / "install.cfg", script);
  Spit(root_ / "answers.ini", answers);
  Result s = Zub("script --strict " + Quote((root_ / "install.cfg").string()));
  EXPECT_EQ(s.Exit, 0) << s.Out;
  EXPECT_NE(s.Out.find("0 errors, 0 warnings, 0 notes"), std::string::npos) << s.Out;
  Result a = Zub("script --strict --answers " + Quote((root_ / "answers.ini").string()));
  EXPECT_EQ(a.Exit, 0) << a.Out;
  EXPECT_NE(a.Out.find("0 errors, 0 warnings, 0 notes"), std::string::npos) << a.Out;
  // The help of both script and pack points to the reference.
  EXPECT_NE(Zub("script --help").Out.find("docs/install-script.md"), std::string::npos);
  EXPECT_NE(Zub("pack --help").Out.find("docs/install-script.md"), std::string::npos);
}

// Members of the same name from different archives meet in one file: extract
// counts it once and says which member replaced which.
TEST_F(ZubTest, FlatExtractCountsWhatItReallyWrote) {
  using namespace zub;
  std::vector<TSegSetArchive> archives;
  for (const char* dir : {"a", "b"}) {
    MemoryStream arc;
    {
      TArcWriter w(arc);
      TArcMemberDef def;
      def.Name = "index.html";
      w.AddBytes(def, std::string("from ") + dir);
      def.Name = std::string(dir) + ".txt";
      w.AddBytes(def, "own file");
      w.Finish();
    }
    TSegSetArchive a;
    a.Template = std::string(dir) + "\\*.*";
    a.ScanNames = {"index.html", std::string(dir) + ".txt"};
    a.ArchiveData = arc.Data();
    archives.push_back(a);
  }
  fs::path dist = root_ / "dist";
  fs::create_directories(dist);
  WriteSegmentSet(CorePath(dist.string()), "disk", archives, TSegLayout{});
  fs::path out = root_ / "out";
  // Without --templates the two index.html members meet in one file.
  Result x = Zub("extract " + Quote(dist.string()) + " -d " + Quote(out.string()));
  EXPECT_EQ(x.Exit, 0) << x.Err;
  // 3 files: index.html once, a.txt and b.txt; 22 bytes: "from b" is 6, and "own file" twice is
  // 16.
  EXPECT_NE(x.Out.find("3 files, 22 bytes written"), std::string::npos) << x.Out;
  // Archive b is read after a, so its index.html is the one left.
  EXPECT_EQ(Slurp(out / "index.html"), "from b");
  EXPECT_NE(x.Err.find("archive 1 (b\\*.*), member index.html: replaces the file of the same name written from "
                       "disk.001, archive 0 (a\\*.*), member index.html"),
            std::string::npos)
      << x.Err;
  Result t = Zub("extract " + Quote(dist.string()) + " -d " + Quote((root_ / "tree").string()) + " --templates");
  // With templates nothing meets: 4 files, 6 + 6 + 8 + 8 = 28 bytes.
  EXPECT_NE(t.Out.find("4 files, 28 bytes written"), std::string::npos) << t.Out;
}

}  // namespace
