/*
 * Checks the script linter. LintInstallScript reads install-script text, optionally with the names
 * a payload holds, and returns ScriptFindings: counts of every error, warning and note, plus a
 * list of the earliest findings, each with a line, a level and a text. Most cases change one line
 * of kGoodScript through Change. Each then looks for a finding on the expected line, at the
 * expected level, whose text holds the expected words. LintAnswersFile checks an answers file the
 * same way, and NearestName picks the known name a misspelling stands for.
 */
#include "script/script_lint.h"

#include <gtest/gtest.h>

#include <set>

#include "base/ansi_string.h"

namespace zub {
namespace {

// A script the setup program reads exactly as written; each case below adds
// one mistake to it.
const char* const kGoodScript =
    "[Setup - Main]\n"                                            // 1
    "Install Dir=Notes\n"                                         // 2
    "Add to Program Files=1\n"                                    // 3
    "Launch=<INSTALLDIR>notes.exe\n"                              // 4
    "Folder=Notes\n"                                              // 5
    "Header Font Color=$0000FF\n"                                 // 6
    "\n"                                                          // 7
    "[Directories]\n"                                             // 8
    "1=<INSTALLDIR>~\n"                                           // 9
    "2=<SUB1><INSTALLDIR>~Doc\n"                                  // 10
    "\n"                                                          // 11
    "[Files]\n"                                                   // 12
    "1=notes.exe~<INSTALLDIR>\n"                                  // 13
    "2=manual.html~<SUB1><INSTALLDIR>\n"                          // 14
    "\n"                                                          // 15
    "[Files - OverWrite]\n"                                       // 16
    "File #1=1\n"                                                 // 17
    "\n"                                                          // 18
    "[Desktop]\n"                                                 // 19
    "1=Notes~<INSTALLDIR>notes.exe~X~X~<INSTALLDIR>notes.exe~Notes\n"  // 20
    "\n"                                                          // 21
    "[INI - Setup]\n"                                             // 22
    "1=notes.ini~Paths~Doc~<INSTALLDIR>Doc\n"                     // 23
    "2=Software\\Notes~Settings~Home~<INSTALLDIR>\n"              // 24
    "\n"                                                          // 25
    "[AUTOEXEC.BAT]\n"                                            // 26
    "SET NOTES=\n"                                                // 27
    "PATH %PATH%;<INSTALLDIR>=\n";                                // 28

// Writes one line per listed finding, as "  line: level: text", for use in failure messages.
std::string Describe(const ScriptFindings& findings) {
  std::string text;
  for (const ScriptFinding& f : findings.Listed)
    text += "  " + std::to_string(f.Line) + ": " + FindingLevelName(f.Level) + ": " + f.Text + "\n";
  return text;
}

// The script with line `line` (counting from 1) replaced by `with`; an empty
// line number appends `with` at the end.
std::string Change(int line, const std::string& with) {
  std::string script = kGoodScript;
  if (line == 0) return script + with + "\n";
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = script.find('\n', start) + 1;
  size_t end = script.find('\n', start);
  return script.substr(0, start) + with + script.substr(end);
}

TEST(LintInstallScript, AGoodScriptHasNoFindings) {
  // Every case below relies on this: since the good script gives no finding, any finding comes
  // from the one changed line.
  ScriptFindings findings = LintInstallScript(kGoodScript);
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// Each mistake is reported on its own line, at its level, saying what the
// setup program does instead.
TEST(LintInstallScript, EveryMistakeOnItsLine) {
  struct Case {
    int line;          // line changed (0: appended as line 29 on)
    const char* text;  // the new line
    int reported;      // line of the finding
    FindingLevel level;
    const char* says;
  } cases[] = {
      {2, "Install Dir=C:\\XsltDocs", 2, FindingLevel::Note, "proposes it as it stands"},
      {2, "Install Dir=\\Notes", 2, FindingLevel::Warning, "C:\\Program Files\\\\Notes"},
      {2, "Install Dir=Notes\\", 2, FindingLevel::Warning, "trailing backslash"},
      {2, "Install Dir=<PROGRAMFILES>\\Notes", 2, FindingLevel::Warning, "takes no macros"},
      {2, "Install Dir=Program Files\\Notes", 2, FindingLevel::Warning, "C:\\Program Files\\Program Files\\Notes"},
      {3, "Add to Program Files=yes", 3, FindingLevel::Warning, "the default, no (0)"},
      {3, "Show Warning Screen=false", 3, FindingLevel::Warning, "the default, yes (1)"},
      {3, "Install Disks=two", 3, FindingLevel::Warning, "not a whole number"},
      {6, "Header Font Color=#FF8000", 6, FindingLevel::Warning, "write $000080FF"},
      {6, "Header Font Color=red", 6, FindingLevel::Warning, "$0000FF is red"},
      {6, "Instal Dir=Notes", 6, FindingLevel::Warning, "did you mean \"Install Dir\""},
      {6, "Header Font Colour=255", 6, FindingLevel::Warning, "did you mean \"Header Font Color\""},
      {6, "Install Dir=Other", 6, FindingLevel::Warning, "also stands at line 2"},
      {6, "Align Right=1", 6, FindingLevel::Warning, "Align Left=0"},
      {6, "Bitmap File=pictures\\logo.bmp", 6, FindingLevel::Warning, "write logo.bmp"},
      {4, "Launch=<INSTALLDIR>\\notes.exe", 4, FindingLevel::Warning, "two in a row"},
      {4, "Launch=notes.exe", 4, FindingLevel::Warning, "no directory macro"},
      {4, "Launch=<INSTALLDIR>setup.exe", 4, FindingLevel::Warning, "always started"},
      {4, "Launch=<SUB1><INSTALLDIR>notes.exe", 4, FindingLevel::Error, "can never be named here"},
      {4, "Launch=<APP>notes.exe", 4, FindingLevel::Error, "names no [Directories] item"},
      {1, "[Setup-Main]", 1, FindingLevel::Warning, "did you mean [Setup - Main]"},
      {12, "[File]", 12, FindingLevel::Warning, "did you mean [Files]"},
      {19, "[Shortcuts]", 19, FindingLevel::Warning, "did you mean [Desktop]"},
      {0, "[Extras]", 29, FindingLevel::Warning, "[Extras] is not a section"},
      {0, "[Answers]", 29, FindingLevel::Warning, "answers file of their own"},
      {0, "[Files]", 29, FindingLevel::Warning, "first at line 12"},
      {10, "2=<SUB1><INSTALLDIR>~\\Doc", 10, FindingLevel::Warning, "leading backslash"},
      {10, "2=<SUB1><INSTALLDIR>", 10, FindingLevel::Warning, "no \"~\""},
      {10, "2=<DOCS>~Doc", 10, FindingLevel::Warning, "root of the Windows drive, C:\\Doc"},
      {10, "2=<INSTALL_DIR>~Doc", 10, FindingLevel::Warning, "did you mean <INSTALLDIR>"},
      {10, "2=<WINDOWS>~Fonts", 10, FindingLevel::Warning, "is not used"},
      {10, "2=<SUB1><ELSEWHERE>~Doc", 10, FindingLevel::Warning, "used as it stands"},
      {10, "2=~Games", 10, FindingLevel::Warning, "no macro"},
      {10, "1=<SUB1><INSTALLDIR>~Doc", 10, FindingLevel::Warning, "items are fetched by their key"},
      {10, "2=<INSTALLDIR>~", 10, FindingLevel::Warning, "declared again"},
      {9, "1=<SUB2>~Data", 8, FindingLevel::Error, "no <INSTALLDIR> item"},
      {13, "1=notes.exe~<INSTALLDIR>~X", 13, FindingLevel::Warning, "File #0=1"},
      {13, "1=notes.exe", 13, FindingLevel::Error, "no directory macro after the file name"},
      {13, "1=notes.exe~<APPDIR>", 13, FindingLevel::Error, "names no [Directories] item"},
      {13, "notes.exe~<INSTALLDIR>", 13, FindingLevel::Warning, "has no \"=\""},
      {17, "File #2=1", 17, FindingLevel::Warning, "File #0 to File #1"},
      {17, "File #1=yes", 17, FindingLevel::Warning, "no question is asked"},
      {20, "1=Notes~<INSTALLDIR>notes.exe~X~X~<INSTALLDIR>notes.exe~<DESKTOP>", 20, FindingLevel::Warning,
       "literally named \"<DESKTOP>\""},
      {20, "1=Notes~<INSTALLDIR>notes.exe~X~X~<INSTALLDIR>notes.exe~", 20, FindingLevel::Note,
       "straight into the Start Menu's Programs folder"},
      {20, "1=Notes~<INSTALLDIR>notes.exe~x~X~<INSTALLDIR>notes.exe~Notes", 20, FindingLevel::Warning,
       "only X (capital)"},
      {20, "1=Notes~<INSTALLDIR>~X~X~<INSTALLDIR>notes.exe~Notes", 20, FindingLevel::Warning, "opens the folder"},
      {20, "1=Manual~<INSTALLDIR>manual.html~X~X~<INSTALLDIR>notes.exe~Notes", 20, FindingLevel::Warning,
       "installs C:\\Program Files\\Notes\\manual.html, so the shortcut points to nothing"},
      {4, "Launch=<INSTALLDIR>note.exe", 4, FindingLevel::Warning, "nothing to start"},
      {20, "1=Notes~<INSTALLDIR>notes.exe~X~X~<WINDOWS>notes.ico~Notes", 20, FindingLevel::Warning,
       "not looked at"},
      {20, "1=Notes~<INSTALLDIR>notes.exe~X~X~<INSTALLDIR>notes.exe", 20, FindingLevel::Warning, "only 5 of the 6"},
      {20, "1=Notes~notes.exe~X~X~notes.exe~Notes", 20, FindingLevel::Error, "no shortcut is made"},
      {20, "1=Notes~<SUB1><INSTALLDIR>manual.html~X~X~~Notes", 20, FindingLevel::Error, "compound"},
      {20, "1=Notes~<INSTALLDIR>notes.exe~X~X~<INSTALLDIR>notes.exe~..\\..\\Notes", 20, FindingLevel::Warning,
       "climbs out"},
      {23, "1=notes.ini~Paths~Doc~<INSTALLDIR>\\Doc", 23, FindingLevel::Warning, "C:\\Program Files\\Notes\\\\Doc"},
      {24, "2=HKEY_CURRENT_USER\\Software\\Notes~Settings~Home~<INSTALLDIR>", 24, FindingLevel::Note,
       "writes the key Software\\Notes"},
      {24, "2=HKLM\\Software\\Notes~Settings~Home~<INSTALLDIR>", 24, FindingLevel::Warning,
       "literally named \"HKLM\\Software\\Notes\""},
      {24, "2=HKEY_LOCAL_MACHINE\\Software\\Notes~Settings~Home~<INSTALLDIR>", 24, FindingLevel::Warning,
       "not one in HKEY_LOCAL_MACHINE"},
      {24, "2=<INSTALLDIR>notes.cfg~Paths~Doc~x", 24, FindingLevel::Warning, "must end in .ini"},
      {24, "2=Software\\Notes.Initial~Settings~Home~x", 24, FindingLevel::Warning, "taken as an INI file"},
      {24, "2=Software\\Notes~Settings~Home", 24, FindingLevel::Warning, "only 3 of the 4"},
      {24, "2=Software\\Notes~<INSTALLDIR>~Home~x", 24, FindingLevel::Warning, "taken literally"},
      {24, "2=<APPDIR>notes.ini~Paths~Doc~x", 24, FindingLevel::Error, "names no [Directories] item"},
      {27, "SET NOTES=<INSTALLDIR>", 27, FindingLevel::Warning, "\"SET NOTES\" (the rest is lost)"},
      {28, "PATH %PATH%;<APPDIR>", 28, FindingLevel::Warning, "<APPDIR> is neither <ROOT>"},
  };
  for (const Case& c : cases) {
    ScriptFindings findings = LintInstallScript(Change(c.line, c.text));
    bool found = false;
    // `found` stays true once any finding matches; on failure the message lists every finding.
    for (const ScriptFinding& f : findings.Listed)
      found = found || (f.Line == c.reported && f.Level == c.level && f.Text.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << c.text << " should give, at line " << c.reported << ", a " << FindingLevelName(c.level)
                       << " saying \"" << c.says << "\"; got:\n"
                       << Describe(findings);
  }
}

// Keys before the first header belong to no section: an answers key there
// is pointed to the answers file.
TEST(LintInstallScript, EntriesBeforeTheFirstSectionAreIgnored) {
  ScriptFindings findings = LintInstallScript(std::string("Licence=accept\n") + kGoodScript);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings.Listed[0].Line, 1);
  EXPECT_EQ(findings.Listed[0].Level, FindingLevel::Warning);
  EXPECT_NE(findings.Listed[0].Text.find("under [Answers]"), std::string::npos) << findings.Listed[0].Text;
}

TEST(LintInstallScript, LineNumbersFollowEveryKindOfLineEnd) {
  // CR LF, a lone CR and blank lines between: the Launch line is the seventh.
  ScriptFindings findings =
      LintInstallScript("[Setup - Main]\r\nInstall Dir=X\r\rFolder=X\n\n\r\nLaunch=x.exe\r\n"
                        "[Directories]\r\n1=<INSTALLDIR>~\r\n");
  ASSERT_EQ(findings.Listed.size(), 1u) << Describe(findings);
  EXPECT_EQ(findings.Listed[0].Line, 7);
}

TEST(LintInstallScript, PayloadChecks) {
  struct : PayloadNames {
    std::set<std::string> upper = {"NOTES.EXE", "MANUAL.HTML", "LICENSE.TXT"};
    // The payload compares names in upper case, so its lookups ignore case; erase takes the stored
    // upper-case form.
    bool Holds(const std::string& name) const override { return upper.count(UpperCase(name)) != 0; }
    void erase(const std::string& name) { upper.erase(name); }
  } payload;
  EXPECT_TRUE(LintInstallScript(kGoodScript, &payload).empty()) << Describe(LintInstallScript(kGoodScript, &payload));

  payload.erase("MANUAL.HTML");
  payload.erase("LICENSE.TXT");
  ScriptFindings findings = LintInstallScript(kGoodScript, &payload);
  ASSERT_EQ(findings.Listed.size(), 2u) << Describe(findings);
  EXPECT_EQ(findings.Listed[0].Line, 0);  // no licence: a note, the wizard skips the page
  EXPECT_EQ(findings.Listed[0].Level, FindingLevel::Note);
  EXPECT_EQ(findings.Listed[1].Line, 14);
  EXPECT_EQ(findings.Listed[1].Level, FindingLevel::Error);
  EXPECT_NE(findings.Listed[1].Text.find("manual.html is not in the payload"), std::string::npos);

  // Without a licence and without the warning page the wizard waits on an empty licence.
  findings = LintInstallScript(Change(7, "Show Warning Screen=0"), &payload);
  EXPECT_EQ(findings.Listed[0].Level, FindingLevel::Warning) << Describe(findings);
}

TEST(LintInstallScript, ListsBeyondTheKeyBufferAreReported) {
  std::string script = kGoodScript;
  script += "[WorkStation]\n";  // line 29
  for (int i = 0; i < 1000; ++i) script += "Item number " + std::to_string(i) + "=notes.exe~<INSTALLDIR>\n";
  ScriptFindings findings = LintInstallScript(script);
  ASSERT_EQ(findings.Listed.size(), 1u) << Describe(findings);
  EXPECT_NE(findings.Listed[0].Text.find("not read"), std::string::npos);
  // "Item number N" with its zero takes 14 to 16 bytes; 8190 bytes hold 518 of them.
  EXPECT_EQ(findings.Listed[0].Line, 30 + 518);
}

// No script can make the list grow without bound: every finding is counted,
// the earliest are listed in line order (a finding of the whole file first).
TEST(LintInstallScript, ListsTheEarliestFindingsAndCountsThemAll) {
  std::string script;
  for (int i = 0; i < 3000; ++i) script += "[Other " + std::to_string(i % 1500) + "]\n";
  ScriptFindings findings = LintInstallScript(script);
  EXPECT_EQ(findings.Warnings, 3001u);  // 3000 headers and the missing [Setup - Main]
  EXPECT_EQ(findings.Errors, 1u);       // nothing names the install directory
  ASSERT_EQ(findings.Listed.size(), ScriptFindings::kListed);
  EXPECT_EQ(findings.Listed[0].Line, 0);
  EXPECT_EQ(findings.Listed[1].Line, 0);
  for (size_t i = 2; i < findings.Listed.size(); ++i) EXPECT_EQ(findings.Listed[i].Line, static_cast<int>(i - 1));
  // The summary writes "1 error" in the singular.
  EXPECT_EQ(findings.Summary(), "1 error, 3001 warnings, 0 notes");
}

// Some cases share a text. "Licence=accept" alone gives a line-1 warning for a key outside any
// section and a line-0 warning for the missing section, and each case checks one of them.
TEST(LintAnswersFile, KeysOutsideTheSectionAndUnknownKeys) {
  struct Case {
    const char* text;
    int line;
    FindingLevel level;
    const char* says;
  } cases[] = {
      {"Licence=accept\n", 1, FindingLevel::Warning, "reads only the keys below [Answers]"},
      {"Licence=accept\n", 0, FindingLevel::Warning, "no [Answers] section"},
      {"[Answer]\nLicence=accept\n", 1, FindingLevel::Warning, "did you mean [Answers]"},
      {"[Answers]\nLicense=accept\n", 2, FindingLevel::Warning, "did you mean \"Licence\""},
      {"[Answers]\nLicence=acept\n", 2, FindingLevel::Error, "Licence=acept is not one of accept, decline"},
      {"[Answers]\nFinish=launch\nFinish=reboot\n", 3, FindingLevel::Warning, "only the first is read"},
  };
  for (const Case& c : cases) {
    ScriptFindings findings = LintAnswersFile(c.text);
    bool found = false;
    for (const ScriptFinding& f : findings.Listed)
      found = found || (f.Line == c.line && f.Level == c.level && f.Text.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << c.text << Describe(findings);
  }
  // A complete answers file gives no finding, including a Desktop value with "; " in it.
  EXPECT_TRUE(LintAnswersFile("[Answers]\nLicence=accept\nFinish=return\nDesktop=Notes; Manual\n").empty());
}

// A name that differs by a blank, by case and '_' for blank, or by one letter maps to a known
// name. A name with no close match, or the empty name, maps to "".
TEST(NearestName, OnlyNamesCloseEnoughToBeAMisspelling) {
  const std::vector<std::string> known = {"Install Dir", "Launch", "Folder", "Header"};
  EXPECT_EQ(NearestName("InstallDir", known), "Install Dir");
  EXPECT_EQ(NearestName("install_dir", known), "Install Dir");
  EXPECT_EQ(NearestName("Lunch", known), "Launch");
  EXPECT_EQ(NearestName("Colour", known), "");
  EXPECT_EQ(NearestName("", known), "");
}

}  // namespace
}  // namespace zub
