// Layout and script look of the main screen, headless.
#include <gtest/gtest.h>

#include "setup/tests/setup_fixture.h"

namespace zub::testing {
namespace {

TEST_F(SetupRunTest, LayoutFollowsTheWindowSize) {
  WriteDistribution("[Setup - Main]\r\nHeader=Big\r\nHeader Font Size=40\r\n", {});
  struct Seen {
    int width, height, iconLeft, iconTop, copyrightTop, copyrightHeight, copyrightWidth, header1Top, header1Height,
        header2Top;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    seen.push_back({main->Width(), main->Height(), main->Image1.Left(), main->Image1.Top(),
                    main->Setup_Copyright.Top(), main->Setup_Copyright.Height(), main->Setup_Copyright.Width(),
                    main->Setup_Header.Top(), main->Setup_Header.Height(), main->Setup_Header2.Top()});
  };
  int builtInHeight = 0;
  configure = [&](TMainSetup& m) { builtInHeight = m.Setup_Header.Height(); };
  backend_->At(100, [&] {
    look();
    main->SetBounds(0, 0, 800, 600);
    main->FormResize();
    look();
    main->Image1.DblClick();
  });
  Run();
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.iconLeft, s.width - 48);
    EXPECT_EQ(s.iconTop, 8);
    EXPECT_EQ(s.copyrightTop, s.height - s.copyrightHeight - 10);
    EXPECT_EQ(s.copyrightWidth, s.width);
    EXPECT_EQ(s.header1Top, 1);
    EXPECT_EQ(s.header2Top, 1 + s.header1Height + 2);
  }
  EXPECT_EQ(seen[0].width, 1024);
  // A 40-point header is taller than the built-in 26 points, and the second line moves with it.
  EXPECT_GT(seen[0].header1Height, builtInHeight);
}

TEST_F(SetupRunTest, ScriptLookIsAppliedToTheHeadersAndGradient) {
  WriteDistribution(
      "[Setup - Main]\r\nHeader=Title\r\nHeader Font Name=Arial\r\nHeader Font Color=0xFF\r\n"
      "Header Font Shadow=$00FF00\r\nHeader2=Second\r\nHeader2 Font Size=12\r\nDither From=255\r\nDither To=65280\r\n",
      {});
  backend_->At(100, [&] {
    EXPECT_EQ(main->Setup_Header.Caption(), "Title");
    EXPECT_EQ(main->Setup_Header.Font().Name, "Arial");
    EXPECT_EQ(main->Setup_Header.Font().Size, 26);
    EXPECT_EQ(main->Setup_Header.Font().Color, ui::clRed);
    EXPECT_EQ(main->Setup_Header.ShadowColor(), ui::clLime);
    EXPECT_EQ(main->Setup_Header.ShadowSize(), 2);
    EXPECT_EQ(main->Setup_Header2.Caption(), "Second");
    EXPECT_EQ(main->Setup_Header2.Font().Name, "Times New Roman");
    EXPECT_EQ(main->Setup_Header2.Font().Size, 12);
    EXPECT_EQ(main->MainScreen.StartColor(), ui::clRed);
    EXPECT_EQ(main->MainScreen.EndColor(), ui::clLime);
    EXPECT_EQ(main->Color(), ui::clRed);
    EXPECT_TRUE(main->Timer1.Enabled());
    main->Image1.DblClick();
  });
  Run();
}

TEST_F(SetupRunTest, MissingScriptKeepsTheBuiltInLook) {
  FileSys().ChangeDirectory(sourceDir);
  backend_->At(100, [&] {
    EXPECT_EQ(main->Setup_Header.Caption(), kBuiltInHeader);
    EXPECT_EQ(main->Setup_Header2.Caption(), kBuiltInHeader2);
    EXPECT_EQ(main->MainScreen.StartColor(), ui::clBlue);
    EXPECT_EQ(main->SourceDir, sourceDir + "\\");
    EXPECT_EQ(main->WorkDir, windowsDir + "\\Temp\\z");
    EXPECT_EQ(main->RootDir, windowsDir.substr(0, 3));
    EXPECT_TRUE(main->ParamDir.empty());
    main->Image1.DblClick();
  });
  Run({});
}

}  // namespace
}  // namespace zub::testing
