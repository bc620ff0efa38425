/*
 * Turns form colours into $00BBGGRR values and builds vertical gradients from them. ColorToRGB
 * first resolves system colours to the running scheme. Blend then interpolates each channel with
 * RoundDiv, so GradientBands and GradientColors both produce the start and end colours exactly.
 */
#include "ui/color.h"

#include <windows.h>

namespace zub::ui {

uint32_t ColorToRGB(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(color & 0xFF) & 0xFFFFFF;
  return static_cast<uint32_t>(color) & 0xFFFFFF;
}

namespace {

// Rounds num/den to the nearest integer, halves away from zero (den > 0).
int RoundDiv(long long num, long long den) {
  // Example: 7/2 gives (14+2)/4 = 4, and -7/2 gives -((14+2)/4) = -4, so halves round away from
  // zero.
  if (num >= 0) return static_cast<int>((2 * num + den) / (2 * den));
  return -static_cast<int>((-2 * num + den) / (2 * den));
}

uint32_t Blend(uint32_t a, uint32_t b, int i, int last) {
  // A one-step gradient (last 0) is just the start colour, which avoids dividing by zero.
  if (last <= 0) return a;
  auto channel = [&](int ca, int cb) { return ca + RoundDiv(static_cast<long long>(cb - ca) * i, last); };
  return MakeRGB(channel(RedOf(a), RedOf(b)), channel(GreenOf(a), GreenOf(b)), channel(BlueOf(a), BlueOf(b)));
}

}  // namespace

std::vector<ColorBand> GradientBands(int height, TColor from, TColor to, int steps) {
  std::vector<ColorBand> bands;
  if (steps <= 0) return bands;
  uint32_t a = ColorToRGB(from), b = ColorToRGB(to);
  bands.reserve(steps);
  for (int i = 0; i < steps; ++i) {
    // Example: height 10 and 3 steps give bands [0,3), [3,7) and [7,10). Each band's bottom is the
    // next band's top, so no row is skipped or painted twice.
    int top = RoundDiv(static_cast<long long>(height) * i, steps);
    int bottom = RoundDiv(static_cast<long long>(height) * (i + 1), steps);
    bands.push_back({top, bottom, Blend(a, b, i, steps - 1)});
  }
  return bands;
}

std::vector<uint32_t> GradientColors(TColor from, TColor to, int steps) {
  std::vector<uint32_t> colors;
  uint32_t a = ColorToRGB(from), b = ColorToRGB(to);
  // Steps of zero or less give an empty vector through the loop alone.
  for (int i = 0; i < steps; ++i) colors.push_back(Blend(a, b, i, steps - 1));
  return colors;
}

}  // namespace zub::ui
