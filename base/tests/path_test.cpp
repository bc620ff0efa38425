/*
 * Unit tests of the path helpers: SplitAtChar cutting tilde-separated fields off a string in
 * place, splitting a Windows path into directory, name and extension, adding or dropping a
 * trailing backslash, and WindowsNameProblem's text for names Windows cannot create. The table
 * tests loop over their cases and stream the input after each expectation, so a failure names the
 * case that broke.
 */
#include "base/path.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

// SplitAtChar returns the text before the first separator and leaves only what follows it; with no
// separator the whole text is both returned and kept, so "abc" yields "abc" and stays "abc".
TEST(SplitAtChar, CutsTheFirstFieldOrReturnsTheWholeText) {
  struct Case {
    const char* text;
    const char* field;
    const char* rest;
  } cases[] = {
      {"a~b~c", "a", "b~c"}, {"abc", "abc", "abc"}, {"~x", "", "x"},
      {"a~", "a", ""},       {"", "", ""},          {"~", "", ""},
  };
  for (const Case& c : cases) {
    // A copy, because SplitAtChar changes the string it is given.
    std::string text = c.text;
    EXPECT_EQ(SplitAtChar(text, '~'), c.field) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// Because a text without a separator is returned whole and left as it is, asking past the last
// field gives that field again: once "<INSTALLDIR>" is cut, "readme.txt" stays and every further
// call returns it.
TEST(SplitAtChar, ReadingPastTheLastFieldYieldsItAgain) {
  std::string text = "<INSTALLDIR>~readme.txt";
  EXPECT_EQ(SplitAtChar(text, '~'), "<INSTALLDIR>");
  EXPECT_EQ(SplitAtChar(text, '~'), "readme.txt");
  EXPECT_EQ(SplitAtChar(text, '~'), "readme.txt");
}

// The directory part keeps its separator, a backslash or a drive colon, and is empty when there is
// none; the name is everything after it.
TEST(PathParts, SplitAfterTheLastBackslashOrColon) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"C:\\DIR\\file.txt", "C:\\DIR\\", "file.txt"},
      {"C:file.txt", "C:", "file.txt"},
      {"file.txt", "", "file.txt"},
      {"C:\\DIR\\", "C:\\DIR\\", ""},
      {"\\a\\b", "\\a\\", "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
  }
  // Only the name is searched for a dot, so "a.b" in a directory gives no extension; the extension
  // keeps its case.
  EXPECT_EQ(ExtractFileExt("C:\\a.b\\c"), "");
  EXPECT_EQ(ExtractFileExt("C:\\a\\c.TXT"), ".TXT");
}

TEST(PathParts, TrailingBackslash) {
  EXPECT_EQ(IncludeTrailingBackslash("C:\\x"), "C:\\x\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\x\\"), "C:\\x\\");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\x\\"), "C:\\x");
  // An empty path stays empty.
  EXPECT_EQ(ExcludeTrailingBackslash(""), "");
}

// Device names match without regard to case on the part before the first dot ("con.txt.bak") and
// before trailing blanks ("nul .txt"); COM0 and "console" are not device names, bytes above 0x7F
// pass, and 255 characters is the longest length accepted.
TEST(PathParts, NamesWindowsCannotCreate) {
  struct Case {
    std::string name;
    const char* problem;
  } cases[] = {
      {"readme.txt", ""},
      {"caf\xE9 \x80.txt", ""},
      {"con.txt.bak", "the device name CON"},
      {"Com1", "the device name COM1"},
      {"nul .txt", "the device name NUL"},
      {"com0", ""},
      {"console", ""},
      {"x:y.txt", "the character : in the name"},
      {"a\\b.txt", "the character \\ in the name"},
      {"what?", "the character ? in the name"},
      {"tab\there", "a control character in the name"},
      {"trailing.", "a name that ends in a dot or a blank"},
      {"trailing ", "a name that ends in a dot or a blank"},
      {"", "an empty name"},
      {std::string(255, 'a'), ""},
      {std::string(256, 'a'), "longer than 255 characters"},
  };
  // An empty expected text means the name is accepted.
  for (const Case& c : cases) EXPECT_EQ(WindowsNameProblem(c.name), c.problem) << c.name;
}

}  // namespace
}  // namespace zub
