/*
 * Checks ProfileReader, which answers profile queries from text held in memory, against the
 * answers the Windows profile functions give. ReadString finds a section and key while ignoring
 * ASCII case and surrounding blanks, strips one pair of quotes and cuts the value to the buffer.
 * ReadKeyNames and ReadSectionLines list the first matching section in file order. LimitKeyNames
 * keeps the names that fit a key-name buffer. ProfileReaderSource opens files, reading a missing
 * one as empty, and ReadWholeFile refuses files over kMaxProfileBytes.
 */
#include "script/profile_reader.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace zub {
namespace {

using Names = std::vector<std::string>;

// Builds a fresh reader for each lookup. The "<default>" default lets a case tell an absent key
// from a present but empty value.
std::string Read(const std::string& content, const std::string& section, const std::string& key,
                 const std::string& def = "<default>") {
  ProfileReader reader(content);
  return reader.ReadString(section, key, def);
}

// Some traces: "\"\"x\"\"" loses only its outer pair and gives "\"x\"". A line "k" with no '='
// still counts as the first k, so the later k=2 is never reached. "[a]b]" names the section "a]b",
// and a zero byte cuts "ab\0c" to the name "ab". In the UTF-8 and UTF-16 files, characters outside
// the code page come out as '?'.
TEST(ProfileReader, ReadsValuesAsTheWindowsFunctionsDo) {
  struct Case {
    const char* what;
    std::string content;
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"plain", "[S]\nk=v\n", "S", "k", "v"},
      {"section and key ignore case", "[Setup - Main]\nFolder=Games\n", "SETUP - MAIN", "folder", "Games"},
      {"blanks around names and values", "  [ S ]  \n \t key one \t= \t value one \t\n", "S", "key one", "value one"},
      {"blanks around the name asked for", "[S]\nkey=v\n", " S ", " key\t", "v"},
      {"blanks inside a name count", "[S]\nkey  one=v\n", "S", "key one", "<default>"},
      {"double quotes go", "[S]\nk=\"quoted value\"\n", "S", "k", "quoted value"},
      {"single quotes go", "[S]\nk='quoted'\n", "S", "k", "quoted"},
      {"blanks inside quotes stay", "[S]\nk=\" in \"\n", "S", "k", " in "},
      {"unbalanced quote stays", "[S]\nk=\"open\n", "S", "k", "\"open"},
      {"mixed quotes stay", "[S]\nk=\"mixed'\n", "S", "k", "\"mixed'"},
      {"a lone quote stays", "[S]\nk=\"\n", "S", "k", "\""},
      {"empty quotes give empty", "[S]\nk=\"\"\n", "S", "k", ""},
      {"only one pair goes", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
      {"present but empty is not the default", "[S]\nk=\n", "S", "k", ""},
      {"a line without = gives the default", "[S]\nk\n", "S", "k", "<default>"},
      {"value splits at the first =", "[S]\nk = a=b\n", "S", "k", "a=b"},
      {"empty key name", "[S]\n=lonely\n", "S", "", "lonely"},
      {"comment lines are skipped", "[S]\n;k=hidden\nk=v\n", "S", "k", "v"},
      {"indented comment", "[S]\n  ; k=1\n", "S", "; k", "<default>"},
      {"first of duplicate keys answers", "[S]\nk=1\nk=2\n", "S", "k", "1"},
      {"first entry wins even without =", "[S]\nk\nk=2\n", "S", "k", "<default>"},
      {"first of duplicate sections answers", "[S]\na=1\n[s]\nb=2\n", "S", "b", "<default>"},
      {"name runs to the last ]", "[a]b]\nk=v\n", "a]b", "k", "v"},
      {"text after ] is ignored", "[S] trailing\nk=v\n", "S", "k", "v"},
      {"[ without ] is an entry", "[S]\n[open\nk=v\n", "S", "k", "v"},
      {"[ without ] does not start a section", "[S]\n[open\nk=v\n", "open", "k", "<default>"},
      {"keys before any section", "k=top\n[S]\n", "", "k", "top"},
      {"[] starts an unnamed section", "[S]\n[]\nk=v\n", "S", "k", "<default>"},
      {"CR line ends", "[S]\rk=v\rj=w\r", "S", "j", "w"},
      {"CR LF line ends", "[S]\r\nk=v\r\n", "S", "k", "v"},
      {"blank lines and odd runs", "\n\r\r\n[S]\n\n\r\nk=v\n\r", "S", "k", "v"},
      {"no final line end", "[S]\nk=v", "S", "k", "v"},
      {"VT FF and ^Z are blanks", "\x1a[S]\n\vk\f=\x1av\x1a\n", "S", "k", "v"},
      {"other control bytes are kept", "[S]\nk=\x01v\x7f\n", "S", "k", "\x01v\x7f"},
      {"zero byte ends a value", std::string("[S]\nk=ab\0cd\n", 12), "S", "k", "ab"},
      {"zero byte ends a name", std::string("[S]\nab\0c=1\n", 11), "S", "ab", "1"},
      {"case folds ASCII only", "[S]\nk\xc9=1\n", "S", "k\xe9", "<default>"},
      {"UTF-8 file is read as ANSI", "\xEF\xBB\xBF[S]\nk=\xC3\xA9\xE2\x82\xAC\n", "S", "k", "\xE9\x80"},
      {"UTF-8 outside the code page", "\xEF\xBB\xBF[S]\nk=\xE4\xB8\x80\xF0\x9F\x98\x80\xFF\xC3\n", "S", "k",
       "?????"},
      {"UTF-16 little-endian", std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE9\0\xAC\x20", 18), "S", "k", "\xE9\x80"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0v", 16), "S", "k", "v"},
      {"missing section", "[S]\nk=v\n", "T", "k", "<default>"},
  };
  // Uses EXPECT rather than ASSERT, so every case runs and each failure names its case.
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.content, c.section, c.key), c.expected) << c.what;
  }
}

