/*
 * Checks how '~'-separated script items are split. ItemFields cuts a line into a fixed number of
 * fields: the last field takes the rest, and missing fields repeat the last one present. The item
 * parsers build on this. ItemMacro and TextAfterMacro split a leading macro from the text after
 * it.
 */
#include "script/script_items.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

using Fields = std::vector<std::string>;

TEST(ItemFields, LastFieldTakesTheRestAndMissingFieldsRepeat) {
  EXPECT_EQ(ItemFields("a~b~c~d", 3), (Fields{"a", "b", "c~d"}));
  // "a~b" has only two fields, so fields three and four repeat "b".
  EXPECT_EQ(ItemFields("a~b", 4), (Fields{"a", "b", "b", "b"}));
  EXPECT_EQ(ItemFields("a~~", 3), (Fields{"a", "", ""}));
  EXPECT_EQ(ItemFields("", 2), (Fields{"", ""}));
  EXPECT_EQ(ItemFields("only", 1), (Fields{"only"}));
}

TEST(ParseShortcutItem, FiveFieldsGiveTheFifthAsFolder) {
  // With five fields, the folder repeats the icon field by the same rule.
  ShortcutItem s = ParseShortcutItem("Editor~<INSTALLDIR>ed.exe~X~~<INSTALLDIR>ed.ico");
  EXPECT_EQ(s.Name, "Editor");
  EXPECT_EQ(s.Program, "<INSTALLDIR>ed.exe");
  EXPECT_TRUE(s.Desktop);
  EXPECT_FALSE(s.StartMenu);
  EXPECT_EQ(s.Icon, "<INSTALLDIR>ed.ico");
  EXPECT_EQ(s.Folder, "<INSTALLDIR>ed.ico");

  ShortcutItem full = ParseShortcutItem("Editor~<SUB1>bin\\ed.exe~x~X~<SUB1>ed.ico~Tools~More");
  EXPECT_FALSE(full.Desktop);  // only the upper-case letter counts
  EXPECT_TRUE(full.StartMenu);
  EXPECT_EQ(full.Folder, "Tools~More");
}

// The macro runs to the first '>', whether or not the text starts with '<', so "a>b" gives "a>".
// Text with no '>' has an empty macro.
TEST(ItemMacro, EndsAtTheFirstClosingBracket) {
  struct Case {
    const char* text;
    const char* macro;
    const char* rest;
  } cases[] = {
      {"<INSTALLDIR>prog.exe", "<INSTALLDIR>", "prog.exe"},
      {"<SUB1><WINDOWS>tool.exe", "<SUB1>", "<WINDOWS>tool.exe"},
      {"prog.exe", "", "prog.exe"},
      {"", "", ""},
      {"<INSTALLDIR>", "<INSTALLDIR>", ""},
      {"a>b", "a>", "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemMacro(c.text), c.macro) << c.text;
    EXPECT_EQ(TextAfterMacro(c.text), c.rest) << c.text;
  }
}

TEST(ParseFileItem, TakesTheFileNamePartAndTheOverwriteFlag) {
  FileItem f = ParseFileItem("C:\\build\\out\\demo.exe~<SUB1><INSTALLDIR>~X");
  EXPECT_EQ(ItemFileName(f.Source), "demo.exe");
  EXPECT_EQ(f.Macro, "<SUB1><INSTALLDIR>");
  EXPECT_TRUE(f.AskOverwrite);
  // ItemFileName takes the part after a path, as after "C:\build\out\" or "A:", and the whole text
  // when there is no path.
  EXPECT_EQ(ItemFileName("A:readme.txt"), "readme.txt");
  EXPECT_EQ(ItemFileName("plain.txt"), "plain.txt");
  // A workstation item has no third field: the macro repeats and is not "X".
  FileItem w = ParseFileItem("net.exe~<INSTALLDIR>");
  EXPECT_EQ(w.Macro, "<INSTALLDIR>");
  EXPECT_FALSE(w.AskOverwrite);
  EXPECT_FALSE(ParseFileItem("a~<M>~").AskOverwrite);
}

TEST(ParseRegIniItem, ValueTakesTheRest) {
  RegIniItem r = ParseRegIniItem("Software\\Zub~Settings~Path~<INSTALLDIR>data~x");
  EXPECT_EQ(r.Target, "Software\\Zub");
  EXPECT_EQ(r.Section, "Settings");
  EXPECT_EQ(r.Key, "Path");
  EXPECT_EQ(r.Value, "<INSTALLDIR>data~x");
  EXPECT_FALSE(IsIniTarget(r.Target));
  EXPECT_TRUE(IsIniTarget("<WINDOWS>My.Ini"));
  EXPECT_TRUE(IsIniTarget("win.ini"));
  EXPECT_FALSE(IsIniTarget("inifile"));
}

TEST(ParseDirectoryItem, SplitsMacroAndPath) {
  DirectoryItem d = ParseDirectoryItem("<SUB1><INSTALLDIR>~Data\\Sub");
  EXPECT_EQ(d.Macro, "<SUB1><INSTALLDIR>");
  EXPECT_EQ(d.Path, "Data\\Sub");
  // Without a '~', the path repeats the whole text.
  EXPECT_EQ(ParseDirectoryItem("<WINDOWS>").Path, "<WINDOWS>");
}

}  // namespace
}  // namespace zub
