/*
 * Checks the path rules the setup program applies to a script. These turn directory macros into
 * folders, propose a destination, and resolve launch programs, registry or INI items and registry
 * keys. Every test stands on the fixed places of CDrive, so each expected string can be traced by
 * hand from the macro and the path. Several cases record literal behaviour, such as doubled
 * backslashes and macros cut by length, that a script author would not expect.
 */
#include "script/install_rules.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

// ProgramFilesDir is a "(x86)" folder, yet "<PROGRAMFILES>" below resolves to "C:\\Program Files".
// The macro table therefore does not read this field; ProposedDestination does.
InstallPlaces CDrive() {
  InstallPlaces places;
  places.RootDir = "C:\\";
  places.WindowsDir = "C:\\WINDOWS";
  places.ProgramFilesDir = "C:\\Program Files (x86)";
  return places;
}

// "<WINDOWS_SYSTEM>" adds "System" to WindowsDir, and "<SUB1>" joins the path to its base with one
// backslash. "<SUB3>" has no base and lands in the install directory. "<ALT1>" and a plain name go
// below RootDir. An unknown base such as "<OTHER>" keeps the path as written.
TEST(ResolveDirectory, EveryRowOfTheMacroTable) {
  const std::string install = "D:\\Apps\\Demo";
  struct Case {
    const char* macro;
    const char* path;
    const char* expected;
  } cases[] = {
      {"<WINDOWS>", "ignored", "C:\\WINDOWS"},
      {"<WINDOWS_SYSTEM>", "ignored", "C:\\WINDOWS\\System"},
      {"<PROGRAMFILES>", "ignored", "C:\\Program Files"},
      {"<INSTALLDIR>", "ignored", "D:\\Apps\\Demo"},
      {"<SUB1><WINDOWS>", "Fonts", "C:\\WINDOWS\\Fonts"},
      {"<SUB1><PROGRAMFILES>", "Common", "C:\\Program Files\\Common"},
      {"<SUB1><WINDOWS_SYSTEM>", "Drv", "C:\\WINDOWS\\System\\Drv"},
      {"<SUB1><INSTALLDIR>", "Data", "D:\\Apps\\Demo\\Data"},
      {"<SUB1><OTHER>", "E:\\Kept", "E:\\Kept"},
      {"<SUB3>", "Data", "D:\\Apps\\Demo\\Data"},
      {"<ALT1>", "Games", "C:\\Games"},
      {"PLAIN", "PLAIN", "C:\\PLAIN"},
      // Compound macros take the first base name in table order, not in text order.
      {"<SUB1><INSTALLDIR><WINDOWS>", "X", "C:\\WINDOWS\\X"},
      // A path that begins with a backslash keeps it: the result has two in a row.
      {"<SUB1><INSTALLDIR>", "\\Doc", "D:\\Apps\\Demo\\\\Doc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveDirectory(c.macro, c.path, install, CDrive()), c.expected) << c.macro;
}

// Macros are upper-cased, and SUB items resolve against the "<INSTALLDIR>" item's folder even when
// that item comes later in the list. So the install directory is settled before the other items
// are resolved.
TEST(ResolveDirectories, SubItemsBeforeTheInstallDirItemSeeIt) {
  std::vector<ResolvedDirectory> table =
      ResolveDirectories({"<sub3>~Data", "<INSTALLDIR>~ignored", "<ALT1>~Games", "<WINDOWS>"}, CDrive(), "E:\\Dest");
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].Macro, "<SUB3>");
  EXPECT_EQ(table[0].Path, "E:\\Dest\\Data");
  // The "<INSTALLDIR>" item takes the destination passed in; its own path text "ignored" is
  // dropped.
  EXPECT_EQ(table[1].Path, "E:\\Dest");
  EXPECT_EQ(table[2].Path, "C:\\Games");
  EXPECT_EQ(table[3].Path, "C:\\WINDOWS");
  // Without an "<INSTALLDIR>" item there is no install directory to stand on.
  EXPECT_EQ(ResolveDirectories({"<SUB1>~Data"}, CDrive(), "E:\\Dest")[0].Path, "\\Data");
  // Only an item whose macro is exactly "<INSTALLDIR>", in any letter case, counts; a compound
  // macro that merely contains it does not.
  EXPECT_TRUE(NamesInstallDir({"<alt1>~x", "<installdir>~"}));
  EXPECT_FALSE(NamesInstallDir({"<SUB1><INSTALLDIR>~x"}));
}

// A relative Install Dir goes below RootDir, or below ProgramFilesDir when AddToProgramFiles is
// set. A drive or UNC path is kept whole even with AddToProgramFiles, and an empty Install Dir
// gives the root itself.
TEST(ProposedDestination, BelowTheRootOrProgramFilesUnlessAFullPath) {
  struct Case {
    const char* installDir;
    bool programFiles;
    const char* expected;
  } cases[] = {
      {"MyApp", false, "C:\\MyApp"},
      {"MyApp", true, "C:\\Program Files (x86)\\MyApp"},
      {"", false, "C:\\"},
      {"D:\\Apps\\MyApp", false, "D:\\Apps\\MyApp"},
      {"C:\\XsltDocs", true, "C:\\XsltDocs"},
      {"\\\\server\\share\\App", false, "\\\\server\\share\\App"},
      // Only the drive form counts as full; a leading backslash stays below the root.
      {"\\MyApp", false, "C:\\\\MyApp"},
  };
  for (const Case& c : cases) {
    InstallSettings s;
    s.InstallDir = c.installDir;
    s.AddToProgramFiles = c.programFiles;
    EXPECT_EQ(ProposedDestination(s, CDrive()), c.expected) << c.installDir;
  }
}

