/*
 * Tests case folding and comparison limited to ASCII letters, positions counted from 1, trimming
 * and replacement, conversion between UTF-8 and Windows-1252 with a replacement character, and
 * PercentOf's truncation and overflow guard.
 */
#include "base/ansi_string.h"

#include <gtest/gtest.h>

#include "base/percent.h"

namespace zub {
namespace {

TEST(AnsiString, FoldsAsciiLettersOnly) {
  // Bytes above 0x7F and punctuation keep their values; only a to z and A to Z change case.
  EXPECT_EQ(UpperCase("abz\xe4\xfc{}"), "ABZ\xe4\xfc{}");
  EXPECT_EQ(LowerCase("ABZ\xc4[]"), "abz\xc4[]");
  EXPECT_TRUE(SameText("Disk.001", "DISK.001"));
  EXPECT_FALSE(SameText("\xe4", "\xc4"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("b", "A"), 0);
}

TEST(AnsiString, PositionsCountFromOne) {
  EXPECT_EQ(Pos("b", "abc"), 2u);
  // Positions start at 1, which leaves 0 free to mean not found.
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(PosText("SETUP.", "c:\\x\\Setup.exe"), 6u);
}

TEST(AnsiString, TrimAndReplace) {
  EXPECT_EQ(Trim("  a b \t"), "a b");
  EXPECT_EQ(TrimRight("x  "), "x");
  EXPECT_EQ(StringReplaceAll("aXbXc", "X", "--"), "a--b--c");
  EXPECT_EQ(StringReplaceAllText("copy <root>x <ROOT>y", "<ROOT>", "C:\\"), "copy C:\\x C:\\y");
}

TEST(AnsiCodePage, Utf8ToWindows1252AndBack) {
  struct Case {
    const char* what;
    std::string utf8;
    bool exact;
    std::string ansi;
  } cases[] = {
      {"ASCII", "readme.txt", true, "readme.txt"},
      {"Latin-1 letters and the euro sign", "caf\xC3\xA9\xE2\x82\xAC.txt", true, "caf\xE9\x80.txt"},
      {"a letter the code page lacks", "\xC4\x81.txt", false, "?.txt"},
      {"beyond the 16-bit range", "\xF0\x9F\x98\x80", false, "??"},
      {"not UTF-8", "caf\xE9.txt", false, "caf?.txt"},
      {"overlong form", "\xC0\xAF", false, "??"},
      {"half of a UTF-16 pair", "\xED\xA0\x80", false, "?"},
  };
  // Each row states whether the conversion is exact and which bytes come out, so it fixes how many
  // replacement characters each kind of bad input costs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string ansi;
    EXPECT_EQ(Utf8ToCp1252(c.utf8, ansi, '?'), c.exact);
    EXPECT_EQ(ansi, c.ansi);
  }
  // Every byte comes back through UTF-8, the undefined ones included.
  std::string all;
  // Byte 0 is left out; bytes 1 to 255 must convert exactly and come back unchanged.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  EXPECT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back, '?'));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Cp1252ToUtf8("\x80\x81"), "\xE2\x82\xAC\xC2\x81");
}

TEST(PercentOf, DividesTheWholeFirstWhenItIsLarge) {
  EXPECT_EQ(PercentOf(50, 200), 25);
  // 1 * 100 / 3 is 33.33, truncated to 33.
  EXPECT_EQ(PercentOf(1, 3), 33);
  EXPECT_EQ(PercentOf(100000, 100000), 100);
  // The whole is above 100000, so it is divided first: 150000 / (300000 / 100) = 150000 / 3000 =
  // 50.
  EXPECT_EQ(PercentOf(150000, 300000), 50);
  // part * 100 would exceed int32; 2000000000 / 21000000 is 95.2, truncated to 95.
  EXPECT_EQ(PercentOf(2000000000, 2100000000), 95);  // no overflow
  EXPECT_EQ(PercentOf(0, 0), 0);
}

}  // namespace
}  // namespace zub
