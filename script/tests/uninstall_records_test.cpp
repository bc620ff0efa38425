// Reading uninstall.cfg and the uninstaller's command line.
#include "script/uninstall_records.h"

#include <gtest/gtest.h>

#include "script/profile_reader.h"
#include "script/uninstall_command_line.h"

namespace zub {
namespace {

using Lines = std::vector<std::string>;

TEST(UninstallRecords, EverySectionReadInRecordOrder) {
  ProfileReader file(
      "[Program]\r\nTitle=  Demo Tool 1.0 \r\n"
      "[UNINS]\r\nC:\\Demo\\*.*=\r\nC:\\Demo\\demo.exe=\r\n"
      "[Folders]\r\nC:\\WINDOWS\\Start Menu\\Programs\\Demo=\r\n"
      "[Registry]\r\nSoftware\\Demo=\r\n"
      // Numbers, not the file order, give the order; other keys are no records.
      "[Uninstall - Created]\r\n2=C:\\Demo\\demo.exe\r\n1=C:\\Demo\\\r\nNote=not a record\r\n10=C:\\Demo\\a=b.txt\r\n"
      "[Uninstall - INI]\r\n1=C:\\PROGRA~1\\Demo\\demo.ini~Options~Dir\r\n"
      "[Uninstall - INI Files]\r\n1=C:\\PROGRA~1\\Demo\\demo.ini\r\n"
      "[Uninstall - Registry]\r\n1=HKCU~Software\\DEMO~1\\Settings~Path\r\n"
      "[Uninstall - Registry Keys]\r\n1=HKCU~Software\\Demo\r\n2=HKLM~Software\\Demo\\Sub\r\n"
      "[Uninstall - AUTOEXEC]\r\nFile=C:\\AUTOEXEC.BAT\r\nCreated=1\r\nLine2=SET DEMO=\"C:\\DEMO\"\r\n"
      "Line1=REM - Starting Zubcraft Update\r\nBackup=C:\\autoexec.zub\r\n"
      "[Uninstall - Environment]\r\n1=HKCU~PATH~C:\\PROGRA~1\\Demo\r\n");
  // ReadUninstallRecords only reads from the ProfileReader; every expectation below is drawn from
  // that single text.
  const UninstallRecords r = ReadUninstallRecords(file);
  EXPECT_EQ(r.Title, "Demo Tool 1.0");
  EXPECT_EQ(r.Unins, (Lines{"C:\\Demo\\*.*", "C:\\Demo\\demo.exe"}));
  EXPECT_EQ(r.Folders, (Lines{"C:\\WINDOWS\\Start Menu\\Programs\\Demo"}));
  EXPECT_EQ(r.Registry, (Lines{"Software\\Demo"}));
  // The file holds "Uninstall - …" sections, and Tracked is true; the next test shows that the
  // classic sections alone leave it false.
  EXPECT_TRUE(r.Tracked);
  // Records 1, 2 and 10 come back in that numeric order, though the file lists 2 first; "Note" is
  // dropped. The value of record 10 keeps its "=", so "C:\Demo\a=b.txt" reads back whole.
  EXPECT_EQ(r.Created, (Lines{"C:\\Demo\\", "C:\\Demo\\demo.exe", "C:\\Demo\\a=b.txt"}));
  // ASSERT rather than EXPECT, so a wrong count stops the test before [0] is read.
  ASSERT_EQ(r.IniKeys.size(), 1u);
  // A path may hold "~": the fields that cannot hold one are counted from the other end.
  EXPECT_EQ(r.IniKeys[0].File, "C:\\PROGRA~1\\Demo\\demo.ini");
  EXPECT_EQ(r.IniKeys[0].Section, "Options");
  EXPECT_EQ(r.IniKeys[0].Key, "Dir");
  EXPECT_EQ(r.IniFiles, (Lines{"C:\\PROGRA~1\\Demo\\demo.ini"}));
  ASSERT_EQ(r.RegistryValues.size(), 1u);
  EXPECT_EQ(r.RegistryValues[0].Root, "HKCU");
  // Root is taken from the front and Name from the back, so the middle field keeps "DEMO~1" as
  // written.
  EXPECT_EQ(r.RegistryValues[0].Key, "Software\\DEMO~1\\Settings");
  EXPECT_EQ(r.RegistryValues[0].Name, "Path");
  ASSERT_EQ(r.RegistryKeys.size(), 2u);
  // RegistryKeys keeps record order: index 1 is record 2, the HKLM key.
  EXPECT_EQ(r.RegistryKeys[1].Root, "HKLM");
  EXPECT_EQ(r.RegistryKeys[1].Key, "Software\\Demo\\Sub");
  // The AUTOEXEC section sets HasAutoexec, and its "Created=1" reads as true. Lines come back
  // ordered by their Line numbers, not by file order.
  ASSERT_TRUE(r.HasAutoexec);
  EXPECT_EQ(r.Autoexec.File, "C:\\AUTOEXEC.BAT");
  EXPECT_TRUE(r.Autoexec.Created);
  EXPECT_EQ(r.Autoexec.Backup, "C:\\autoexec.zub");
  // The lines as written: quotes and "=" stay.
  EXPECT_EQ(r.Autoexec.Lines, (Lines{"REM - Starting Zubcraft Update", "SET DEMO=\"C:\\DEMO\""}));
  // Scope and Variable are the first two fields, so Entry takes the rest, "~" and all:
  // "C:\PROGRA~1\Demo".
  ASSERT_EQ(r.Environment.size(), 1u);
  EXPECT_EQ(r.Environment[0].Scope, "HKCU");
  EXPECT_EQ(r.Environment[0].Variable, "PATH");
  EXPECT_EQ(r.Environment[0].Entry, "C:\\PROGRA~1\\Demo");
}

// A file with only Program and UNINS: no Uninstall sections and no AUTOEXEC record.
TEST(UninstallRecords, ClassicSectionsAloneAreNotTracked) {
  ProfileReader file("[Program]\r\nTitle=Old\r\n[UNINS]\r\nC:\\Old\\*.*=\r\n");
  const UninstallRecords r = ReadUninstallRecords(file);
  EXPECT_FALSE(r.Tracked);
  EXPECT_FALSE(r.HasAutoexec);
  EXPECT_EQ(r.Unins, (Lines{"C:\\Old\\*.*"}));
}

// Text joins the fields with "~", and Parse takes them back apart even when File or Key holds a
// "~" of its own.
TEST(UninstallRecords, RecordTextsReadBack) {
  const IniKeyRecord ini{"C:\\A~1\\x.ini", "Sec", "Key"};
  EXPECT_EQ(ini.Text(), "C:\\A~1\\x.ini~Sec~Key");
  EXPECT_EQ(IniKeyRecord::Parse(ini.Text()).File, ini.File);
  const RegistryValueRecord value{"HKCU", "Software\\B~2\\C", "Name"};
  const RegistryValueRecord back = RegistryValueRecord::Parse(value.Text());
  // The fields are joined with "|" so that one comparison checks all three.
  EXPECT_EQ(back.Root + "|" + back.Key + "|" + back.Name, "HKCU|Software\\B~2\\C|Name");
  const RegistryKeyRecord key = RegistryKeyRecord::Parse(RegistryKeyRecord{"HKLM", "Software\\D~1"}.Text());
  EXPECT_EQ(key.Root + "|" + key.Key, "HKLM|Software\\D~1");
}

// Case, blanks at either end and one pair of surrounding quotes are ignored. Blanks inside the
// title still count, and an empty title matches nothing here.
TEST(TitlesMatch, LetterCaseBlanksAndQuotesDoNotCount) {
  EXPECT_TRUE(TitlesMatch("Zub Demo 1.0", "Zub Demo 1.0"));
  EXPECT_TRUE(TitlesMatch("zub demo 1.0", "ZUB DEMO 1.0"));
  EXPECT_TRUE(TitlesMatch("  \"Zub Demo 1.0\" ", "Zub Demo 1.0 "));
  EXPECT_FALSE(TitlesMatch("Zub Demo 2.0", "Zub Demo 1.0"));
  EXPECT_FALSE(TitlesMatch("Zub  Demo 1.0", "Zub Demo 1.0"));
  EXPECT_FALSE(TitlesMatch("", "Zub Demo 1.0"));
}

TEST(UninstallCommandLine, TitleAndOptionsAsWindowsAndUsersGiveThem) {
  const std::string exe = "C:\\Program Files\\Zub Demo\\uninstaller.exe";
  // isFile knows only the full path and "uninstaller.exe". For the unquoted line, prefixes ending
  // at "C:\Program" and "C:\Program Files\Zub" fail and the full path succeeds, so the title
  // begins after it.
  auto isFile = [&](const std::string& p) { return p == exe || p == "uninstaller.exe"; };
  struct Case {
    const char* line;
    const char* program;
    const char* title;
    bool silent;
    const char* log;
  } cases[] = {
      {"\"C:\\Program Files\\Zub Demo\\uninstaller.exe\" Zub Demo 1.0", exe.c_str(), "Zub Demo 1.0", false, ""},
      // Unquoted, as the entry's value was first written: Windows takes the first blank after a file.
      {"C:\\Program Files\\Zub Demo\\uninstaller.exe Zub Demo 1.0", exe.c_str(), "Zub Demo 1.0", false, ""},
      {"C:\\Program Files\\Zub Demo\\uninstaller.exe \"Zub Demo 1.0\"", exe.c_str(), "Zub Demo 1.0", false, ""},
      {"\"C:\\Program Files\\Zub Demo\\uninstaller.exe\" /silent Zub  Demo 1.0 \"/LOG=C:\\my logs\\u.log\"", exe.c_str(),
       "Zub  Demo 1.0", true, "C:\\my logs\\u.log"},
      {"uninstaller", "uninstaller", "", false, ""},
      {"uninstaller.exe   /SILENT  ", "uninstaller.exe", "", true, ""},
      {"C:\\Nowhere\\x.exe Title", "C:\\Nowhere\\x.exe", "Title", false, ""},
  };
  // The bare "uninstaller" is accepted because isFile("uninstaller.exe") holds. "C:\Nowhere\x.exe"
  // names no file, so the first blank ends the program. The quoted "/LOG=…" token is taken as an
  // option after the title.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const UninstallCommandLine parsed = ParseUninstallCommandLine(c.line, isFile);
    EXPECT_EQ(parsed.Program, c.program);
    EXPECT_EQ(parsed.Title, c.title);
    EXPECT_EQ(parsed.Silent, c.silent);
    EXPECT_EQ(parsed.LogFile, c.log);
    // No line here carries /CLEANUP, so none is parsed as the temporary copy.
    EXPECT_FALSE(parsed.Cleanup);
  }
}

TEST(UninstallCommandLine, UnknownOptionIsRefusedByName) {
  try {
    // With isFile null, the unquoted program ends at the first blank; "/QUIET" is then read as an
    // option and refused.
    ParseUninstallCommandLine("uninstaller.exe /QUIET Demo", nullptr);
    FAIL() << "no exception";
  } catch (const EUninstallOption& e) {
    EXPECT_NE(std::string(e.what()).find("Unknown option /QUIET"), std::string::npos);
  }
  // A "/" token after the title is also tried as an option, so "/X" raises too.
  EXPECT_THROW(ParseUninstallCommandLine("uninstaller.exe Demo /X", nullptr), EUninstallOption);
}

// After /CLEANUP=412 no title or trailing options are read. Each remaining token becomes a path
// with its quotes removed, so "C:\A B" stays one path.
TEST(UninstallCommandLine, TheCopysArgumentsArePaths) {
  const UninstallCommandLine c =
      ParseUninstallCommandLine("\"C:\\T\\~u.exe\" /CLEANUP=412 \"C:\\A B\\uninstaller.exe\" \"C:\\A B\" C:\\A", nullptr);
  EXPECT_TRUE(c.Cleanup);
  // CleanupProcess is the decimal number after "/CLEANUP=", read by strtoul.
  EXPECT_EQ(c.CleanupProcess, 412u);
  EXPECT_EQ(c.CleanupPaths, (Lines{"C:\\A B\\uninstaller.exe", "C:\\A B", "C:\\A"}));
}

}  // namespace
}  // namespace zub
