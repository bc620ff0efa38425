// The whole program on the headless backend: start, preparing window, the
// wizard's turn, close, with the exact boxes shown.
#include <gtest/gtest.h>

#include "base/ansi_string.h"
#include "setup/tests/setup_fixture.h"

namespace zub::testing {
namespace {

using ui::BoxAnswer;
using ui::BoxKind;

// The hook runs on each message pass of the headless backend. `preparing` is null before `Run`
// configures the main screen and after it returns, so those passes are skipped. A value is
// appended only when it differs from the last one, so `gauge` holds the progress sequence without
// repeats, and `maxValue` keeps the gauge's last reported maximum.
TEST_F(SetupRunTest, CompleteRunExpandsFlatAndEndsWithTheCompletionMessage) {
  WriteDistribution(kScript, ThreeFiles());
  std::vector<int> gauge;
  int maxValue = 0;
  backend_->OnProcessMessages = [&](int) {
    if (!preparing) return;
    maxValue = preparing->gauge.MaxValue();
    int p = preparing->gauge.Progress();
    if (gauge.empty() || gauge.back() != p) gauge.push_back(p);
  };
  EXPECT_EQ(Run().Result, SetupResult::Installed);

  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompleted});
  EXPECT_EQ(Boxes()[0].Caption, "Zub - Setup");
  EXPECT_EQ(wizard.shown, 1);
  EXPECT_TRUE(wizard.applied);
  // Every file directly in the work folder, with the setup program and script.
  std::map<std::string, std::string> expected = {{"readme.txt", "read me"},
                                                 {"app.exe", Filler(30000, 1)},
                                                 {"data.bin", Filler(5000, 2)},
                                                 {"install.exe", "MZ setup program stand-in"},
                                                 {"install.cfg", kScript}};
  // `FakeWizard` filled this map when the wizard was shown, keyed by lower-case name, with "<dir>"
  // for folders. Any subfolder or leftover file in the work folder would make the maps differ.
  EXPECT_EQ(wizard.workFolder, expected);
  // 0, 1, 2 around the two copies, then one step per file.
  EXPECT_EQ(gauge, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // The maximum is one above the last progress value the hook saw (5): two copies plus three files
  // give the steps counted in `gauge`.
  EXPECT_EQ(maxValue, 6);
  // `Run` installs `RequestRestart` as a counter. `kScript` names a Launch program, so no restart
  // is preselected and none may be requested.
  EXPECT_EQ(restarts, 0);
  // The work folder is emptied at the close.
  EXPECT_FALSE(NativeFileSys().DirectoryExists(WorkDir()));
}

// `selectReboot` makes `ShowWizard` set `reboot` before it reports `Installed`. The restart
// message then replaces the completion message, and exactly one restart is requested.
TEST_F(SetupRunTest, RestartChoiceShowsOnlyTheRestartMessage) {
  WriteDistribution(kScript, ThreeFiles());
  wizard.selectReboot = true;
  EXPECT_EQ(Run().Result, SetupResult::Installed);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Zubcraft is about to RE-BOOT your PC\r\rPlease Remove any floppies "
                                                 "from drive.\r\rClick on OK when ready."});
  EXPECT_EQ(restarts, 1);
}

// `cancel` makes `ShowWizard` call `Cancel` instead of `Installed`, so only the cancel box
// appears.
TEST_F(SetupRunTest, WizardCancellationEndsWithTheCancelMessage) {
  WriteDistribution(kScript, ThreeFiles());
  wizard.cancel = true;
  EXPECT_EQ(Run().Result, SetupResult::Cancelled);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCanceled});
  EXPECT_EQ(restarts, 0);
}

