#include "base/ansi_string.h"

#include <gtest/gtest.h>

#include "base/percent.h"

namespace zub {
namespace {

TEST(AnsiString, FoldsAsciiLettersOnly) {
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
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(PosText("SETUP.", "c:\\x\\Setup.exe"), 6u);
}

TEST(AnsiString, TrimAndReplace) {
  EXPECT_EQ(Trim("  a b \t"), "a b");
  EXPECT_EQ(TrimRight("x  "), "x");
  EXPECT_EQ(StringReplaceAll("aXbXc", "X", "--"), "a--b--c");
  EXPECT_EQ(StringReplaceAllText("copy <root>x <ROOT>y", "<ROOT>", "C:\\"), "copy C:\\x C:\\y");
}

TEST(PercentOf, DividesTheWholeFirstWhenItIsLarge) {
  EXPECT_EQ(PercentOf(50, 200), 25);
  EXPECT_EQ(PercentOf(1, 3), 33);
  EXPECT_EQ(PercentOf(100000, 100000), 100);
  EXPECT_EQ(PercentOf(150000, 300000), 50);
  EXPECT_EQ(PercentOf(2000000000, 2100000000), 95);  // no overflow
  EXPECT_EQ(PercentOf(0, 0), 0);
}

}  // namespace
}  // namespace zub
