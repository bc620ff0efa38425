// Our profile reader against the Windows profile functions (run under Wine):
// on every file of the table both must give the same key names, section lines
// and values, and the script load must come out the same on both.
#include <gtest/gtest.h>

#include <set>

#include "base/ansi_string.h"
#include "script/install_settings.h"
#include "script/profile_reader.h"
#include "script/win_profile_source.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

// One differential case. `name` labels the SCOPED_TRACE output and, with every non-alphanumeric
// byte turned into '_', becomes the generated test name. `content` is a std::string so it can hold
// zero bytes, and it is written to disk unchanged.
struct TrickyFile {
  const char* name;
  std::string content;
};

// Builds a header line followed by `count` entries of the form keyN=value N. For example,
// ManyKeys(2, "S") gives "[S]\nkey0=value 0\nkey1=value 1\n". With 2000 keys the list is big
// enough that the test's sampling step thins it.
std::string ManyKeys(int count, const std::string& section) {
  std::string text = "[" + section + "]\n";
  for (int i = 0; i < count; ++i) text += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
  return text;
}

// The vector is rebuilt on every call, and the instantiation, the name generator and the test body
// each index it by the parameter. So the entries must keep their order and the vector its size
// from call to call.
std::vector<TrickyFile> TrickyFiles() {
  const std::string long2000(2000, 'x');
  // These value lengths lie on both sides of the 1023 characters a value is cut to (see
  // CutsValuesToTheBuffer), and they are used both quoted and unquoted.
  const std::string y1022(1022, 'y'), y1023(1023, 'y'), y1024(1024, 'y');
  // The zero-byte and UTF-16 entries pass an explicit length (31 and 26, each the whole literal),
  // because building a string from a plain char pointer stops at the first zero byte.
  std::vector<TrickyFile> files = {
      {"quotes",
       "[S]\na=\"double\"\nb='single'\nc=\"unbalanced\nd=\"\ne=\"\"\nf=''\ng=\"mixed'\nh=\" blank \"\n"
       "i=  \"spaced\"  \nj=\"\"inner\"\"\nk=x\"y\"\nl='\nm=\"a\"b\"\n"},
      {"blanks",
       "  [ S ]  \n\tkey one\t=\tvalue one\t\nkey  two = v2\n\vvt\f=\fff\x1a\n\x1a[T]\nk = \x1a\n"
       "  lead=  x  \n"},
      {"comments",
       "; header comment\n[S]\n;k=hidden\n  ; indented=1\nk=a;b\nl=;x\n; [T]\nm=1\n[T]\n;only\n"},
      {"duplicates",
       "[S]\nk=1\nK=2\nk=3\nbare\nbare=4\nx=5\n[s]\nk=second\nnew=1\n[T]\nt=1\n[S]\nthird=1\n"},
      {"line ends CR", "[S]\rk=1\rl=2\r\r[T]\rm=3"},
      {"line ends CRLF", "[S]\r\nk=1\r\nl=2\r\n\r\n[T]\r\nm=3\r\n"},
      {"line ends mixed", "[S]\n\rk=1\r\r\nl=2\n\n\r\r[T]\r\n\nm=3\n\r"},
      {"no final line end", "[S]\nk=1\nl=last"},
      {"long values",
       "[S]\na=" + long2000 + "\nb=\"" + y1022 + "\"\nc=\"" + y1023 + "\"\nd=\"" + y1024 + "\"\ne=\"" +
           long2000 + "\"\nf='" + y1022 + "\nlongname" + long2000 + "=v\n"},
      {"very long line", "[S]\nk=" + std::string(100000, 'z') + "\n" + std::string(100000, 'n') + "=1\nl=2\n"},
      {"many keys", ManyKeys(2000, "Files") + ManyKeys(3, "Other")},
      {"headers",
       "top=1\n[a]b]\nk=1\n[S] trailing\nk=2\n[open\nk=3\n[]\nk=4\n[ [q] ]\nk=5\n[x]=1\nk=6\n"
       "  [ p ] junk ] \nk=7\n"},
      {"zero bytes", std::string("[S]\nab\0c=1\nq=\0x\nr\0=2\n[T\0U]\nw=3\n", 31)},
      {"utf-8 mark", "\xEF\xBB\xBF[S]\nk=caf\xC3\xA9 \xE2\x82\xAC\n\xC3\x89t\xC3\xA9=1\n"},
      {"utf-16 mark", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\xAC\x20 \0x\0\n\0", 26)},
      {"high bytes", "[S\xC9]\nk\xE9=\x80\xFF\xA0\n\x85x\x85=1\n[s\xE9]\nl=2\n"},
      {"equals", "[S]\n=\n==\n = x\nk==v\nl = a = b\n[T]\nk=1\n=a\n;c\n=b\n\n=c\nl=2\n=d\n"},
      {"empty", ""},
      {"script",
       "[Setup - Main]\r\nInstall Disks=2\r\nInstall Dir=Demo\r\nLaunch=<INSTALLDIR>demo.exe\r\n"
       "Folder=\r\nShow Re-Boot=0\r\nHeader=\"Demo Product\"\r\nHeader Font Color=0xFF\r\n"
       "Dither From=$00FF00\r\nHeader2 Font Size=red\r\n"
       "[Directories]\r\n1=<INSTALLDIR>~\r\n2=<SUB1><INSTALLDIR>~Data\r\n"
       "[Files]\r\nA=demo.exe~<INSTALLDIR>\r\nB=data.bin~<SUB1><INSTALLDIR>\r\nC=x~<INSTALLDIR>\r\n"
       "[Files - OverWrite]\r\nFile #1=1\r\nB=1\r\n"
       "[Desktop]\r\n1=Demo~<INSTALLDIR>demo.exe~X~X~<INSTALLDIR>demo.ico\r\n"
       "[INI - Setup]\r\n1=demo.ini~Paths~Home~<INSTALLDIR>\r\n"
       "[WorkStation]\r\n1=demo.exe~<INSTALLDIR>\r\n"
       "[AUTOEXEC.BAT]\r\nSET TEMP=C:\\TEMP\r\ncopy <ROOT>x.cfg <INSTALLDIR>\r\n; comment\r\nSET A==B\r\n"},
  };
  return files;
}

// The section names worth asking for in content: every bracketed header (roughly
// cut), their case variants, and names no file has.
std::set<std::string> SectionsToAsk(const std::string& content) {
  std::set<std::string> names = {"",          "S",           "s",       " S ", "T",           "missing",
                                 "Files",     "files",       "Other",   "a]b", "a",           "[q]",
                                 "p ] junk",  "x",           "open",    "[open",
                                 "Setup - Main", "Directories", "Desktop", "INI - Setup",
                                 "WorkStation", "AUTOEXEC.BAT", "Files - OverWrite", "S\xC9", "s\xE9"};
  // Adds the bracketed text found in `content`, from each '[' to the next ']', and then searches
  // on from that ']'. For "[ [q] ]" this yields only " [q", so "[q]" comes from the fixed list.
  // The search stops for good at a '[' with no ']' after it, or at a span over 200 bytes.
  size_t p = 0;
  while ((p = content.find('[', p)) != std::string::npos) {
    size_t q = content.find(']', p);
    if (q == std::string::npos || q - p > 200) break;
    std::string name = content.substr(p + 1, q - p - 1);
    // A name holding a zero byte is left out, together with its upper-case form.
    if (name.find('\0') == std::string::npos) {
      names.insert(name);
      names.insert(UpperCase(name));
    }
    p = q;
  }
  return names;
}

// Renders at most the first 80 bytes, writing bytes below 32 or from 127 up as \xNN, and appends
// "...(size)" when the text is longer than 80. For example, "a\tb" becomes "a\x09b". Comparing two
// values through Show therefore checks their first 80 bytes and their length.
std::string Show(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 80)) {
    if (c < 32 || c >= 127) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return text.size() > 80 ? out + "...(" + std::to_string(text.size()) + ")" : out;
}

