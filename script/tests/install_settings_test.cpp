/*
 * Tests how ReadInstallScript and LoadInstallScript turn a script's text into InstallSettings, the
 * main screen's look and the preset finishing choice. Most tests parse text in memory through
 * ProfileReader; the file tests go through ProfileReaderSource and a temporary folder. The
 * AskedKeys double records each lookup, tying the key and section tables used by `zub script` to
 * what the load really reads. The rest pin down value parsing: integers and colours, booleans,
 * defaults on bad values, list order and repeats, length and buffer limits, and the [Files -
 * OverWrite] flags.
 */
#include "script/install_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "script/profile_reader.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

using Items = std::vector<std::string>;

// Parses text directly, without going through a file.
InstallScript Load(const std::string& content) {
  ProfileReader reader(content);
  return ReadInstallScript(reader);
}

// A missing script is not an error: every setting takes its default, every list is empty, and the
// screen keeps the built-in header texts and fonts.
TEST(LoadInstallScript, MissingFileGivesEveryDefault) {
  testing::TempDir dir;
  ProfileReaderSource source;
  InstallScript script = LoadInstallScript(source, dir / "install.cfg");
  const InstallSettings& s = script.Settings;
  EXPECT_EQ(s.InstallDisks, 0);
  EXPECT_EQ(s.InstallDir, "");
  EXPECT_EQ(s.LaunchProgram, "");
  EXPECT_EQ(s.ProgramFolder, "Accessories");
  EXPECT_FALSE(s.AddToProgramFiles);
  EXPECT_TRUE(s.ShowWarningScreen);
  EXPECT_TRUE(s.ShowReBoot);
  EXPECT_FALSE(s.WorkStationPrompt);
  EXPECT_EQ(s.BitmapFile, "");
  EXPECT_FALSE(s.AlignCenter);
  EXPECT_TRUE(s.AlignLeft);
  EXPECT_FALSE(s.AlignRight);
  EXPECT_EQ(s.Version, "");
  EXPECT_EQ(s.Publisher, "");
  for (const Items* list : {&s.DirectoryList, &s.FileList, &s.ShortcutList, &s.RegIniList,
                            &s.WorkStationList, &s.AutoexecList}) {
    EXPECT_TRUE(list->empty());
  }
  const MainScreenLook& look = script.Screen;
  EXPECT_EQ(look.DitherFrom, 16711680u);
  EXPECT_EQ(look.DitherTo, 0u);
  EXPECT_EQ(look.Header.Caption, kBuiltInHeader);
  EXPECT_EQ(look.Header.FontName, "Impact");
  EXPECT_EQ(look.Header.FontSize, 26);
  EXPECT_EQ(look.Header.FontColor, 0u);
  EXPECT_EQ(look.Header.ShadowColor, 16777215u);
  EXPECT_EQ(look.Header2.Caption, kBuiltInHeader2);
  EXPECT_EQ(look.Header2.FontName, "Times New Roman");
  EXPECT_EQ(look.Header2.FontSize, 10);
  EXPECT_EQ(look.Header2.FontColor, 0u);
  EXPECT_EQ(look.Header2.ShadowColor, 16777215u);
  // No launch program: return option disabled-launch, restart preselected.
  EXPECT_FALSE(script.Finish.LaunchEnabled);
  EXPECT_TRUE(script.Finish.RebootSelected);
  EXPECT_FALSE(script.SkipWarningPage);
}

