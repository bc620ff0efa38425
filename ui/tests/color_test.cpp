/*
 * Checks the colour helpers. GradientBands splits a height into 255 bands, with each edge at
 * i*height/255 rounded, and colours each band channel by channel from the start colour to the end
 * colour. ColorToRGB turns system colour codes into plain RGB. GradientColors gives a list of
 * colours whose first and last are exact.
 */
#include <gtest/gtest.h>

#include "ui/color.h"

namespace zub::ui {
namespace {

TEST(GradientBands, BandsTileTheHeightWithRoundedEdges) {
  // Height 0 is included: all 255 bands are then empty, yet the first still starts at 0 and the
  // last ends at the height.
  for (int height : {0, 1, 100, 254, 255, 256, 600, 768, 1000}) {
    auto bands = GradientBands(height, clBlue, clBlack);
    ASSERT_EQ(bands.size(), 255u);
    EXPECT_EQ(bands.front().Top, 0);
    EXPECT_EQ(bands.back().Bottom, height);
    for (size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].Top, bands[i - 1].Bottom) << height << " " << i;
  }
  // 768 rows: band 1 covers round(768/255)=3 to round(1536/255)=6.
  auto b = GradientBands(768, clBlue, clBlack);
  EXPECT_EQ(b[1].Top, 3);
  EXPECT_EQ(b[1].Bottom, 6);
  // 100 rows: band 3 from round(1.176)=1 to round(1.569)=2, band 2 empty (round(0.784)=1 to 1).
  b = GradientBands(100, clBlue, clBlack);
  EXPECT_EQ(b[2].Top, 1);
  EXPECT_EQ(b[2].Bottom, 1);
  EXPECT_EQ(b[3].Top, 1);
  EXPECT_EQ(b[3].Bottom, 2);
}

TEST(GradientBands, ColoursRunFromStartToEndPerChannel) {
  struct Case {
    TColor from, to;
    int band;
    uint32_t rgb;
  } cases[] = {
      {clBlue, clBlack, 0, 0xFF0000},
      {clBlue, clBlack, 254, 0x000000},
      // -255*127/254 = -127.5 rounds away from zero to -128: 255 - 128 = 127
      {clBlue, clBlack, 127, 0x7F0000},
      {clBlack, clWhite, 1, 0x010101},
      {clBlack, clWhite, 127, 0x808080},
      // Each channel on its own: red 255->0, green 0->254, blue 10->20.
      {static_cast<TColor>(0x0A00FF), static_cast<TColor>(0x14FE00), 127, MakeRGB(127, 127, 15)},
  };
  for (const Case& c : cases) {
    // With 255 bands, each channel of band i is from + (to - from) * i / 254, so band 254 is
    // exactly the end colour; in the last case blue gives 10 + 10*127/254 = 15.
    auto bands = GradientBands(500, c.from, c.to);
    EXPECT_EQ(bands[c.band].Rgb, c.rgb) << std::hex << c.from << " " << c.to << " band " << std::dec << c.band;
  }
}

TEST(ColorToRGB, SystemCodesBecomeTheSchemeColour) {
  // Masking with 0xFFFFFF changes nothing, so the resolved colour has no high byte left from the
  // system code.
  EXPECT_EQ(ColorToRGB(clHighlight), ColorToRGB(clHighlight) & 0xFFFFFF);
  EXPECT_FALSE(IsSystemColor(ColorToRGB(clBtnFace)));
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  // A gradient from a system colour starts at its RGB value.
  auto bands = GradientBands(10, clBtnFace, clBlack);
  EXPECT_EQ(bands[0].Rgb, ColorToRGB(clBtnFace));
}

TEST(GradientColors, FirstAndLastExact) {
  // Navy 0x800000 and blue 0xFF0000 both have red and green at 0; the loop below checks that the
  // blue byte never falls from one colour to the next.
  auto colors = GradientColors(clNavy, clBlue, 64);
  ASSERT_EQ(colors.size(), 64u);
  EXPECT_EQ(colors.front(), 0x800000u);
  EXPECT_EQ(colors.back(), 0xFF0000u);
  for (size_t i = 1; i < colors.size(); ++i) EXPECT_GE(BlueOf(colors[i]), BlueOf(colors[i - 1]));
}

}  // namespace
}  // namespace zub::ui
