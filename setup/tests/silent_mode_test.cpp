// The silent mode's own logic: the command line, the answers file and the
// rule by which boxes are answered and failures recognised.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "archive/arc_writer.h"
#include "base/file_system.h"
#include "script/profile_reader.h"
#include "segment/seg_writer.h"
#include "setup/main_screen.h"
#include "setup/silent_mode.h"
#include "setup/preparing_window.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"
#include "ui/application.h"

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

// A whole silent run on a small distribution; the log tells why the
// expansion failed on its own line after the box.
class SilentExpansionFailureTest : public ::testing::Test {
 protected:
  TempDir root;
  std::string windowsDir = root / "win";
  std::string sourceDir = root / "src";
  std::string logFile = root / "run.log";

  void SetUp() override {
    NativeFileSys().MakeDirectory(windowsDir);
    WriteDistribution();
  }
  // The run removes the distribution's files from the directory it was given.
  void WriteDistribution() {
    NativeFileSys().MakeDirectory(sourceDir);
    WriteFile(sourceDir + "\\install.exe", "MZ setup program stand-in");
    WriteFile(sourceDir + "\\install.cfg", "[Setup - Main]\r\nHeader=Fault\r\n[Files]\r\n1=big.bin~<INSTALLDIR>\r\n");
    MemoryStream arc;
    TArcWriter writer(arc, "LH5");
    TArcMemberDef def;
    def.Name = "big.bin";
    writer.AddBytes(def, std::string(50000, 'b') + std::string(50000, 'c'));
    writer.Finish();
    TSegSetArchive a;
    a.Template = "c:\\app\\*.*";
    a.ScanNames = {"big.bin"};
    a.ArchiveData = arc.Data();
    WriteSegmentSet(sourceDir, "disk", {a}, {});
  }

  // The log's lines, without their line ends.
  std::vector<std::string> Run() {
    SetupCommandLine c;
    c.Silent = true;
    c.HasLog = true;
    c.LogFile = logFile;
    c.ProgramArgs = {sourceDir};
    std::string saved = FileSys().CurrentDirectory();
    EXPECT_EQ(kExitFailed, RunSilentSetup(c, [this](MainScreen& m) { m.WindowsDir = [this] { return windowsDir; }; }));
    FileSys().ChangeDirectory(saved);
    std::vector<std::string> lines;
    std::string text = ReadFile(logFile);
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  // The line after the expansion's error box, or "" when there is none.
  static std::string LineAfterTheBox(const std::vector<std::string>& lines) {
    auto box = std::find(lines.begin(), lines.end(), "box message \"Error Expanding Files!!\" -> OK");
    if (box == lines.end() || box + 1 == lines.end()) {
      ADD_FAILURE() << "no line after the expansion's error box";
      return "";
    }
    return *(box + 1);
  }
};

TEST_F(SilentExpansionFailureTest, AMissingOrUnreadableScriptIsNamed) {
  for (bool asDirectory : {false, true}) {
    SCOPED_TRACE(asDirectory ? "install.cfg is a directory" : "install.cfg is missing");
    WriteDistribution();
    std::string cfg = sourceDir + "\\install.cfg";
    NativeFileSys().Delete(cfg);
    if (asDirectory) NativeFileSys().MakeDirectory(cfg);
    NativeFileSys().Delete(logFile);
    EXPECT_EQ("expansion failed: Cannot open file " + cfg, LineAfterTheBox(Run()));
  }
}

TEST_F(SilentExpansionFailureTest, AFullDiskSaysSoAndNamesTheFile) {
  // big.bin takes 1000 bytes, then the system says the disk is full.
  FailingWritesFileSystem fs("big.bin", 1000, kDiskFullCode);
  std::vector<std::string> lines;
  {
    ScopedFileSys scoped(&fs);
    lines = Run();
  }
  EXPECT_EQ("expansion failed: Not enough disk space to expand " + windowsDir + "\\Temp\\z\\big.bin",
            LineAfterTheBox(lines));
}

}  // namespace
}  // namespace zub::testing
