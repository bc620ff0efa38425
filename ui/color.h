// Colours as the forms store them: $00BBGGRR, or a system colour code
// (the high bit set, the low byte a COLOR_* index).
#pragma once

#include <cstdint>
#include <vector>

namespace zub::ui {

using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
// "No colour": transparent parts, unset values.
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);

constexpr bool IsSystemColor(TColor c) { return (static_cast<uint32_t>(c) & 0xFF000000u) == 0x80000000u; }

// The $00BBGGRR value of a colour; system colours are looked up in the running
// system's scheme.
uint32_t ColorToRGB(TColor color);

constexpr int RedOf(uint32_t rgb) { return rgb & 0xFF; }
constexpr int GreenOf(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
constexpr int BlueOf(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
constexpr uint32_t MakeRGB(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// One horizontal band of a gradient: rows [Top, Bottom) in one colour.
struct ColorBand {
  int Top;
  int Bottom;
  uint32_t Rgb;
};

// The bands of a vertical gradient over `height` rows: `steps` bands stacked
// from the top, band i covering rows round(H*i/steps) to round(H*(i+1)/steps)
// and coloured start + (end - start) * i / (steps - 1) per channel, rounded to
// nearest (halves away from zero). Bands of no rows are kept, so band i is
// always element i.
std::vector<ColorBand> GradientBands(int height, TColor from, TColor to, int steps = 255);

// The colours of a gradient of `steps` colours from `from` to `to` (first and
// last exact), as used across a title bar.
std::vector<uint32_t> GradientColors(TColor from, TColor to, int steps);

}  // namespace zub::ui