TEST_F(SetupRunTest, AbortDuringExpansionShowsOnlyTheQuestion) {
  // Restart preselected by the script (no launch program): an abort must clear it.
  WriteDistribution("[Setup - Main]\r\nHeader=My Product\r\n[Files]\r\n1=a~<X>\r\n2=b~<X>\r\n3=c~<X>\r\n",
                    {{"c:\\app", {{"a", Filler(40000, 3)}, {"b", Filler(40000, 4)}, {"c", "c"}}}});
  // `clicked` makes the hook act once, even though progress stays at 3 over many message passes.
  bool clicked = false;
  backend_->OnProcessMessages = [&](int) {
    // The user clicks the window while the first file is being written.
    if (preparing && !clicked && preparing->gauge.Progress() == 3) {
      clicked = true;
      // The answer is queued before the click because the click opens the question box at once,
      // and that box takes its answer from `answers`.
      answers.Push(BoxAnswer::Abort);
      preparing->Click();
    }
  };
  EXPECT_EQ(Run().Result, SetupResult::Cancelled);
  ASSERT_TRUE(clicked);
  ASSERT_EQ(Boxes().size(), 1u);
  // The box records both its kind and the answer it received, so the abort is seen as the user's
  // choice.
  EXPECT_EQ(Boxes()[0].Kind, BoxKind::WarningNoAbort);
  EXPECT_EQ(Boxes()[0].Text, "Abort Setup Process ?");
  EXPECT_EQ(Boxes()[0].Answer, BoxAnswer::Abort);
  EXPECT_EQ(wizard.shown, 0);
  EXPECT_FALSE(wizard.reboot);
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(NativeFileSys().DirectoryExists(WorkDir()));
}

// When the answer is No, the run goes on. The question is still recorded, followed by the normal
// completion box.
TEST_F(SetupRunTest, AnsweringNoToAbortChangesNothing) {
  WriteDistribution(kScript, ThreeFiles());
  bool clicked = false;
  backend_->OnProcessMessages = [&](int) {
    if (preparing && !clicked && preparing->gauge.Progress() == 3) {
      clicked = true;
      answers.Push(BoxAnswer::No);
      preparing->Click();
    }
  };
  EXPECT_EQ(Run().Result, SetupResult::Installed);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Abort Setup Process ?", kCompleted}));
  EXPECT_EQ(wizard.shown, 1);
}

TEST_F(SetupRunTest, ExpansionErrorSkipsTheWizardAndNeverRestarts) {
  auto segments = WriteDistribution(kScript, ThreeFiles());
  // Damage coded data in the middle of the set.
  std::string data = ReadFile(segments[0]);
  // XOR with the nonzero constant 0x5A changes every one of the 64 bytes. For example, 'a' (0x61)
  // becomes 0x3B. The coded data then fails to expand.
  for (size_t i = data.size() / 2; i < data.size() / 2 + 64; ++i) data[i] = static_cast<char>(data[i] ^ 0x5A);
  WriteFile(segments[0], data);
  SetupOutcome outcome = Run();
  EXPECT_EQ(outcome.Result, SetupResult::Failed);
  // `rfind` with start 0 succeeds only at position 0, so this checks that the cause starts with
  // the prefix.
  EXPECT_EQ(outcome.Cause.rfind("expansion failed: ", 0), 0u) << outcome.Cause;
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error Expanding Files!!", kCanceled}));
  EXPECT_EQ(wizard.shown, 0);
  EXPECT_FALSE(wizard.reboot);  // preselected by the script, cleared by the failure
  EXPECT_EQ(restarts, 0);
}

TEST_F(SetupRunTest, MissingSetupFileIsAnExpansionError) {
  WriteDistribution(kScript, ThreeFiles());
  // Copying `install.exe` into the work folder is part of the expansion. Without it, the run shows
  // the same two boxes as damaged data.
  NativeFileSys().Delete(sourceDir + "\\install.exe");
  EXPECT_EQ(Run().Result, SetupResult::Failed);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error Expanding Files!!", kCanceled}));
}

TEST_F(SetupRunTest, MissingDiskIsAskedForTwiceThenByTheReader) {
  // The layout `{0, {200}}` splits the set into two segment files, which the assert checks. The
  // second file is saved and then deleted to simulate a missing disk.
  auto segments = WriteDistribution(kScript, ThreeFiles(), {0, {200}});
  ASSERT_EQ(segments.size(), 2u);
  std::string disk2 = ReadFile(segments[1]);
  NativeFileSys().Delete(segments[1]);
  answers.Push(BoxAnswer::Ok);
  answers.Push(BoxAnswer::Ok);
  // The user puts the disk in at the reader's box and presses OK.
  answers.Push(BoxAnswer::Ok, [&] { WriteFile(segments[1], disk2); });
  Run();
  ASSERT_EQ(Boxes().size(), 4u);
  EXPECT_EQ(Boxes()[0].Text, "Please Insert Disk #2 into Floppy Drive.");
  EXPECT_EQ(Boxes()[0].Kind, BoxKind::Message);
  EXPECT_EQ(Boxes()[1].Text, "Please Insert Disk #2 into Floppy Drive.");
  EXPECT_EQ(Boxes()[2].Kind, BoxKind::ErrorOkCancel);
  EXPECT_NE(Boxes()[2].Text.find("\"disk.002\""), std::string::npos) << Boxes()[2].Text;
  EXPECT_EQ(Boxes()[3].Text, kCompleted);
  EXPECT_EQ(wizard.workFolder.count("data.bin"), 1u);
}