// Only trailing blanks go from the default. After that, a pair of quotes goes only when they are
// the first and last characters: "\"def\"  " gives "def", while "  \"def\"" stays as it is.
TEST(ProfileReader, DefaultLosesTrailingSpacesAndQuotes) {
  EXPECT_EQ(Read("", "S", "k", "  def  "), "  def");
  EXPECT_EQ(Read("", "S", "k", "\"def\"  "), "def");
  EXPECT_EQ(Read("", "S", "k", "  \"def\""), "  \"def\"");
  EXPECT_EQ(Read("", "S", "k", ""), "");
}

// At most 1023 characters come back. An opening quote with no partner stays and counts toward the
// limit: a quote followed by 2000 y gives the quote and 1022 y.
TEST(ProfileReader, CutsValuesToTheBuffer) {
  struct Case {
    std::string value;
    std::string expected;
  } cases[] = {
      {std::string(2000, 'x'), std::string(1023, 'x')},
      {std::string(1023, 'x'), std::string(1023, 'x')},
      {std::string(1024, 'x'), std::string(1023, 'x')},
      // Quoted: the closing quote is dropped only when the rest fits the buffer,
      // and then the last character copied goes in its place.
      {"\"" + std::string(1021, 'y') + "\"", std::string(1021, 'y')},
      {"\"" + std::string(1022, 'y') + "\"", std::string(1022, 'y')},
      {"\"" + std::string(1023, 'y') + "\"", std::string(1022, 'y')},
      {"\"" + std::string(1024, 'y') + "\"", std::string(1023, 'y')},
      {"\"" + std::string(2000, 'y') + "\"", std::string(1023, 'y')},
      {"\"" + std::string(2000, 'y'), "\"" + std::string(1022, 'y')},
  };
  for (const Case& c : cases) {
    std::string got = Read("[S]\nk=" + c.value + "\n", "S", "k");
    // The length is checked on its own so that a failure shows the two sizes in short.
    EXPECT_EQ(got.size(), c.expected.size()) << c.value.size();
    EXPECT_EQ(got, c.expected) << c.value.size();
  }
}

// Only the first [S] is listed; the later [s] is not merged, so "later" is absent. Names keep file
// order and duplicates, lose surrounding blanks ("  Mid Key  " gives "Mid Key"), and skip comments
// and lines without '='. Section lines keep those lines but write key=value with the blanks around
// '=' dropped.
TEST(ProfileReader, ListsKeyNamesInFileOrder) {
  ProfileReader reader(
      "[S]\nzeta=1\n;comment=2\nalpha=3\nno equals\nzeta=4\n=5\n  Mid Key  = 6\n[T]\nother=1\n"
      "[s]\nlater=1\n");
  EXPECT_EQ(reader.ReadKeyNames("s"), (Names{"zeta", "alpha", "zeta", "", "Mid Key"}));
  EXPECT_EQ(reader.ReadSectionLines("S"),
            (Names{"zeta=1", "alpha=3", "no equals", "zeta=4", "=5", "Mid Key=6"}));
  EXPECT_TRUE(reader.ReadKeyNames("missing").empty());
  EXPECT_TRUE(reader.ReadSectionLines("missing").empty());
}

TEST(ProfileReader, NamelessEntriesFollowTheWindowsFunctions) {
  ProfileReader reader("[S]\nk=1\n=a\n=b\n;c\n=d\n\n=e\nl=2\n[T]\n=x\nk=1\n");
  // Of consecutive nameless entries only the first stays; a comment breaks the run.
  EXPECT_EQ(reader.ReadSectionLines("S"), (Names{"k=1", "=a", "=d", "l=2"}));
  EXPECT_EQ(reader.ReadKeyNames("S"), (Names{"k", "", "", "l"}));
  // The empty name finds the first nameless entry, "=a".
  EXPECT_EQ(reader.ReadString("S", "", "d"), "a");
  // A first name that is empty empties the whole list of names.
  EXPECT_TRUE(reader.ReadKeyNames("T").empty());
  // [T] begins with "=x", so no names come back even though "k" follows, yet both lines do.
  EXPECT_EQ(reader.ReadSectionLines("T"), (Names{"=x", "k=1"}));
}