// Colours accept "$" and "0x" hex as well as decimal. Show Warning Screen=0 is what sets
// SkipWarningPage, and a Launch value makes launching the preselected finish.
TEST(LoadInstallScript, ReadsEverySettingOfTheMainSection) {
  InstallScript script = Load(
      "[Setup - Main]\n"
      "Install Disks=3\nInstall Dir=MyApp\nLaunch=<INSTALLDIR>prog.exe\nFolder=My Folder\n"
      "Add to Program Files=1\nShow Warning Screen=0\nShow Re-Boot=0\nWork Station Prompt=1\n"
      "Bitmap File=logo.gif\nAlign Center=1\nAlign Left=0\nAlign Right=1\n"
      "Version=2.1 beta\nPublisher=Zubcraft Ltd.\n"
      "Dither From=255\nDither To=$00FF00\n"
      "Header=My Product\nHeader Font Name=Arial\nHeader Font Size=40\n"
      "Header Font Color=$0000FF\nHeader Font Shadow=0\n"
      "Header2=Second line\nHeader2 Font Name=Courier New\nHeader2 Font Size=12\n"
      "Header2 Font Color=0x00FFFF\nHeader2 Font Shadow=128\n");
  const InstallSettings& s = script.Settings;
  EXPECT_EQ(s.InstallDisks, 3);
  EXPECT_EQ(s.InstallDir, "MyApp");
  EXPECT_EQ(s.LaunchProgram, "<INSTALLDIR>prog.exe");
  EXPECT_EQ(s.ProgramFolder, "My Folder");
  EXPECT_TRUE(s.AddToProgramFiles);
  EXPECT_FALSE(s.ShowWarningScreen);
  EXPECT_FALSE(s.ShowReBoot);
  EXPECT_TRUE(s.WorkStationPrompt);
  EXPECT_EQ(s.BitmapFile, "logo.gif");
  EXPECT_TRUE(s.AlignCenter);
  EXPECT_FALSE(s.AlignLeft);
  EXPECT_TRUE(s.AlignRight);
  EXPECT_EQ(s.Version, "2.1 beta");
  EXPECT_EQ(s.Publisher, "Zubcraft Ltd.");
  EXPECT_EQ(script.Screen.DitherFrom, 255u);
  EXPECT_EQ(script.Screen.DitherTo, 0x00FF00u);
  EXPECT_EQ(script.Screen.Header.Caption, "My Product");
  EXPECT_EQ(script.Screen.Header.FontName, "Arial");
  EXPECT_EQ(script.Screen.Header.FontSize, 40);
  EXPECT_EQ(script.Screen.Header.FontColor, 0xFFu);
  EXPECT_EQ(script.Screen.Header.ShadowColor, 0u);
  EXPECT_EQ(script.Screen.Header2.Caption, "Second line");
  EXPECT_EQ(script.Screen.Header2.FontName, "Courier New");
  EXPECT_EQ(script.Screen.Header2.FontSize, 12);
  EXPECT_EQ(script.Screen.Header2.FontColor, 0xFFFFu);
  EXPECT_EQ(script.Screen.Header2.ShadowColor, 128u);
  EXPECT_TRUE(script.SkipWarningPage);
  EXPECT_TRUE(script.Finish.LaunchSelected);
}

// Records which sections and keys the load asks for.
class AskedKeys : public ProfileFile {
 public:
  // Returning the default lets the load carry on through every key as if the script were empty.
  // Keys asked of the main section are recorded in call order, repeats included.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    if (section == kMainSection) MainKeys.push_back(key);
    Sections.insert(section);
    return def;
  }
  // No key names means no items are fetched, which is why [Files - OverWrite] never gets asked
  // for.
  std::vector<std::string> ReadKeyNames(const std::string& section) override {
    Sections.insert(section);
    return {};
  }
  std::vector<std::string> ReadSectionLines(const std::string& section) override {
    Sections.insert(section);
    return {};
  }
  std::vector<std::string> MainKeys;
  std::set<std::string> Sections;
};

// The tables that `zub script` checks a script against are the keys and
// sections the load really reads.
TEST(LoadInstallScript, ReadsExactlyTheKeysAndSectionsOfItsTables) {
  AskedKeys asked;
  ReadInstallScript(asked);
  std::vector<std::string> keys;
  for (const ScriptKey& k : MainSectionKeys()) keys.push_back(k.Name);
  // The main section must be asked for exactly the keys of MainSectionKeys, in the table's order,
  // none added or skipped.
  EXPECT_EQ(asked.MainKeys, keys);
  // [Files - OverWrite] is asked only for the entries [Files] has.
  std::set<std::string> sections(ScriptSections().begin(), ScriptSections().end());
  sections.erase(kFilesOverWriteSection);
  EXPECT_EQ(asked.Sections, sections);
}

// A key present with an empty or blank value gives an empty folder, since blanks are trimmed. A
// line without "=", or no Folder key at all, keeps the "Accessories" default.
TEST(LoadInstallScript, FolderPresentButEmptyDiffersFromMissing) {
  EXPECT_EQ(Load("[Setup - Main]\nFolder=\n").Settings.ProgramFolder, "");
  EXPECT_EQ(Load("[Setup - Main]\nFolder=  \n").Settings.ProgramFolder, "");
  EXPECT_EQ(Load("[Setup - Main]\nFolder\n").Settings.ProgramFolder, "Accessories");
  EXPECT_EQ(Load("[Setup - Main]\nInstall Dir=x\n").Settings.ProgramFolder, "Accessories");
}

