/*
 * Draws the wizard's button glyphs and page pictures in code rather than loading them. Each
 * picture starts as a transparent canvas of zeroed ARGB pixels and is painted with clipped
 * rectangle fills. It is then handed over once as a one-frame picture: a bitmap for the 16 x 16
 * glyphs and an icon for the 32 x 32 pictures.
 */
#include "setup/wizard_pictures.h"

#include <cstdlib>
#include <vector>

namespace zub {

namespace {

struct Canvas {
  int W, H;
  std::vector<uint32_t> Px;
  Canvas(int w, int h) : W(w), H(h), Px(static_cast<size_t>(w) * h, 0) {}
  void Set(int x, int y, uint32_t argb) {
    // Points off the canvas are dropped, so fills may safely run past its edges.
    if (x >= 0 && y >= 0 && x < W && y < H) Px[static_cast<size_t>(y) * W + x] = argb;
  }
  // Fills the half-open rectangle x0..x1-1 by y0..y1-1; an empty or inverted range paints nothing.
  void Fill(int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, argb);
  }
  // Moves the pixels out, so it must be the last call on a canvas.
  ui::TPicture Done(ui::TPictureFormat format = ui::TPictureFormat::Bitmap) {
    return ui::TPicture::FromFrames(format, W, H, {{std::move(Px), 0}});
  }
};

// A solid arrow pointing left or right, in a 16 x 16 glyph.
ui::TPicture Arrow(bool right, uint32_t color) {
  Canvas c(16, 16);
  // The head's columns have heights 12, 10, ..., 2, narrowing to a point at x 14 (right) or x 1
  // (left); the shaft fills rows 6 to 9.
  for (int i = 0; i < 6; ++i) {
    int x = right ? 9 + i : 6 - i;
    c.Fill(x, 2 + i, x + 1, 14 - i, color);
  }
  c.Fill(right ? 2 : 7, 6, right ? 9 : 14, 10, color);
  return c.Done();
}

}  // namespace

ui::TPicture ButtonGlyph(WizardGlyph glyph) {
  switch (glyph) {
    case WizardGlyph::Back:
      return Arrow(false, 0xFF1F4FC0);
    case WizardGlyph::Next:
      return Arrow(true, 0xFF1F4FC0);
    case WizardGlyph::Cancel: {
      Canvas c(16, 16);
      // Two diagonals of three-pixel columns, the second mirrored at 15 - i, cross to form an X.
      for (int i = 2; i < 14; ++i) {
        c.Fill(i, i - 1, i + 1, i + 2, 0xFFC02020);
        c.Fill(15 - i, i - 1, 16 - i, i + 2, 0xFFC02020);
      }
      return c.Done();
    }
    case WizardGlyph::Install: {
      Canvas c(16, 16);
      // A tick.
      for (int i = 0; i < 4; ++i) c.Fill(2 + i, 7 + i, 3 + i, 10 + i, 0xFF208020);
      for (int i = 0; i < 8; ++i) c.Fill(6 + i, 10 - i, 7 + i, 13 - i, 0xFF208020);
      return c.Done();
    }
  }
  // Reached only for a value outside the enum, which gets an empty picture.
  return {};
}

ui::TPicture WarningPicture() {
  Canvas c(32, 32);
  const uint32_t edge = 0xFF303030, fill = 0xFFF0D020;
  for (int y = 3; y < 29; ++y) {
    // The half-width grows from 0 at the apex to 13 at y 28 (25 * 14 / 26). The edge stays two
    // pixels wide on each side, and the top two rows and the base are edge only.
    int half = (y - 3) * 14 / 26;
    c.Fill(16 - half - 1, y, 16 + half + 1, y + 1, edge);
    if (y > 4 && y < 28) c.Fill(16 - half + 1, y, 16 + half - 1, y + 1, fill);
  }
  // The exclamation mark: a bar on rows 11 to 21 and a dot on rows 24 to 25.
  c.Fill(15, 11, 17, 22, edge);
  c.Fill(15, 24, 17, 26, edge);
  return c.Done(ui::TPictureFormat::Icon);
}

ui::TPicture FolderPicture() {
  Canvas c(32, 32);
  const uint32_t edge = 0xFF604010, fill = 0xFFF0C040, light = 0xFFF8E090;
  // The tab, then the body overlapping it, then a lighter band on the body's top two rows.
  c.Fill(3, 7, 13, 11, edge);
  c.Fill(4, 8, 12, 11, fill);
  c.Fill(3, 10, 29, 27, edge);
  c.Fill(4, 11, 28, 26, fill);
  c.Fill(4, 11, 28, 13, light);
  return c.Done(ui::TPictureFormat::Icon);
}

ui::TPicture ComputerPicture() {
  Canvas c(32, 32);
  const uint32_t edge = 0xFF303030, body = 0xFFC0C0C0, screen = 0xFF2060C0;
  c.Fill(3, 3, 29, 22, edge);
  c.Fill(4, 4, 28, 21, body);
  c.Fill(6, 6, 26, 19, screen);
  c.Fill(13, 22, 19, 25, edge);
  c.Fill(7, 25, 25, 28, edge);
  c.Fill(8, 26, 24, 27, body);
  return c.Done(ui::TPictureFormat::Icon);
}

}  // namespace zub
