/*
 * Draws the program's pictures pixel by pixel into 32 x 32 ARGB canvases and hands the pixel
 * vectors to TPicture::FromFrames: one frame for the icon and eight 100 ms frames for the
 * animation.
 */
#include "setup/resources.h"

#include <cmath>

namespace zub {

namespace {

constexpr uint32_t kClear = 0x00000000;

struct Canvas {
  int W, H;
  std::vector<uint32_t> Px;
  Canvas(int w, int h) : W(w), H(h), Px(static_cast<size_t>(w) * h, kClear) {}
  void Set(int x, int y, uint32_t argb) {
    // Points outside the canvas are dropped, so shapes may overhang the edges.
    if (x >= 0 && y >= 0 && x < W && y < H) Px[static_cast<size_t>(y) * W + x] = argb;
  }
  // Half-open ranges: columns x0 to x1-1 and rows y0 to y1-1.
  void Fill(int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, argb);
  }
  // A pixel is lit when its centre, offset by 0.5, lies within r of (cx, cy).
  void Disc(double cx, double cy, double r, uint32_t argb) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) Set(x, y, argb);
  }
};

}  // namespace

ui::TPicture ProgramIcon() {
  Canvas c(32, 32);
  const uint32_t dark = 0xFF202040, box = 0xFFC08030, boxLight = 0xFFE0B060, arrow = 0xFF2050E0;
  // The open box.
  c.Fill(4, 16, 28, 30, dark);
  c.Fill(5, 17, 27, 29, box);
  c.Fill(5, 17, 27, 19, boxLight);
  // The arrow going down into it.
  c.Fill(13, 2, 19, 14, dark);
  c.Fill(14, 3, 18, 14, arrow);
  for (int i = 0; i < 7; ++i) {
    // Row i of the arrow head fills 9+i to 22-i, one pixel narrower on each side per row, with
    // dark pixels just outside it; the last row, i = 6, fills 15 to 16 and is all dark.
    c.Fill(9 + i, 12 + i, 23 - i, 13 + i, i == 6 ? dark : arrow);
    c.Set(9 + i - 1, 12 + i, dark);
    c.Set(23 - i, 12 + i, dark);
  }
  return ui::TPicture::FromFrames(ui::TPictureFormat::Icon, 32, 32, {{std::move(c.Px), 0}});
}

ui::TPicture PreparingAnimation() {
  std::vector<ui::TPictureFrame> frames;
  const double pi = 3.14159265358979;
  for (int f = 0; f < 8; ++f) {
    Canvas c(32, 32);
    for (int d = 0; d < 8; ++d) {
      double a = d * pi / 4 - pi / 2;
      // Dot d is lit in frame d, and age counts frames since then: in frame 2, dot 1 has age 1 and
      // dot 3 has age 7. Dot 0 sits at the top and the dots are 45 degrees apart.
      int age = (f - d + 8) % 8;  // the lit dot and a fading tail behind it
      uint32_t color = age == 0 ? 0xFF1040E0 : age == 1 ? 0xFF5070E0 : age == 2 ? 0xFF90A0E8 : 0xFFC8C8D0;
      c.Disc(16 + 11 * std::cos(a), 16 + 11 * std::sin(a), age == 0 ? 3.6 : 3.0, color);
    }
    frames.push_back({std::move(c.Px), 100});
  }
  return ui::TPicture::FromFrames(ui::TPictureFormat::Gif, 32, 32, std::move(frames));
}

}  // namespace zub