// A colour goes through the script integer parser. A refused value, such as "red", "FF" or "0x",
// keeps the control's current colour, here 0. A trailing blank is accepted, and "-1" wraps into
// the unsigned colour as 0xFFFFFFFF.
TEST(LoadInstallScript, ColourValuesInEveryIntegerForm) {
  struct Case {
    const char* value;
    ScriptColor expected;
  } cases[] = {
      {"255", 255}, {"$FF", 255}, {"$ff", 255}, {"0xFF", 255}, {"0XfF", 255},
      {"red", 0},  // not an integer: the control keeps its colour
      {"", 0},     {"0x", 0},     {"$", 0},     {"FF", 0},     {"255 ", 255},
      {"16711680", 16711680},     {"$80000005", 0x80000005u},  {"-1", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    InstallScript script = Load(std::string("[Setup - Main]\nHeader Font Color=") + c.value + "\n");
    EXPECT_EQ(script.Screen.Header.FontColor, c.expected) << c.value;
  }
}

// Decimal must fit int32_t or is refused, while "$" hex of up to eight significant digits wraps,
// so "$FFFFFFFF" gives -1. Leading zeros do not count toward those eight. A sign may precede "$"
// but not "0x", and any trailing text such as ".5" or "abc" refuses the whole value.
TEST(ParseScriptInteger, AcceptsDecimalAndBothHexForms) {
  struct Case {
    const char* text;
    bool valid;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-42", true, -42},
      {"+7", true, 7},
      {"007", true, 7},
      {"  5", true, 5},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"99999999999", false, 0},
      {"$7FFFFFFF", true, 2147483647},
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"$00000000FF", true, 255},
      {"-$10", true, -16},
      {"0x10", true, 16},
      {"0X1a", true, 26},
      {"0x", false, 0},
      {"0", true, 0},
      {"x10", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"", false, 0},
      {"1.5", false, 0},
      {"12abc", false, 0},
      {"$1G", false, 0},
      {"true", false, 0},
      {"-0x10", false, 0},
  };
  for (const Case& c : cases) {
    // A value no case expects, so a valid parse that wrote nothing would show.
    int32_t value = 12345;
    EXPECT_EQ(ParseScriptInteger(c.text, value), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// A boolean is an integer where only zero is false, and a refused value keeps the key's default.
// So for Show Re-Boot, default true, "yes", "false" and "" all read true. For Add to Program
// Files, default false, "yes" reads false.
TEST(LoadInstallScript, BooleansAreIntegersAndBadValuesKeepTheDefault) {
  struct Case {
    const char* value;
    bool expected;
  } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"$0", false},
               {"0x10", true}, {"yes", true}, {"false", true}, {"", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Load(std::string("[Setup - Main]\nShow Re-Boot=") + c.value + "\n").Settings.ShowReBoot,
              c.expected)
        << c.value;
  }
  EXPECT_FALSE(Load("[Setup - Main]\nAdd to Program Files=yes\n").Settings.AddToProgramFiles);
}

// Screen keys default to the look passed in, not to the built-in values. A bad Dither To keeps
// 0x123456, and the absent Header keeps "Already set". Header Font Size gives 26 only because that
// is the passed-in built-in size.
TEST(LoadInstallScript, ScreenKeysDefaultToTheControlsCurrentValues) {
  MainScreenLook current = BuiltInMainScreenLook();
  current.DitherTo = 0x123456;
  current.Header.Caption = "Already set";
  current.Header2.FontSize = 14;
  ProfileReader reader("[Setup - Main]\nHeader Font Size=bad\nDither To=nope\n");
  InstallScript script = ReadInstallScript(reader, current);
  EXPECT_EQ(script.Screen.DitherTo, 0x123456u);
  EXPECT_EQ(script.Screen.Header.Caption, "Already set");
  EXPECT_EQ(script.Screen.Header.FontSize, 26);
  EXPECT_EQ(script.Screen.Header2.FontSize, 14);
}