// The parameter is an index into TrickyFiles().
class ProfileDifferential : public ::testing::TestWithParam<size_t> {};

TEST_P(ProfileDifferential, OurReaderMatchesTheWindowsFunctions) {
  const TrickyFile file = TrickyFiles()[GetParam()];
  SCOPED_TRACE(file.name);
  testing::TempDir dir;
  // A file name of its own per case: the Windows functions cache what they read.
  const std::string path = dir / ("case" + std::to_string(GetParam()) + ".ini");
  testing::WriteFile(path, file.content);

  // Both sources open the one file just written, so any difference comes from the reading and not
  // from the bytes.
  WinProfileSource windowsSource;
  ProfileReaderSource ourSource;
  auto windows = windowsSource.Open(path);
  auto ours = ourSource.Open(path);

  for (const std::string& section : SectionsToAsk(file.content)) {
    SCOPED_TRACE("section [" + Show(section) + "]");
    // The Windows answer serves as the expected value. ASSERT ends the whole case at the first
    // section that differs.
    std::vector<std::string> names = windows->ReadKeyNames(section);
    ASSERT_EQ(ours->ReadKeyNames(section), names);
    std::vector<std::string> lines = windows->ReadSectionLines(section);
    ASSERT_EQ(ours->ReadSectionLines(section), lines);

    // Every name of a small section, a sample of a big one, each also in upper
    // case and with blanks around it.
    std::set<std::string> found(names.begin(), names.end());
    // Names are also taken from each section line up to its first '=', or the whole line when it
    // has none. This catches entries such as "no equals" that the key-name list leaves out.
    for (const std::string& line : lines) found.insert(line.substr(0, line.find('=')));
    std::set<std::string> keys = {"missing"};
    // The step keeps about 40 names. With 39 or fewer, step is 1 and every name is asked. With
    // 2000, step is 51 and the names at positions 0, 51, 102 and so on are asked, 40 in all.
    // "missing" is always asked.
    size_t step = found.size() / 40 + 1, i = 0;
    for (const std::string& name : found) {
      if (i++ % step != 0) continue;
      keys.insert(name);
      keys.insert(UpperCase(name));
      keys.insert(" " + name + "\t");
    }
    for (const std::string& key : keys) {
      // Names longer than a value buffer are garbled by Wine's conversion of the
      // name passed in; the loader never asks for them (they exceed the key-name
      // buffer).
      if (key.size() > kProfileValueBufferSize) continue;
      // Defaults with blanks and quotes around them check how the default itself is trimmed (see
      // DefaultLosesTrailingSpacesAndQuotes).
      for (const char* def : {"", "dflt", "  d  ", "\"q\"  "}) {
        ASSERT_EQ(Show(ours->ReadString(section, key, def)), Show(windows->ReadString(section, key, def)))
            << "key " << Show(key) << " default " << def;
      }
    }
  }

  // Loads the script once through each source and compares what the loader builds from the two
  // readings. This includes screen settings parsed from numbers and colours such as "0xFF" and
  // "$00FF00".
  InstallScript fromWindows = LoadInstallScript(windowsSource, path);
  InstallScript fromOurs = LoadInstallScript(ourSource, path);
  const InstallSettings& w = fromWindows.Settings;
  const InstallSettings& o = fromOurs.Settings;
  EXPECT_EQ(o.InstallDisks, w.InstallDisks);
  EXPECT_EQ(o.InstallDir, w.InstallDir);
  EXPECT_EQ(o.LaunchProgram, w.LaunchProgram);
  EXPECT_EQ(o.ProgramFolder, w.ProgramFolder);
  EXPECT_EQ(o.ShowReBoot, w.ShowReBoot);
  EXPECT_EQ(o.DirectoryList, w.DirectoryList);
  EXPECT_EQ(o.FileList, w.FileList);
  EXPECT_EQ(o.ShortcutList, w.ShortcutList);
  EXPECT_EQ(o.RegIniList, w.RegIniList);
  EXPECT_EQ(o.WorkStationList, w.WorkStationList);
  EXPECT_EQ(o.AutoexecList, w.AutoexecList);
  EXPECT_EQ(fromOurs.Screen.Header.Caption, fromWindows.Screen.Header.Caption);
  EXPECT_EQ(fromOurs.Screen.Header.FontColor, fromWindows.Screen.Header.FontColor);
  EXPECT_EQ(fromOurs.Screen.DitherFrom, fromWindows.Screen.DitherFrom);
  EXPECT_EQ(fromOurs.Screen.Header2.FontSize, fromWindows.Screen.Header2.FontSize);
}