// Listing matches the section name without regard to case but does not trim it, unlike ReadString.
TEST(ProfileReader, ListingTakesTheSectionNameAsItStands) {
  ProfileReader reader("[S]\nk=1\n");
  EXPECT_EQ(reader.ReadKeyNames("s"), (Names{"k"}));
  EXPECT_TRUE(reader.ReadKeyNames(" S ").empty());
  EXPECT_TRUE(reader.ReadSectionLines("S ").empty());
  EXPECT_EQ(reader.ReadString(" S ", "k", "d"), "1");
}

// Section lines are not cut to the value buffer: the 3000-byte value comes back whole, and the
// quotes stay.
TEST(ProfileReader, SectionLinesKeepQuotesAndLongValues) {
  std::string longValue(3000, 'v');
  ProfileReader reader("[A]\nk = \"q\" \ncopy <ROOT>x.cfg <INSTALLDIR>\nlong=" + longValue + "\n");
  EXPECT_EQ(reader.ReadSectionLines("a"),
            (Names{"k=\"q\"", "copy <ROOT>x.cfg <INSTALLDIR>", "long=" + longValue}));
}

TEST(LimitKeyNames, KeepsTheNamesThatFitWhole) {
  // Each name takes its length + 1; two bytes stay for the closing zeros.
  Names names{"k0", "abc", "x", "defgh"};  // 3 + 4 + 2 + 6 = 15 bytes
  // With limit 16, "defgh" would bring the total to 15 + 2 = 17, so it goes. "k0", "abc" and "x"
  // need 9 + 2 = 11, which is why a limit of 11 keeps all three, while 10 keeps "k0" and "abc" (7
  // + 2 = 9). With 4, "k0" alone needs 5.
  EXPECT_EQ(LimitKeyNames(names, 17), names);
  EXPECT_EQ(LimitKeyNames(names, 16), (Names{"k0", "abc", "x"}));
  EXPECT_EQ(LimitKeyNames(names, 11), (Names{"k0", "abc", "x"}));
  EXPECT_EQ(LimitKeyNames(names, 10), (Names{"k0", "abc"}));
  EXPECT_TRUE(LimitKeyNames(names, 4).empty());
  EXPECT_TRUE(LimitKeyNames(names, 0).empty());
  // A name that does not fit ends the list even when later ones would.
  EXPECT_EQ(LimitKeyNames({"a", std::string(100, 'b'), "c"}, 20), (Names{"a"}));
}

// Opening a missing path does not fail. The reader it returns answers every query with its default
// or an empty list.
TEST(ProfileReaderSource, ReadsAFileAndTakesAMissingOneAsEmpty) {
  testing::TempDir dir;
  testing::WriteFile(dir / "install.cfg", "[Setup - Main]\r\nFolder=Tools\r\n");
  ProfileReaderSource source;
  EXPECT_EQ(source.Open(dir / "install.cfg")->ReadString("Setup - Main", "Folder", "x"), "Tools");
  auto missing = source.Open(dir / "nothing.cfg");
  EXPECT_EQ(missing->ReadString("Setup - Main", "Folder", "x"), "x");
  EXPECT_TRUE(missing->ReadKeyNames("Setup - Main").empty());
  // A directory in place of the file reads as empty too.
  EXPECT_EQ(source.Open(dir.Path())->ReadString("S", "k", "d"), "d");
}

// Profile files are read whole, up to an exact limit: whatever reads one
// refuses a larger file instead of taking what memory it gets. Our own
// records are read without the limit.
TEST(ReadWholeFile, ReadsUpToTheLimitAndRefusesMore) {
  // "[Setup - Main]\r\n" is 16 bytes, so over.cfg holds kMaxProfileBytes + 16. It is refused both
  // directly and through Open, while a file of exactly kMaxProfileBytes is read. A limit of
  // UINT64_MAX reads it whole.
  testing::TempDir dir;
  testing::WriteFile(dir / "full.cfg", std::string(kMaxProfileBytes, ';'));
  testing::WriteFile(dir / "over.cfg", "[Setup - Main]\r\n" + std::string(kMaxProfileBytes, ';'));
  EXPECT_EQ(ReadWholeFile(dir / "full.cfg").size(), kMaxProfileBytes);
  EXPECT_THROW(ReadWholeFile(dir / "over.cfg"), EFileTooLarge);
  EXPECT_THROW(ProfileReaderSource().Open(dir / "over.cfg"), EFileTooLarge);
  EXPECT_EQ(ReadWholeFile(dir / "over.cfg", UINT64_MAX).size(), kMaxProfileBytes + 16);

  // ReadFileBytes returns false for a missing file or a directory and leaves its output empty, so
  // "left over" does not survive a failed read.
  std::string text = "left over";
  EXPECT_FALSE(ReadFileBytes(dir / "missing.cfg", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(ReadFileBytes(dir.Path(), text));
  EXPECT_TRUE(ReadFileBytes(dir / "full.cfg", text));
  EXPECT_EQ(text.size(), kMaxProfileBytes);
}

}  // namespace
}  // namespace zub
