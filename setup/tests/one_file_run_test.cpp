// The whole program started from a one-file program: it reads its script and
// segments from its own file, runs as from a folder, never asks for a disk,
// and refuses a damaged program before anything is touched.
#include <gtest/gtest.h>

#include "script/profile_reader.h"
#include "setup/tests/setup_fixture.h"
#include "testing/one_file_programs.h"

namespace zub::testing {
namespace {

using ui::BoxKind;

class OneFileRunTest : public SetupRunTest {
 protected:
  // The distribution of WriteDistribution bound into one program (the first
  // segments of the set only, when segmentCount says so); sourceDir is left empty.
  // The stored script ends in scriptPadding comment bytes.
  void WriteProgram(const TSegLayout& layout = {}, size_t segmentCount = 0, size_t scriptPadding = 0) {
    const std::vector<std::string> segments =
        WriteDistribution(kScript, ThreeFiles(), layout);
    StoredBytes stored = {{"install.cfg", ReadFile(sourceDir + "\\install.cfg") + std::string(scriptPadding, ';')}};
    for (size_t i = 0; i < segments.size() && (segmentCount == 0 || i < segmentCount); ++i)
      stored.push_back({ExtractFileName(segments[i]), ReadFile(segments[i])});
    for (const FindEntry& e : NativeFileSys().Enumerate(sourceDir + "\\*.*")) NativeFileSys().Delete(sourceDir + "\\" + e.Name);
    NativeFileSys().MakeDirectory(root / "download");
    program = root / "download\\Setup.exe";
    setupProgram = ProgramImage(4096);
    bytes = OneFileBytes(setupProgram, stored);
    WriteFile(program, bytes);
    configure = [this](MainScreen& m) {
      m.ProgramFile = [this] { return program; };
      m.OnShow = [this, show = m.OnShow] {
        if (show) show();
        sourceSeen = main->SourceDir;
        sourceIsProgram = main->SourceIsProgram();
      };
    };
  }

  std::string program, setupProgram, bytes, sourceSeen;
  bool sourceIsProgram = false;
};

TEST_F(OneFileRunTest, RunsFromItsOwnFileAsFromAFolder) {
  WriteProgram({0, {300, 9000}});
  // Started without an argument, in a folder that holds another distribution's script.
  WriteFile(sourceDir + "\\install.cfg", "[Setup - Main]\r\nHeader=Somebody Else\r\n");
  FileSys().ChangeDirectory(sourceDir);
  Run({});
  EXPECT_TRUE(sourceIsProgram);
  EXPECT_EQ(sourceSeen, program + "\\");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompleted});
  EXPECT_EQ(wizard.shown, 1);
  // The setup program in the work folder, for the install run to copy, is
  // the program without what it carries.
  std::map<std::string, std::string> expected = {{"readme.txt", "read me"},
                                                 {"app.exe", Filler(30000, 1)},
                                                 {"data.bin", Filler(5000, 2)},
                                                 {"install.exe", setupProgram},
                                                 {"install.cfg", kScript}};
  EXPECT_EQ(wizard.workFolder, expected);
  EXPECT_EQ(ReadFile(program), bytes);
  EXPECT_FALSE(NativeFileSys().DirectoryExists(WorkDir()));
  // The view is gone with the program: the process's file system is its own again.
  EXPECT_FALSE(FileSys().FileExists(program + "\\install.cfg"));
}

TEST_F(OneFileRunTest, ASetThatGoesOnPastTheProgramFailsWithoutAskingForADisk) {
  WriteProgram({0, {300}}, 1);
  Run();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error Expanding Files!!", kCanceled}));
  EXPECT_EQ(wizard.shown, 0);
}

TEST_F(OneFileRunTest, DamagedProgramSaysWhyAndEndsWithoutTouchingAnything) {
  WriteProgram();
  // The command-line directory holds files that must stay.
  WriteFile(sourceDir + "\\install.exe", "an older setup program");
  WriteFile(sourceDir + "\\install.cfg", kScript);
  WriteFile(program, bytes.substr(0, bytes.size() - 100));
  Run();
  EXPECT_TRUE(sourceSeen.empty());
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].Kind, BoxKind::Exception);
  EXPECT_EQ(Boxes()[0].Text, "The setup program " + program +
                                 " is damaged: it ends without the trailer that lists its stored files: it was cut "
                                 "short, or something was added at its end. Nothing was installed; get the setup "
                                 "program again.");
  EXPECT_EQ(Boxes()[1].Text, kCanceled);
  EXPECT_EQ(wizard.shown, 0);
  EXPECT_FALSE(NativeFileSys().DirectoryExists(windowsDir + "\\Temp"));
  EXPECT_EQ(ReadFile(sourceDir + "\\install.exe"), "an older setup program");
  EXPECT_EQ(ReadFile(sourceDir + "\\install.cfg"), kScript);
}

// The script is read whole: a program that carries one larger than any
// script may be was not made by zub pack, and is refused as damaged.
TEST_F(OneFileRunTest, ProgramWithAScriptTooLargeToReadIsRefused) {
  WriteProgram({}, 0, kMaxProfileBytes);
  Run();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].Text, "The setup program " + program +
                                 " is damaged: the install script it carries is larger than 256 KB. Nothing was "
                                 "installed; get the setup program again.");
  EXPECT_EQ(Boxes()[1].Text, kCanceled);
  EXPECT_EQ(wizard.shown, 0);
  EXPECT_FALSE(NativeFileSys().DirectoryExists(windowsDir + "\\Temp"));
}

}  // namespace
}  // namespace zub::testing
