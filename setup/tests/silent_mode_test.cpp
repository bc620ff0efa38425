// The silent mode's own logic: the command line, the answers file and the
// rule by which boxes are answered and failures recognised.
#include <gtest/gtest.h>

#include "script/profile_reader.h"
#include "setup/silent_mode.h"

namespace zub::testing {
namespace {

TEST(SilentCommandLine, SplitsOptionsFromTheSourceDirectory) {
  SetupCommandLine c = ParseSetupCommandLine({"/silent", "/ANSWERS=C:\\a b\\answers.ini", "D:\\dist", "/Log=x.log", "extra"});
  EXPECT_TRUE(c.Silent);
  EXPECT_TRUE(c.HasAnswers);
  EXPECT_EQ(c.AnswersFile, "C:\\a b\\answers.ini");
  EXPECT_TRUE(c.HasLog);
  EXPECT_EQ(c.LogFile, "x.log");
  EXPECT_EQ(c.ProgramArgs, (std::vector<std::string>{"D:\\dist", "extra"}));

  SetupCommandLine none = ParseSetupCommandLine({});
  EXPECT_FALSE(none.Silent);
  EXPECT_TRUE(none.ProgramArgs.empty());
}

TEST(SilentCommandLine, RefusesAnUnknownOptionByName) {
  for (const char* bad : {"/QUIET", "/SILENTLY", "/ANSWERS", "/LOGFILE=x", "/"}) {
    try {
      ParseSetupCommandLine({"/SILENT", bad, "C:\\dist"});
      ADD_FAILURE() << bad << " was accepted";
    } catch (const EUnknownOption& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("Unknown option ") + bad + " "), std::string::npos) << e.what();
    }
  }
}

SilentAnswers Parse(const std::string& text) {
  ProfileReader r(text);
  return ParseAnswers(r);
}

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
  EXPECT_TRUE(AnswerNamesShortcut(a.Desktop, "read me"));
  EXPECT_FALSE(AnswerNamesShortcut(a.Desktop, "Read"));
}

TEST(SilentAnswersFile, RefusesValuesItDoesNotKnow) {
  for (const char* line : {"Licence=acept", "InstallType=minimal", "FolderDesktop=yes", "Finish=restart",
                           "Overwrite=nope"}) {
    EXPECT_THROW(Parse(std::string("[Answers]\r\n") + line + "\r\n"), EAnswersError) << line;
  }
}

struct BoxCase {
  ui::BoxKind Kind;
  std::string Text;
  bool Overwrite;
  ui::BoxAnswer Expected;
  bool Fails;
};

TEST(SilentBoxes, AnswersEveryBoxByTheRule) {
  const BoxCase cases[] = {
      {ui::BoxKind::Confirm, "File Already Exists (a.txt). Overwrite?", true, ui::BoxAnswer::Yes, false},
      {ui::BoxKind::Confirm, "File Already Exists (a.txt). Overwrite?", false, ui::BoxAnswer::No, false},
      {ui::BoxKind::Confirm, "Create New Directory for Installation [C:\\x] ?", false, ui::BoxAnswer::Yes, false},
      {ui::BoxKind::Message, "Please Insert Disk #2 into Floppy Drive.", true, ui::BoxAnswer::Ok, false},
      {ui::BoxKind::ErrorOkCancel, "Unable to locate \"disk.002\" on this segment!", true, ui::BoxAnswer::Cancel, true},
      {ui::BoxKind::InputBox, "Directory Path:", true, ui::BoxAnswer::Cancel, true},
      {ui::BoxKind::WarningNoAbort, "Abort Setup Process ?", true, ui::BoxAnswer::No, false},
      {ui::BoxKind::Message, "Error Expanding Files!!", true, ui::BoxAnswer::Ok, true},
      {ui::BoxKind::Exception, "Input/output error", true, ui::BoxAnswer::Ok, true},
      {ui::BoxKind::Message, "Your installation was canceled!", true, ui::BoxAnswer::Ok, false},
  };
  for (const BoxCase& c : cases) {
    SilentAnswers answers;
    answers.Overwrite = c.Overwrite;
    SilentLog log;
    SilentAnswerSource source(answers, log);
    ui::BoxRecord box;
    box.Kind = c.Kind;
    box.Text = c.Text;
    std::string value;
    EXPECT_EQ(source.Answer(box, value), c.Expected) << c.Text;
    EXPECT_EQ(source.Failed(), c.Fails) << c.Text;
  }
}

}  // namespace
}  // namespace zub::testing