// The launch text's macro is replaced by its folder joined with one backslash, so a text already
// starting "\\" after the macro doubles it. Text with no macro comes back unchanged. In the last
// case "<INSTALLDIR>" is found, and its 12 characters are cut from the front of
// "<SUB1><INSTALLDIR>x.exe". That leaves "LLDIR>x.exe".
TEST(ResolveLaunchProgram, MacroReplacedByItsDirectory) {
  const std::vector<ResolvedDirectory> table = {
      {"<INSTALLDIR>", "C:\\Apps\\Demo"}, {"<SUB1><INSTALLDIR>", "C:\\Apps\\Demo\\bin"}, {"<ALT1>", "C:\\Games"}};
  struct Case {
    const char* launch;
    const char* expected;
  } cases[] = {
      {"<INSTALLDIR>bin\\app.exe", "C:\\Apps\\Demo\\bin\\app.exe"},
      {"<installdir>app.exe", "C:\\Apps\\Demo\\app.exe"},
      {"<ALT1>game.exe", "C:\\Games\\game.exe"},
      {"<INSTALLDIR>\\app.exe", "C:\\Apps\\Demo\\\\app.exe"},
      {"app.exe", "app.exe"},
      {"", ""},
      // The macro is looked for anywhere but cut from the front: a compound
      // macro meets "<INSTALLDIR>" first and loses as many characters.
      {"<SUB1><INSTALLDIR>x.exe", "C:\\Apps\\Demo\\LLDIR>x.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveLaunchProgram(c.launch, table), c.expected) << c.launch;
}

// The field's text up to its first ">" is taken as the macro and compared with the entry's macro
// in any letter case. On a match it is replaced by the folder and a backslash; otherwise the field
// comes back unchanged.
TEST(ResolveDirMacro, OnlyTheLeadingMacroOfAField) {
  struct Case {
    const char* field;
    const char* macro;
    const char* expected;
  } cases[] = {
      {"<INSTALLDIR>data", "<INSTALLDIR>", "C:\\Apps\\Demo\\data"},
      {"<installdir>data", "<INSTALLDIR>", "C:\\Apps\\Demo\\data"},
      {"<INSTALLDIR>", "<INSTALLDIR>", "C:\\Apps\\Demo\\"},
      {"<SUB1>data", "<INSTALLDIR>", "<SUB1>data"},
      {"<SUB2><WINDOWS>x", "<SUB2><WINDOWS>", "<SUB2><WINDOWS>x"},  // only the first ">" counts
      {"plain", "<INSTALLDIR>", "plain"},
      {"plain", "", "C:\\Apps\\Demo\\plain"},  // no ">": the empty macro
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveDirMacro(c.field, {c.macro, "C:\\Apps\\Demo"}), c.expected) << c.field << " " << c.macro;
}

// Only the target (first field) and the value (fourth field) have a leading macro resolved;
// section and key stay literal even when they look like macros. Tildes past the value survive the
// parse and format round trip.
TEST(ResolveRegIniItem, TargetAndValueResolvedSectionAndKeyLiteral) {
  const std::vector<ResolvedDirectory> table = {{"<WINDOWS>", "C:\\WINDOWS"}, {"<INSTALLDIR>", "C:\\Apps\\Demo"}};
  RegIniItem r = ResolveRegIniItem(ParseRegIniItem("<INSTALLDIR>demo.ini~<INSTALLDIR>~<WINDOWS>~<INSTALLDIR>data"), table);
  EXPECT_EQ(FormatRegIniItem(r), "C:\\Apps\\Demo\\demo.ini~<INSTALLDIR>~<WINDOWS>~C:\\Apps\\Demo\\data");
  RegIniItem kept = ResolveRegIniItem(ParseRegIniItem("Software\\Demo~S~K~v~with~tildes"), table);
  EXPECT_EQ(FormatRegIniItem(kept), "Software\\Demo~S~K~v~with~tildes");
}

// A leading "HKEY_CURRENT_USER\\" or "HKCU\\", in any letter case, is dropped only when a key name
// follows it. Other roots and look-alike prefixes such as "HKCUX" stay part of the key.
TEST(RegistryKeyOfTarget, TheRootSpelledOutIsDropped) {
  struct Case {
    const char* target;
    const char* key;
  } cases[] = {
      {"Software\\X", "Software\\X"},
      {"HKEY_CURRENT_USER\\Software\\X", "Software\\X"},
      {"hkcu\\Software\\X", "Software\\X"},
      {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER"},  // no key below the root: as written
      {"HKCU\\", "HKCU\\"},
      // Every item is written below HKEY_CURRENT_USER; other roots stay part of the name.
      {"HKLM\\Software\\X", "HKLM\\Software\\X"},
      {"HKEY_LOCAL_MACHINE\\Software\\X", "HKEY_LOCAL_MACHINE\\Software\\X"},
      {"HKCUX\\Software", "HKCUX\\Software"},
  };
  for (const Case& c : cases) EXPECT_EQ(RegistryKeyOfTarget(c.target), c.key) << c.target;
  // A bare INI file name is placed in the given folder; a full path is kept as written.
  EXPECT_EQ(IniFileOfTarget("demo.ini", "C:\\WINDOWS"), "C:\\WINDOWS\\demo.ini");
  EXPECT_EQ(IniFileOfTarget("C:\\Apps\\demo.ini", "C:\\WINDOWS"), "C:\\Apps\\demo.ini");
}

}  // namespace
}  // namespace zub