// One test per file, with indexes 0 to size-1. The name generator maps "line ends CRLF" to
// "line_ends_CRLF", because test names may hold only letters, digits and '_'.
INSTANTIATE_TEST_SUITE_P(TrickyFiles, ProfileDifferential, ::testing::Range<size_t>(0, TrickyFiles().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = TrickyFiles()[info.param].name;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Checks the Windows source alone. "File #1=1" marks the second [Files] item (counting from 0), so
// only B gets "X". "$FF" reads as 255, and an [AUTOEXEC.BAT] line keeps only its text before '='.
// "Folder=" gives an empty folder, while a missing file gives "Accessories".
TEST(WinProfileSource, ReadsTheScriptLikeOurReader) {
  testing::TempDir dir;
  const std::string path = dir / "install.cfg";
  testing::WriteFile(path,
                     "[Setup - Main]\r\nFolder=\r\nHeader Font Color=$FF\r\n"
                     "[Files]\r\nA=a~<INSTALLDIR>\r\nB=b~<INSTALLDIR>\r\nC=c~<INSTALLDIR>\r\n"
                     "[Files - OverWrite]\r\nFile #1=1\r\n[AUTOEXEC.BAT]\r\nSET TEMP=C:\\TEMP\r\n");
  WinProfileSource source;
  InstallScript script = LoadInstallScript(source, path);
  EXPECT_EQ(script.Settings.ProgramFolder, "");
  EXPECT_EQ(script.Screen.Header.FontColor, 255u);
  EXPECT_EQ(script.Settings.FileList,
            (std::vector<std::string>{"a~<INSTALLDIR>~", "b~<INSTALLDIR>~X", "c~<INSTALLDIR>~"}));
  EXPECT_EQ(script.Settings.AutoexecList, std::vector<std::string>{"SET TEMP"});
  // A missing file reads as empty.
  EXPECT_EQ(LoadInstallScript(source, dir / "none.cfg").Settings.ProgramFolder, "Accessories");
}

}  // namespace
}  // namespace zub