TEST_F(SetupRunTest, WrongFirstDiskCopiesTheSetupFilesAgainAndRestartsTheGauge) {
  auto segments = WriteDistribution(kScript, ThreeFiles(), {0, {200}});
  ASSERT_EQ(segments.size(), 2u);
  std::string disk1 = ReadFile(segments[0]);
  // The first segment file now holds the second's bytes. The reader rejects it, and the answer's
  // action restores the real first disk.
  WriteFile(segments[0], ReadFile(segments[1]));  // the second disk is in the drive
  std::vector<int> gauge;
  backend_->OnProcessMessages = [&](int) {
    // Progress is recorded only while the preparing window is visible. After the retry the gauge
    // starts again at 0, so the setup-file copies (0, 1, 2) appear twice.
    if (!preparing || !preparing->Visible()) return;
    int p = preparing->gauge.Progress();
    if (gauge.empty() || gauge.back() != p) gauge.push_back(p);
  };
  answers.Push(BoxAnswer::Ok, [&] { WriteFile(segments[0], disk1); });
  EXPECT_EQ(Run().Result, SetupResult::Installed);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].Kind, BoxKind::ErrorOkCancel);
  EXPECT_NE(Boxes()[0].Text.find("Incorrect segmented mounted!"), std::string::npos) << Boxes()[0].Text;
  EXPECT_EQ(Boxes()[1].Text, kCompleted);
  EXPECT_EQ(gauge, (std::vector<int>{0, 1, 2, 0, 1, 2, 3, 4, 5}));
}

TEST_F(SetupRunTest, MissingDiskNeverInsertedCancels) {
  auto segments = WriteDistribution(kScript, ThreeFiles(), {0, {200}});
  NativeFileSys().Delete(segments[1]);
  answers.Push(BoxAnswer::Ok);
  answers.Push(BoxAnswer::Ok);
  // Cancel at the reader's box ends the expansion. The five boxes are two insert messages, the
  // reader's box, the expansion error and the cancel message.
  answers.Push(BoxAnswer::Cancel);
  // The reader gives up and the expansion fails, as its box says.
  EXPECT_EQ(Run().Result, SetupResult::Failed);
  std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[3], "Error Expanding Files!!");
  EXPECT_EQ(texts[4], kCanceled);
  EXPECT_EQ(wizard.shown, 0);
}

TEST_F(SetupRunTest, IconDoubleClickInTheFirstSecondCancels) {
  WriteDistribution(kScript, ThreeFiles());
  // The call is scheduled at 500 on the backend's clock, before the expansion starts. It leaves
  // exactly as the cancel box reports, and the work folder is removed.
  backend_->At(500, [&] { main->programIcon.DblClick(); });
  EXPECT_EQ(Run().Result, SetupResult::Cancelled);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCanceled});
  EXPECT_EQ(wizard.shown, 0);
  EXPECT_EQ(restarts, 0);  // the script preselected the restart; the cancellation cleared it
  EXPECT_FALSE(NativeFileSys().DirectoryExists(WorkDir()));
}

