// Layout and script look of the main screen, headless.
#include <gtest/gtest.h>

#include "setup/tests/setup_fixture.h"

namespace zub::testing {
namespace {

// Two snapshots are taken, one at the starting size and one after resizing to 800 by 600, and the
// same layout rules must hold in both.
TEST_F(SetupRunTest, LayoutFollowsTheWindowSize) {
  WriteDistribution("[Setup - Main]\r\nHeader=Big\r\nHeader Font Size=40\r\n", {});
  struct Seen {
    int width, height, iconLeft, iconTop, copyrightTop, copyrightHeight, copyrightWidth, header1Top, header1Height,
        header2Top;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    seen.push_back({main->Width(), main->Height(), main->programIcon.Left(), main->programIcon.Top(),
                    main->copyrightLine.Top(), main->copyrightLine.Height(), main->copyrightLine.Width(),
                    main->header.Top(), main->header.Height(), main->secondHeader.Top()});
  };
  int builtInHeight = 0;
  // The header height is read when the screen is handed to configure; the 40-point header is
  // compared against it below.
  configure = [&](MainScreen& m) { builtInHeight = m.header.Height(); };
  backend_->At(100, [&] {
    look();
    main->SetBounds(0, 0, 800, 600);
    // FormResize is called by hand after SetBounds, so the second snapshot sees the layout redone
    // for the new size.
    main->FormResize();
    look();
    main->programIcon.DblClick();
  });
  Run();
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    // The icon keeps 48 from the right edge: at width 1024 its left is 976, at 800 it is 752.
    EXPECT_EQ(s.iconLeft, s.width - 48);
    EXPECT_EQ(s.iconTop, 8);
    EXPECT_EQ(s.copyrightTop, s.height - s.copyrightHeight - 10);
    EXPECT_EQ(s.copyrightWidth, s.width);
    EXPECT_EQ(s.header1Top, 1);
    // The second header sits 2 below the first: a first header of height 40 at top 1 puts it at
    // 43.
    EXPECT_EQ(s.header2Top, 1 + s.header1Height + 2);
  }
  // Only the first snapshot, taken before SetBounds, has the starting width.
  EXPECT_EQ(seen[0].width, 1024);
  // A 40-point header is taller than the built-in 26 points, and the second line moves with it.
  EXPECT_GT(seen[0].header1Height, builtInHeight);
}

TEST_F(SetupRunTest, ScriptLookIsAppliedToTheHeadersAndGradient) {
  // Colors are given as 0xFF, $00FF00 and decimal 255 and 65280, and each pair must yield the same
  // color.
  WriteDistribution(
      "[Setup - Main]\r\nHeader=Title\r\nHeader Font Name=Arial\r\nHeader Font Color=0xFF\r\n"
      "Header Font Shadow=$00FF00\r\nHeader2=Second\r\nHeader2 Font Size=12\r\nDither From=255\r\nDither To=65280\r\n",
      {});
  backend_->At(100, [&] {
    EXPECT_EQ(main->header.Caption(), "Title");
    EXPECT_EQ(main->header.Font().Name, "Arial");
    // With no Header Font Size key, the built-in 26 stays.
    EXPECT_EQ(main->header.Font().Size, 26);
    EXPECT_EQ(main->header.Font().Color, ui::clRed);
    EXPECT_EQ(main->header.ShadowColor(), ui::clLime);
    EXPECT_EQ(main->header.ShadowSize(), 2);
    EXPECT_EQ(main->secondHeader.Caption(), "Second");
    EXPECT_EQ(main->secondHeader.Font().Name, "Times New Roman");
    EXPECT_EQ(main->secondHeader.Font().Size, 12);
    EXPECT_EQ(main->background.StartColor(), ui::clRed);
    EXPECT_EQ(main->background.EndColor(), ui::clLime);
    // The form color follows the Dither From color.
    EXPECT_EQ(main->Color(), ui::clRed);
    EXPECT_TRUE(main->startTimer.Enabled());
    main->programIcon.DblClick();
  });
  Run();
}

TEST_F(SetupRunTest, MissingScriptKeepsTheBuiltInLook) {
  // The script is not written, and Run({}) gives no argument, so the built-in texts and colors are
  // expected.
  FileSys().ChangeDirectory(sourceDir);
  backend_->At(100, [&] {
    EXPECT_EQ(main->header.Caption(), kBuiltInHeader);
    EXPECT_EQ(main->secondHeader.Caption(), kBuiltInHeader2);
    EXPECT_EQ(main->background.StartColor(), ui::clBlue);
    EXPECT_EQ(main->SourceDir, sourceDir + "\\");
    EXPECT_EQ(main->WorkDir, windowsDir + "\\Temp\\z");
    // RootDir is the first three characters of windowsDir.
    EXPECT_EQ(main->RootDir, windowsDir.substr(0, 3));
    EXPECT_TRUE(main->ParamDir.empty());
    main->programIcon.DblClick();
  });
  Run({});
}

}  // namespace
}  // namespace zub::testing