// Flags go by position: the [Files] entry at index n gets "~X" when "File #n" is nonzero, else
// just "~", whatever its own key is called. So File #1=1 marks b.dll while "B=1" is ignored. File
// #2=0 leaves c.txt plain, and File #3 has no entry to mark.
TEST(LoadInstallScript, OverwriteFlagFollowsTheEntrysPosition) {
  InstallScript script = Load(
      "[Files]\nA=a.exe~<INSTALLDIR>\nB=b.dll~<INSTALLDIR>\nC=c.txt~<SUB1>\n"
      "[Files - OverWrite]\nFile #1=1\nB=1\nFile #2=0\nFile #3=1\n");
  EXPECT_EQ(script.Settings.FileList,
            (Items{"a.exe~<INSTALLDIR>~", "b.dll~<INSTALLDIR>~X", "c.txt~<SUB1>~"}));

  // Whatever the keys are called, and with numbers counted in decimal from 0.
  std::string files = "[Files]\n";
  std::string flags = "[Files - OverWrite]\n";
  // Keys are named in reverse, f0 under "File #12", yet the flags follow position. "File #0" marks
  // f0, and "File #12=$1" marks f12. "file #5=bad" is refused, so f5 stays unmarked.
  for (int i = 0; i < 13; ++i) files += "File #" + std::to_string(12 - i) + "=f" + std::to_string(i) + "~<M>\n";
  flags += "File #0=1\nFile #12=$1\nfile #5=bad\n";
  Items list = Load(files + flags).Settings.FileList;
  ASSERT_EQ(list.size(), 13u);
  EXPECT_EQ(list[0], "f0~<M>~X");
  EXPECT_EQ(list[5], "f5~<M>~");
  EXPECT_EQ(list[11], "f11~<M>~");
  EXPECT_EQ(list[12], "f12~<M>~X");
}

// Lists keep the order of the lines in the file, not of the key names, and keep repeated values.
TEST(LoadInstallScript, ListsKeepFileOrderAndRepeats) {
  InstallScript script = Load(
      "[Directories]\nz=<INSTALLDIR>~\na=<SUB1><INSTALLDIR>~Data\nm=<SUB1><INSTALLDIR>~Data\n"
      "[Desktop]\n2=Prog~<INSTALLDIR>prog.exe~X~X~<INSTALLDIR>prog.ico~Games\n1=Read~<INSTALLDIR>r.txt~~X~~\n"
      "[INI - Setup]\nk=win.ini~Sect~Key~<INSTALLDIR>a~b\n"
      "[WorkStation]\nw=net.exe~<INSTALLDIR>\n"
      "[AUTOEXEC.BAT]\nSET TEMP=C:\\TEMP\ncopy <ROOT>x.cfg <INSTALLDIR>\n  PATH = %PATH%;<INSTALLDIR>  \n"
      "; a comment\nIF A==B ECHO\n");
  const InstallSettings& s = script.Settings;
  EXPECT_EQ(s.DirectoryList, (Items{"<INSTALLDIR>~", "<SUB1><INSTALLDIR>~Data", "<SUB1><INSTALLDIR>~Data"}));
  EXPECT_EQ(s.ShortcutList, (Items{"Prog~<INSTALLDIR>prog.exe~X~X~<INSTALLDIR>prog.ico~Games",
                                   "Read~<INSTALLDIR>r.txt~~X~~"}));
  EXPECT_EQ(s.RegIniList, (Items{"win.ini~Sect~Key~<INSTALLDIR>a~b"}));
  EXPECT_EQ(s.WorkStationList, (Items{"net.exe~<INSTALLDIR>"}));
  // [AUTOEXEC.BAT] keeps key names, not lines: the text before the first "=", with blanks trimmed.
  // So "SET TEMP=C:\\TEMP" gives "SET TEMP" and "IF A==B ECHO" gives "IF A". A line with no "=" is
  // kept whole, and the ";" comment is dropped.
  EXPECT_EQ(s.AutoexecList, (Items{"SET TEMP", "copy <ROOT>x.cfg <INSTALLDIR>", "PATH", "IF A"}));
}

TEST(LoadInstallScript, DuplicateKeysFetchTheFirstValue) {
  // Items are fetched by key name, so a repeated key repeats the first value.
  EXPECT_EQ(Load("[Directories]\nd=<A>~a\nd=<B>~b\n").Settings.DirectoryList, (Items{"<A>~a", "<A>~a"}));
}