// The screen has no border: Escape and Alt+F4 do what the icon's double-click
// does, other keys nothing.
TEST_F(SetupRunTest, EscapeAndAltF4LeaveAsTheIconDoes) {
  const struct {
    const char* name;
    int key;
    bool alt;
    bool leaves;
  } cases[] = {
      {"Escape", ui::vkEscape, false, true}, {"Alt+F4", ui::vkF4, true, true},
      {"F4", ui::vkF4, false, false},        {"Alt+Escape", ui::vkEscape, true, false},
      {"Enter", 0x0D, false, false},
  };
  // Each case needs a new backend because a finished run ends its loop. The distribution is
  // written again because a run with `sourceDir` as its argument removes it. `wizard` lives across
  // cases, so `shown` is reset at the end of each case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewBackend();
    WriteDistribution(kScript, ThreeFiles());
    bool handled = false;
    backend_->At(500, [&] { handled = main->DoKeyDown(c.key, c.alt); });
    EXPECT_EQ(Run().Result, c.leaves ? SetupResult::Cancelled : SetupResult::Installed);
    // `DoKeyDown` returns whether it handled the key. Only the leaving keys may report true.
    EXPECT_EQ(handled, c.leaves);
    EXPECT_EQ(BoxTexts().back(), c.leaves ? kCanceled : kCompleted);
    EXPECT_EQ(wizard.shown, c.leaves ? 0 : 1);
    wizard.shown = 0;
  }
  // After a failed start the screen stays up until it is left.
  NewBackend();
  // The missing directory makes the start fail. Escape, sent at 2000, is then the only way the run
  // ends.
  backend_->At(2000, [&] { main->DoKeyDown(ui::vkEscape, false); });
  EXPECT_EQ(Run({root / "no such directory"}).Result, SetupResult::Failed);
  EXPECT_EQ(BoxTexts().back(), kCanceled);
}

TEST_F(SetupRunTest, BadDirectoryArgumentIsAFailedStart) {
  WriteDistribution(kScript, ThreeFiles());
  std::string header;
  // The state is checked while the failed screen is still up: no source, no work folder, the start
  // timer off and the built-in header. The double-click then leaves.
  backend_->At(2000, [&] {
    header = main->header.Caption();
    EXPECT_TRUE(main->SourceDir.empty());
    EXPECT_TRUE(main->WorkDir.empty());
    EXPECT_FALSE(main->startTimer.Enabled());
    main->programIcon.DblClick();
  });
  SetupOutcome outcome = Run({root / "no such directory"});
  EXPECT_EQ(outcome.Result, SetupResult::Failed);
  EXPECT_EQ(outcome.Cause.rfind("error: ", 0), 0u) << outcome.Cause;
  ASSERT_EQ(Boxes().size(), 2u);
  // The failure shows as an exception box with the program's caption, followed by the cancel
  // message.
  EXPECT_EQ(Boxes()[0].Kind, BoxKind::Exception);
  EXPECT_EQ(Boxes()[0].Caption, "Zub - Setup");
  EXPECT_FALSE(Boxes()[0].Text.empty());
  EXPECT_EQ(Boxes()[1].Text, kCanceled);
  EXPECT_EQ(header, kBuiltInHeader);
  EXPECT_EQ(wizard.shown, 0);
  // The directory given by the user is untouched.
  EXPECT_TRUE(NativeFileSys().FileExists(sourceDir + "\\install.cfg"));
}

// Both templates hold `same.txt`. Expansion is flat, so the later archive's copy overwrites the
// first. `sub\deep.txt` lands as `deep.txt`, and no `sub` folder is made.
TEST_F(SetupRunTest, SameFileNameFromTwoTemplatesLeavesTheLaterOne) {
  WriteDistribution(kScript, {{"c:\\one", {{"same.txt", "first"}, {"sub\\deep.txt", "deep"}}},
                              {"d:\\two\\three", {{"same.txt", "second"}}}});
  Run();
  EXPECT_EQ(wizard.workFolder["same.txt"], "second");
  EXPECT_EQ(wizard.workFolder["deep.txt"], "deep");
  EXPECT_EQ(wizard.workFolder.count("sub"), 0u);
}

TEST_F(SetupRunTest, ArgumentDirectoryLosesOnlyTheDistributionFiles) {
  auto segments = WriteDistribution(kScript, ThreeFiles(), {0, {200}});
  WriteFile(sourceDir + "\\my letter.doc", "keep me");
  Run();
  // Only `install.exe`, `install.cfg` and the segment files are deleted. Other files keep the
  // folder in place.
  EXPECT_TRUE(NativeFileSys().FileExists(sourceDir + "\\my letter.doc"));
  EXPECT_FALSE(NativeFileSys().FileExists(sourceDir + "\\install.exe"));
  EXPECT_FALSE(NativeFileSys().FileExists(sourceDir + "\\install.cfg"));
  for (const std::string& s : segments) EXPECT_FALSE(NativeFileSys().FileExists(s)) << s;
}

