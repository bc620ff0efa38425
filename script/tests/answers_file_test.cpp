// The answers file of a silent run as the setup program reads it.
#include "script/answers_file.h"

#include <gtest/gtest.h>

#include "script/profile_reader.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

// Reads the text through ProfileReader and hands the reader to ParseAnswers, so each test sees the
// answers exactly as the silent run reads them.
SilentAnswers Parse(const std::string& text) {
  ProfileReader r(text);
  return ParseAnswers(r);
}

// The only section is [Other], so no answers are read: every field keeps its default, and
// Overwrite is the one that defaults to true.
TEST(SilentAnswersFile, DefaultsWhenEveryKeyIsMissing) {
  SilentAnswers a = Parse("[Other]\r\nLicence=accept\r\n");
  EXPECT_FALSE(a.AcceptLicence);
  EXPECT_EQ(a.Destination, "");
  EXPECT_EQ(a.InstallType, InstallTypeAnswer::Preselected);
  EXPECT_FALSE(a.FolderStartMenu);
  EXPECT_FALSE(a.FolderDesktop);
  EXPECT_FALSE(a.HasDesktop);
  EXPECT_FALSE(a.HasStartMenu);
  EXPECT_EQ(a.Finish, FinishAnswer::Preselected);
  EXPECT_TRUE(a.Overwrite);
}

TEST(SilentAnswersFile, ReadsEveryKey) {
  // "[answers]" and "Licence=Accept" match in any letter case. The blanks around Destination are
  // trimmed, and Desktop is split at ";" with the empty name after the last one dropped.
  SilentAnswers a = Parse(
      "[answers]\r\nLicence=Accept\r\nDestination= D:\\Apps\\Demo \r\nInstallType=workstation\r\n"
      "FolderStartMenu=1\r\nFolderDesktop=1\r\nDesktop=Zub Demo; Read Me ;\r\nStartMenu=\r\nFinish=REBOOT\r\n"
      "Overwrite=no\r\n");
  EXPECT_TRUE(a.AcceptLicence);
  EXPECT_EQ(a.Destination, "D:\\Apps\\Demo");
  EXPECT_EQ(a.InstallType, InstallTypeAnswer::Workstation);
  EXPECT_TRUE(a.FolderStartMenu);
  EXPECT_TRUE(a.FolderDesktop);
  EXPECT_TRUE(a.HasDesktop);
  EXPECT_EQ(a.Desktop, (std::vector<std::string>{"Zub Demo", "Read Me"}));
  // Present but empty: no Start-menu shortcut at all.
  EXPECT_TRUE(a.HasStartMenu);
  EXPECT_TRUE(a.StartMenu.empty());
  EXPECT_EQ(a.Finish, FinishAnswer::Reboot);
  EXPECT_FALSE(a.Overwrite);
  // Shortcut names match in any letter case but only as whole names: "Read" does not name "Read
  // Me".
  EXPECT_TRUE(AnswerNamesShortcut(a.Desktop, "read me"));
  EXPECT_FALSE(AnswerNamesShortcut(a.Desktop, "Read"));
}

TEST(SilentAnswersFile, RefusesValuesItDoesNotKnow) {
  for (const char* line : {"Licence=acept", "InstallType=minimal", "FolderDesktop=yes", "Finish=restart",
                           "Overwrite=nope"}) {
    // Each unknown value throws EAnswersError instead of falling back on the default.
    EXPECT_THROW(Parse(std::string("[Answers]\r\n") + line + "\r\n"), EAnswersError) << line;
  }
}

// An answers file that cannot be read stops the silent run with its reason,
// instead of running it on the defaults.
TEST(SilentAnswersFile, OneThatCannotBeReadWhole) {
  testing::TempDir dir;
  // The kMaxProfileBytes of ";" padding push the file past the limit even though its first lines
  // are valid.
  testing::WriteFile(dir / "big.ini", "[Answers]\r\nLicence=accept\r\n" + std::string(kMaxProfileBytes, ';'));
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {dir / "missing.ini", "Cannot open answers file"},
      {dir.Path(), "Cannot open answers file"},
      {dir / "big.ini", "is larger than 256 KB"},
  };
  for (const Case& c : cases) {
    try {
      LoadAnswers(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const EAnswersError& e) {
      // The message must carry both the reason and the path.
      EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.path), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
}  // namespace zub