// Quoted or not, a list value is cut to 1023 characters; the WorkStation value's quotes are
// removed before the cut.
TEST(LoadInstallScript, ListValuesAreCutTo1023Characters) {
  std::string value = "<INSTALLDIR>~" + std::string(1987, 'p');  // 2000 characters
  InstallScript script = Load("[Directories]\nd=" + value + "\n[WorkStation]\nw=\"" + value + "\"\n");
  EXPECT_EQ(script.Settings.DirectoryList, (Items{value.substr(0, 1023)}));
  EXPECT_EQ(script.Settings.WorkStationList, (Items{value.substr(0, 1023)}));
}

// Each 7-character name costs 8 bytes with its terminator. So 1023 names use 8184 bytes, and a
// 1024th would pass 8190. [AUTOEXEC.BAT] hits the same bound through its key-name list.
TEST(LoadInstallScript, ListsStopWhereTheKeyNameBufferEnds) {
  // 2000 names of 7 characters take 16000 bytes; 8190 hold 1023 of them.
  std::string dirs = "[Directories]\n";
  std::string autoexec = "[AUTOEXEC.BAT]\n";
  for (int i = 0; i < 2000; ++i) {
    char name[16];
    snprintf(name, sizeof name, "key%04d", i);
    dirs += std::string(name) + "=<D" + std::to_string(i) + ">~x\n";
    autoexec += std::string(name) + "=value that is not counted\n";
  }
  InstallScript script = Load(dirs + autoexec);
  ASSERT_EQ(script.Settings.DirectoryList.size(), 1023u);
  EXPECT_EQ(script.Settings.DirectoryList.back(), "<D1022>~x");
  ASSERT_EQ(script.Settings.AutoexecList.size(), 1023u);
  EXPECT_EQ(script.Settings.AutoexecList.back(), "key1022");
}

// A launch program enables and preselects launching, unless its name ends in "setup.exe" in any
// letter case; then it counts as no program. With no program, Show Re-Boot chooses between
// preselecting reboot and preselecting return. RebootVisible always follows Show Re-Boot.
TEST(PresetFinishingChoice, FollowsLaunchProgramAndShowReBoot) {
  struct Case {
    const char* launch;
    bool showReBoot;
    bool launchEnabled, launchSelected, returnSelected, rebootSelected;
  } cases[] = {
      {"<INSTALLDIR>prog.exe", true, true, true, false, false},
      {"<INSTALLDIR>prog.exe", false, true, true, false, false},
      {"", true, false, false, false, true},
      {"", false, false, false, true, false},
      {"<INSTALLDIR>setup.exe", true, false, false, false, true},
      {"<INSTALLDIR>Setup.EXE", false, false, false, true, false},
      {"<INSTALLDIR>setup", true, true, true, false, false},
      {"<INSTALLDIR>mysetup.exe", true, false, false, false, true},
  };
  for (const Case& c : cases) {
    InstallSettings s;
    s.LaunchProgram = c.launch;
    s.ShowReBoot = c.showReBoot;
    FinishingChoice f = PresetFinishingChoice(s);
    EXPECT_EQ(f.RebootVisible, c.showReBoot) << c.launch;
    EXPECT_EQ(f.LaunchEnabled, c.launchEnabled) << c.launch << c.showReBoot;
    EXPECT_EQ(f.LaunchSelected, c.launchSelected) << c.launch << c.showReBoot;
    EXPECT_EQ(f.ReturnSelected, c.returnSelected) << c.launch << c.showReBoot;
    EXPECT_EQ(f.RebootSelected, c.rebootSelected) << c.launch << c.showReBoot;
  }
}

// CR LF line ends read like plain LF, and the overwrite flag also reaches entries loaded from a
// file.
TEST(LoadInstallScript, ReadsAScriptFileWithWindowsLineEnds) {
  testing::TempDir dir;
  testing::WriteFile(dir / "install.cfg",
                     "[Setup - Main]\r\nHeader=Demo 1.0\r\nShow Warning Screen=0\r\n"
                     "[Files]\r\nFile1=C:\\build\\demo.exe~<INSTALLDIR>\r\n[Files - OverWrite]\r\nFile #0=1\r\n");
  ProfileReaderSource source;
  InstallScript script = LoadInstallScript(source, dir / "install.cfg");
  EXPECT_EQ(script.Screen.Header.Caption, "Demo 1.0");
  EXPECT_TRUE(script.SkipWarningPage);
  EXPECT_EQ(script.Settings.FileList, (Items{"C:\\build\\demo.exe~<INSTALLDIR>~X"}));
}

}  // namespace
}  // namespace zub