TEST_F(SetupRunTest, ArgumentDirectoryHoldingOnlyTheDistributionIsRemoved) {
  WriteDistribution(kScript, ThreeFiles());
  Run();
  // When nothing but the distribution was in the folder, the folder itself is removed.
  EXPECT_FALSE(NativeFileSys().DirectoryExists(sourceDir));
}

TEST_F(SetupRunTest, WithoutArgumentTheSourceDirectoryStays) {
  WriteDistribution(kScript, ThreeFiles());
  FileSys().ChangeDirectory(sourceDir);
  // With no argument, the current folder is the source, and its files are left in place.
  Run({});
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompleted});
  EXPECT_TRUE(NativeFileSys().FileExists(sourceDir + "\\install.cfg"));
}

// Started without an argument from a folder that holds no script (D:\install.exe
// typed at C:\>), the program finds its distribution beside itself; a folder
// named on the command line, or a current folder with a script, stays the source.
TEST_F(SetupRunTest, SourceIsTheProgramsFolderOnlyWhenTheCurrentOneHoldsNoScript) {
  // The `program` field feeds `MainScreen::ProgramFile`. `scriptInOther` decides whether `other`
  // holds an `install.cfg`. The expected source ends with a backslash.
  const std::string other = root / "other";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string current;
    std::string program;  // the program's own file; empty: not known
    bool scriptInOther;
    std::string expectedSource;
    SetupResult expected;
  } cases[] = {
      {"started from another folder", {}, other, sourceDir + "\\install.exe", false, sourceDir + "\\",
       SetupResult::Installed},
      {"current folder holds a script", {}, sourceDir, other + "\\install.exe", true, sourceDir + "\\",
       SetupResult::Installed},
      {"folder named on the command line", {other}, sourceDir, sourceDir + "\\install.exe", false, other + "\\",
       SetupResult::Failed},
      {"own file not known", {}, other, "", false, other + "\\", SetupResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewBackend();
    WriteDistribution(kScript, ThreeFiles());
    if (!NativeFileSys().DirectoryExists(other)) NativeFileSys().MakeDirectory(other);
    // An earlier case may have left a script in `other`, so it is removed when this case needs
    // none.
    if (c.scriptInOther) WriteFile(other + "\\install.cfg", "[Setup - Main]\r\nHeader=Other\r\n");
    else if (NativeFileSys().FileExists(other + "\\install.cfg")) NativeFileSys().Delete(other + "\\install.cfg");
    ASSERT_TRUE(FileSys().ChangeDirectory(c.current));
    std::string source;
    // The lambda captures `c` by reference. That is valid because `c` outlives the `Run` below.
    configure = [&](MainScreen& m) { m.ProgramFile = [&c] { return c.program; }; };
    // The source folder is read at 500, while the main screen still exists. The two failing cases
    // show that a source without a distribution fails even though it was chosen.
    backend_->At(500, [&] { source = main->SourceDir; });
    EXPECT_EQ(Run(c.args).Result, c.expected);
    EXPECT_TRUE(SameText(source, c.expectedSource)) << source;
  }
}

// ---- the picture ----

struct PictureCase {
  const char* name;
  const char* bitmapFile;
  const char* align;  // lines for [Setup - Main]
  bool gif;
  // The expected frame left: 20 from the left edge, 1024/2 - 115/2 centred (512 - 57, since
  // integer halving drops the remainder), or 20 from the right edge.
  int left;  // with the headless 1024-pixel screen
};

class PictureTest : public SetupRunTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTest, ShownAtTheFirstFileAfterItAndPlacedByAlignment) {
  const PictureCase& c = GetParam();
  // Both pictures are 40 x 30. The GIF has two frames, to exercise the animated display.
  std::string picture = c.gif ? ui::testing::MakeGif(40, 30, {{1, 10}, {2, 10}}) : ui::testing::MakeBmp(40, 30, 0xFF);
  std::string script = std::string("[Setup - Main]\r\nHeader=My Product\r\nBitmap File=") + c.bitmapFile + "\r\n" +
                       c.align + "[Files]\r\n1=a~<X>\r\n2=pic~<X>\r\n3=b~<X>\r\n4=c~<X>\r\n";
  WriteDistribution(script, {{"c:\\x", {{"a.txt", "a"}, {c.bitmapFile, picture}, {"b.txt", "b"}, {"c.txt", "c"}}}});
  int shownAt = -1;
  int left = 0, top = 0, width = 0, height = 0, headerTop = 0;
  bool gifShown = false, stillShown = false;
  // Values are captured only on the first pass where the frame is visible. Once `shownAt` is set,
  // later passes return early.
  backend_->OnProcessMessages = [&](int) {
    if (!preparing || shownAt >= 0 || !main->pictureFrame.Visible()) return;
    shownAt = preparing->gauge.Progress();
    left = main->pictureFrame.Left();
    top = main->pictureFrame.Top();
    width = main->pictureFrame.Width();
    height = main->pictureFrame.Height();
    headerTop = main->secondHeader.Top();
    gifShown = main->animatedPicture.Visible();
    stillShown = main->stillPicture.Visible();
  };
  Run();
  // Files: a (3), the picture (4), b (5): shown when b is about to be written.
  EXPECT_EQ(shownAt, 5);
  EXPECT_EQ(gifShown, c.gif);
  EXPECT_EQ(stillShown, !c.gif);
  EXPECT_EQ(top, headerTop + 30);
  // A GIF sizes its display; the still picture keeps 105 x 105.
  EXPECT_EQ(width, c.gif ? 50 : 115);
  EXPECT_EQ(height, c.gif ? 40 : 115);
  EXPECT_EQ(left, c.left);
}

// Align Center beats Align Left. "Align Left=0" places the frame at the right. The mixed-case
// extension "GiF" still selects the animated display. Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(
    Alignments, PictureTest,
    ::testing::Values(PictureCase{"left_by_default", "pic.bmp", "", false, 20},
                      PictureCase{"centre", "pic.bmp", "Align Center=1\r\n", false, 512 - 57},
                      PictureCase{"centre_wins", "pic.bmp", "Align Center=1\r\nAlign Left=1\r\n", false, 512 - 57},
                      PictureCase{"right", "pic.bmp", "Align Left=0\r\n", false, 1024 - 115 - 20},
                      PictureCase{"gif_any_case", "Anim.GiF", "Align Left=0\r\n", true, 1024 - 50 - 20}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture is shown only when the file after it is about to be written. As the last file, it
// never is.
TEST_F(SetupRunTest, PictureThatIsTheLastFileIsNotShown) {
  WriteDistribution("[Setup - Main]\r\nBitmap File=pic.bmp\r\n",
                    {{"c:\\x", {{"a.txt", "a"}, {"pic.bmp", ui::testing::MakeBmp(4, 4, 0)}}}});
  bool everShown = false;
  // `main` is checked because the hook also runs outside `Run`, when `main` is null.
  backend_->OnProcessMessages = [&](int) {
    if (main && main->pictureFrame.Visible()) everShown = true;
  };
  Run();
  EXPECT_FALSE(everShown);
}

TEST_F(SetupRunTest, LabelOfThePreparingWindow) {
  WriteDistribution(kScript, ThreeFiles());
  std::string label;
  backend_->OnProcessMessages = [&](int) {
    // The label is taken once, on the first pass with the window visible.
    if (preparing && preparing->Visible() && label.empty()) label = preparing->messageLabel.Caption();
  };
  Run();
  EXPECT_EQ(label,
            "My Product Setup is preparing the Zub Install Wizard which will guide you in the rest of you setup "
            "process.\rPlease Standby.");
}

TEST_F(SetupRunTest, SegmentNumbersAboveNineHundredNinetyNineAreRefused) {
  WriteDistribution(kScript, ThreeFiles());
  // The call is scheduled from `configure`, so it is queued only once the main screen and
  // preparing window exist. Number 1000 must throw `ESegError`. Number 999 must form the name with
  // extension ".999". The double-click then ends the run.
  configure = [&](MainScreen& m) {
    backend_->At(10, [&] {
      EXPECT_THROW(preparing->SegmentBefore(smExpand, "", 1000), ESegError);
      preparing->SegmentBefore(smExpand, "", 999);  // the last supported number is formed normally
      EXPECT_EQ(ExtractFileExt(preparing->DiskFileName), ".999");
      main->programIcon.DblClick();
    });
  };
  Run();
  ASSERT_GE(Boxes().size(), 1u);
  // The first recorded box names segment 999, the number passed to `SegmentBefore` above.
  EXPECT_NE(Boxes()[0].Text.find("999"), std::string::npos);
}

}  // namespace
}  // namespace zub::testing
