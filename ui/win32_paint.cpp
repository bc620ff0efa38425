/*
 * Draws the model's controls with GDI. Font handles are created once per name, size, bold and
 * italic, with the face swapped for an installed one. The routines draw gradients, shadowed
 * labels, alpha-blended picture frames, gauges, bevels, container backgrounds, a gradient title
 * bar, owner-drawn check list items and flat buttons, and convert a picture into an icon. Each
 * routine selects its font or bitmap into the device context and puts the previous one back before
 * it returns.
 */
#include "ui/win32_paint.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "base/ansi_string.h"
#include "ui/application.h"
#include "ui/win32_backend.h"

namespace zub::ui {

// ---- fonts ----

namespace {

int CALLBACK FoundFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Returning 0 stops the enumeration at the first face that matches.
  return 0;
}

bool FaceInstalled(const std::string& face) {
  // A face of LF_FACESIZE characters or more does not fit lfFaceName together with its terminator,
  // so it counts as not installed. An empty face also counts as not installed.
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExA(dc, &lf, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

const std::vector<std::string>& SimilarFaces(const std::string& name) {
  static const std::vector<std::string> serif = {"Times New Roman", "Liberation Serif", "DejaVu Serif", "Times",
                                                 "Georgia", "Nimbus Roman"};
  static const std::vector<std::string> heavy = {"Arial Black", "Franklin Gothic Heavy", "Haettenschweiler",
                                                 "Liberation Sans Narrow", "DejaVu Sans Condensed", "Arial",
                                                 "Liberation Sans", "DejaVu Sans"};
  static const std::vector<std::string> mono = {"Courier New", "Liberation Mono", "DejaVu Sans Mono", "Courier"};
  static const std::vector<std::string> sans = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial",
                                                "Liberation Sans", "DejaVu Sans"};
  // The order of the tests decides the family. For example, "Arial Black" is caught by BLACK
  // before anything else. "MS Sans Serif" contains SERIF but also SANS, so it falls through to the
  // sans list. "Garamond" goes to the serif list.
  std::string upper = UpperCase(name);
  if (Pos("IMPACT", upper) || Pos("BLACK", upper) || Pos("HEAVY", upper)) return heavy;
  if (Pos("MONO", upper) || Pos("COURIER", upper) || Pos("CONSOL", upper)) return mono;
  if ((Pos("SERIF", upper) && !Pos("SANS", upper)) || Pos("TIMES", upper) || Pos("ROMAN", upper) ||
      Pos("GEORGIA", upper) || Pos("GARAMOND", upper))
    return serif;
  return sans;
}

}  // namespace

std::string ResolveFontFace(const std::string& name) {
  // Each requested name is cached with its result, even when the result is the name itself, so
  // fonts are enumerated only once per name.
  static std::map<std::string, std::string> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::string face = name;
  if (!FaceInstalled(name)) {
    for (const std::string& candidate : SimilarFaces(name))
      if (FaceInstalled(candidate)) {
        face = candidate;
        break;
      }
  }
  cache[name] = face;
  return face;
}

HFONT FontHandle(const TFont& font) {
  // Handles are kept for the life of the process and never deleted. Callers select them into a
  // device context but must not delete them.
  static std::map<std::tuple<std::string, int, bool, bool>, HFONT> fonts;
  auto key = std::make_tuple(font.Name, font.Size, font.Bold, font.Italic);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  std::string face = ResolveFontFace(font.Name);
  std::string upper = UpperCase(face);
  BYTE family = FF_DONTCARE;
  // The family and pitch hint comes from the font family of the requested name: roman for serif,
  // fixed-pitch modern for mono, and swiss for both the heavy and sans groups.
  if (SimilarFaces(font.Name)[0] == "Times New Roman") family = FF_ROMAN | VARIABLE_PITCH;
  else if (SimilarFaces(font.Name)[0] == "Courier New") family = FF_MODERN | FIXED_PITCH;
  else family = FF_SWISS | VARIABLE_PITCH;
  // A negative height asks for the character height in pixels, not the cell height.
  HFONT h = CreateFontA(-font.PixelHeight(), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, font.Italic, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, family,
                        face.c_str());
  fonts[key] = h;
  return h;
}

// ---- pieces ----

namespace {

void FillSolid(HDC dc, const RECT& r, uint32_t rgb) {
  HBRUSH b = CreateSolidBrush(rgb);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

RECT BoundsOf(const TControl& c) { return RECT{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()}; }

UINT AlignmentFlags(TAlignment a) {
  switch (a) {
    case TAlignment::Center: return DT_CENTER;
    case TAlignment::RightJustify: return DT_RIGHT;
    default: return DT_LEFT;
  }
}

}  // namespace

void PaintBevel(HDC dc, RECT& box, TBevelCut cut, int width) {
  if (cut == TBevelCut::None) return;
  uint32_t light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
  if (cut == TBevelCut::Lowered) std::swap(light, dark);
  // Each pass draws a one-pixel frame and shrinks `box` by one pixel. After `width` passes, `box`
  // is the area left inside the bevel, so a later bevel or the caption lands inside it. The bottom
  // and right lines are drawn last, so they own the top-right and bottom-left corners.
  for (int i = 0; i < width; ++i) {
    FillSolid(dc, RECT{box.left, box.top, box.right, box.top + 1}, light);
    FillSolid(dc, RECT{box.left, box.top, box.left + 1, box.bottom}, light);
    FillSolid(dc, RECT{box.left, box.bottom - 1, box.right, box.bottom}, dark);
    FillSolid(dc, RECT{box.right - 1, box.top, box.right, box.bottom}, dark);
    InflateRect(&box, -1, -1);
  }
}

void PaintGradientBands(HDC dc, const RECT& area, const GradientFill& fill) {
  int height = area.bottom - area.top;
  std::vector<ColorBand> bands = GradientBands(height, fill.StartColor(), fill.EndColor(), fill.Steps());
  // On a palette display the bands' colours go into a palette of their own,
  // so the gradient does not fall back to the few system colours.
  HPALETTE palette = nullptr, oldPalette = nullptr;
  // PALETTEENTRY has four bytes; the fourth is the flags byte, left at 0.
  if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) && !bands.empty()) {
    std::vector<char> buf(sizeof(LOGPALETTE) + bands.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(bands.size());
    for (size_t i = 0; i < bands.size(); ++i)
      lp->palPalEntry[i] = {static_cast<BYTE>(RedOf(bands[i].Rgb)), static_cast<BYTE>(GreenOf(bands[i].Rgb)),
                            static_cast<BYTE>(BlueOf(bands[i].Rgb)), 0};
    palette = CreatePalette(lp);
    oldPalette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  for (const ColorBand& band : bands) {
    // Band Top and Bottom are offsets from area.top. An empty band is skipped.
    if (band.Bottom <= band.Top) continue;
    // PALETTERGB makes GDI match the colour against the palette selected above instead of
    // dithering it with system colours.
    HBRUSH b = CreateSolidBrush(palette ? PALETTERGB(RedOf(band.Rgb), GreenOf(band.Rgb), BlueOf(band.Rgb)) : band.Rgb);
    RECT r{area.left, area.top + band.Top, area.right, area.top + band.Bottom};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The previous palette is selected back in before this one is deleted, because a palette cannot
  // be deleted while it is still selected.
  if (palette) {
    SelectPalette(dc, oldPalette, FALSE);
    DeleteObject(palette);
  }
}

void PaintShadowText(HDC dc, const TLabel& label, RECT box) {
  if (!label.Transparent()) FillSolid(dc, box, ColorToRGB(label.Color()));
  HGDIOBJ old = SelectObject(dc, FontHandle(label.Font()));
  SetBkMode(dc, TRANSPARENT);
  UINT flags = AlignmentFlags(label.Alignment()) | (label.WordWrap() ? DT_WORDBREAK : 0);
  const std::string& text = label.Caption();
  // Only labels of the ShadowLabel type with a positive shadow size get a shadow. The grey text
  // for a disabled label is applied only in the plain branch.
  if (auto* rx = dynamic_cast<const ShadowLabel*>(&label); rx && rx->ShadowSize() > 0) {
    int s = rx->ShadowSize();
    int dx = 0, dy = 0;
    switch (rx->ShadowPos()) {
      case TShadowPosition::LeftTop: dx = -s, dy = -s; break;
      case TShadowPosition::LeftBottom: dx = -s, dy = s; break;
      case TShadowPosition::RightBottom: dx = s, dy = s; break;
      case TShadowPosition::RightTop: dx = s, dy = -s; break;
    }
    // The text keeps the corner away from the shadow; the shadow takes the rest.
    RECT textBox = box, shadowBox;
    // Example: with s = 2 and RightBottom, the text box loses 2 px on the right and bottom. The
    // shadow is the same box moved by (2, 2), so both fit inside the label's bounds.
    if (dx > 0) textBox.right -= s; else textBox.left += s;
    if (dy > 0) textBox.bottom -= s; else textBox.top += s;
    shadowBox = textBox;
    OffsetRect(&shadowBox, dx, dy);
    SetTextColor(dc, ColorToRGB(rx->ShadowColor()));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shadowBox, flags);
    SetTextColor(dc, ColorToRGB(label.Font().Color));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textBox, flags);
  } else {
    SetTextColor(dc, ColorToRGB(label.Enabled() ? label.Font().Color : clGrayText));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, flags);
  }
  SelectObject(dc, old);
}

void PaintPictureFrame(HDC dc, const TPicture& picture, int frame, const RECT& dest, bool stretch) {
  if (picture.Empty()) return;
  const TPictureData& data = *picture.Data();
  // Any frame number is clamped into 0..FrameCount-1.
  frame = std::clamp(frame, 0, picture.FrameCount() - 1);
  const std::vector<uint32_t>& px = data.Frames[frame].Pixels;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = data.Width;
  // A negative height makes the DIB top-down, so row 0 of the pixel vector is the top row.
  bi.bmiHeader.biHeight = -data.Height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return;
  // AlphaBlend wants premultiplied colours.
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < px.size(); ++i) {
    uint32_t p = px[i], a = p >> 24;
    // Example: 0x80FF0000 has alpha 128, so red becomes 255*128/255 = 128, which gives 0x80800000.
    // An opaque pixel keeps its colour unchanged.
    uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
    out[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  // Without stretch, the picture is drawn at its own size from the top-left of `dest`. The clip
  // below cuts off whatever falls outside `dest`.
  int w = stretch ? dest.right - dest.left : data.Width, h = stretch ? dest.bottom - dest.top : data.Height;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, dest.left, dest.top, dest.right, dest.bottom);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, dest.left, dest.top, w, h, mem, 0, 0, data.Width, data.Height, blend);
  RestoreDC(dc, saved);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
}

void PaintGauge(HDC dc, const PercentGauge& gauge, const RECT& box) {
  RECT r = box;
  if (gauge.BorderStyle() == TBorderStyle::Single) {
    // Filling the whole box with black (0) and then shrinking it by one pixel leaves a one-pixel
    // black border.
    FillSolid(dc, r, 0);
    InflateRect(&r, -1, -1);
  }
  int width = r.right - r.left;
  // The multiplication is done in 64-bit so a large width times the percentage cannot overflow.
  // Example: a width of 200 at 37% gives 74 filled pixels.
  int filled = static_cast<int>(static_cast<long long>(width) * gauge.PercentDone() / 100);
  FillSolid(dc, RECT{r.left, r.top, r.left + filled, r.bottom}, ColorToRGB(gauge.ForeColor()));
  FillSolid(dc, RECT{r.left + filled, r.top, r.right, r.bottom}, ColorToRGB(gauge.BackColor()));
  if (gauge.ShowText()) {
    std::string text = std::to_string(gauge.PercentDone()) + "%";
    HGDIOBJ old = SelectObject(dc, FontHandle(gauge.Font()));
    SetBkMode(dc, TRANSPARENT);
    // The text reads in the opposite colour over the filled part.
    RECT left{r.left, r.top, r.left + filled, r.bottom}, right{r.left + filled, r.top, r.right, r.bottom};
    // The same centred text is drawn twice, each time clipped to one part. A digit that straddles
    // the fill edge is split between the two colours.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, left.left, left.top, left.right, left.bottom);
    SetTextColor(dc, ColorToRGB(gauge.BackColor()));
    DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RestoreDC(dc, saved);
    saved = SaveDC(dc);
    IntersectClipRect(dc, right.left, right.top, right.right, right.bottom);
    SetTextColor(dc, ColorToRGB(gauge.ForeColor()));
    DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RestoreDC(dc, saved);
    SelectObject(dc, old);
  }
}

void PaintGraphicControl(HDC dc, const TControl& c) {
  RECT box = BoundsOf(c);
  // The first type that matches wins, so GradientFill is tested before the others. The TLabel test
  // also covers ShadowLabel.
  if (auto* fill = dynamic_cast<const GradientFill*>(&c)) {
    PaintGradientBands(dc, box, *fill);
  } else if (auto* label = dynamic_cast<const TLabel*>(&c)) {
    PaintShadowText(dc, *label, box);
  } else if (auto* image = dynamic_cast<const TImage*>(&c)) {
    PaintPictureFrame(dc, image->Picture(), 0, box, image->Stretch());
  } else if (auto* gif = dynamic_cast<const AnimatedImage*>(&c)) {
    PaintPictureFrame(dc, gif->Image(), gif->FrameIndex(), box, gif->Stretch());
  } else if (auto* gauge = dynamic_cast<const PercentGauge*>(&c)) {
    PaintGauge(dc, *gauge, box);
  } else if (auto* bevel = dynamic_cast<const TBevel*>(&c)) {
    RECT r = box;
    switch (bevel->Shape()) {
      // Line shapes get a 2-pixel strip. A 1-wide bevel on that strip makes one light line and one
      // dark line, in the order set by Raised or Lowered. Any other shape gets a bevel around the
      // full bounds.
      case TBevelShape::TopLine: r.bottom = r.top + 2; break;
      case TBevelShape::BottomLine: r.top = r.bottom - 2; break;
      case TBevelShape::LeftLine: r.right = r.left + 2; break;
      case TBevelShape::RightLine: r.left = r.right - 2; break;
      default: break;
    }
    PaintBevel(dc, r, bevel->Style(), 1);
  }
}

void PaintContainerBackground(HDC dc, const TContainer& container, const RECT& client) {
  FillSolid(dc, client, ColorToRGB(container.Color()));
  if (auto* panel = dynamic_cast<const TPanel*>(&container)) {
    RECT r = client;
    // The outer bevel is drawn first, then the inner bevel inside it. The caption is centred in
    // whatever area remains.
    PaintBevel(dc, r, panel->BevelOuter(), panel->BevelWidth());
    PaintBevel(dc, r, panel->BevelInner(), panel->BevelWidth());
    if (!panel->Caption().empty()) {
      HGDIOBJ old = SelectObject(dc, FontHandle(panel->Font()));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ColorToRGB(panel->Font().Color));
      DrawTextA(dc, panel->Caption().c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, old);
    }
  } else if (dynamic_cast<const TGroupBox*>(&container)) {
    HGDIOBJ old = SelectObject(dc, FontHandle(container.Font()));
    SIZE text{};
    GetTextExtentPoint32A(dc, "0", 1, &text);
    RECT frame = client;
    // The etched frame starts half a line of text below the top, so its top edge runs through the
    // middle of the caption.
    frame.top += text.cy / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!container.Caption().empty()) {
      // The caption's opaque background in the container colour hides the frame line behind it,
      // starting 8 px from the left.
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, ColorToRGB(container.Color()));
      SetTextColor(dc, ColorToRGB(container.Font().Color));
      TextOutA(dc, 8, 0, container.Caption().c_str(), static_cast<int>(container.Caption().size()));
    }
    SelectObject(dc, old);
  }
}

void PaintCaptionBar(HWND hwnd, const TForm& form, bool active) {
  const GradientCaption& cp = form.CaptionPainter();
  RECT window;
  GetWindowRect(hwnd, &window);
  LONG exStyle = GetWindowLongA(hwnd, GWL_EXSTYLE);
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
  int frameX = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXSIZEFRAME : SM_CXFIXEDFRAME);
  int frameY = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CYSIZEFRAME : SM_CYFIXEDFRAME);
  int captionHeight = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION) - 1;
  // The coordinates are relative to the window's top-left corner, which is where GetWindowDC
  // places its origin. The bar sits just inside the frame border and is one pixel shorter than the
  // system caption height.
  RECT bar{frameX, frameY, window.right - window.left - frameX, frameY + captionHeight};
  // Leave the system buttons to the system.
  if (style & WS_SYSMENU) bar.right -= GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) + 2;
  if (bar.right <= bar.left) return;
  HDC dc = GetWindowDC(hwnd);
  int width = bar.right - bar.left;
  // Steps is at least 1, so the division below never divides by zero.
  int steps = std::max(1, cp.Steps);
  auto colors = GradientColors(active ? cp.ActiveStart : cp.InactiveStart, active ? cp.ActiveEnd : cp.InactiveEnd, steps);
  for (int i = 0; i < steps; ++i) {
    // Integer band edges leave no gaps. Example: width 100 with 3 steps gives the bands 0-33,
    // 33-66 and 66-100.
    RECT r{bar.left + width * i / steps, bar.top, bar.left + width * (i + 1) / steps, bar.bottom};
    HBRUSH b = CreateSolidBrush(colors[i]);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(active ? cp.ActiveText : cp.InactiveText));
  TFont font;
  font.Name = "MS Sans Serif";
  font.Size = 8;
  font.Bold = true;
  RECT text = bar;
  text.left += 4;
  std::string appName = App().Title();
  HGDIOBJ old = SelectObject(dc, FontHandle(font));
  // The bold "Title - " prefix is measured after it is drawn, and the regular caption starts right
  // after it.
  if (cp.AppNameBold && !appName.empty()) {
    std::string part = appName + " - ";
    DrawTextA(dc, part.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SIZE size{};
    GetTextExtentPoint32A(dc, part.c_str(), static_cast<int>(part.size()), &size);
    text.left += size.cx;
  }
  font.Bold = false;
  SelectObject(dc, FontHandle(font));
  // DT_END_ELLIPSIS ends a caption that is too long with an ellipsis before the reserved button
  // area.
  DrawTextA(dc, form.Caption().c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

HICON IconFromPicture(const TPicture& picture) {
  if (picture.Empty()) return nullptr;
  const TPictureData& data = *picture.Data();
  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof bi;
  bi.bV5Width = data.Width;
  // The DIB is top-down and 32-bit, and its masks match the 0xAARRGGBB layout of picture pixels.
  // This lets frame 0 be copied straight in without conversion.
  bi.bV5Height = -data.Height;
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  HDC dc = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!color) return nullptr;
  std::copy(data.Frames[0].Pixels.begin(), data.Frames[0].Pixels.end(), static_cast<uint32_t*>(bits));
  HBITMAP mask = CreateBitmap(data.Width, data.Height, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect makes its own copies of the bitmaps, so both are deleted here. The caller
  // owns the icon that is returned.
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}


namespace {

void FillColor(HDC dc, const RECT& r, COLORREF rgb) {
  HBRUSH b = CreateSolidBrush(rgb);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Light top-left and dark bottom-right (raised), or the other way (sunken).
void Edge3D(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left lines stop one pixel short, so the bottom-right colour owns those corners.
  FillColor(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillColor(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillColor(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillColor(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// $00BBGGRR to the 0xAARRGGBB of picture pixels, opaque.
uint32_t PixelOf(TColor color) {
  uint32_t rgb = ColorToRGB(color);
  return 0xFF000000u | (static_cast<uint32_t>(RedOf(rgb)) << 16) | (static_cast<uint32_t>(GreenOf(rgb)) << 8) |
         static_cast<uint32_t>(BlueOf(rgb));
}

// The glyph as a disabled button shows it: opaque pixels in a light embossed
// grey, so the picture's shape stays readable.
TPicture GreyedGlyph(const TPicture& glyph) {
  const TPictureData& data = *glyph.Data();
  std::vector<uint32_t> px(data.Frames[0].Pixels.size(), 0);
  const uint32_t shadow = PixelOf(clBtnShadow);
  const uint32_t light = PixelOf(clBtnHighlight);
  // A pixel counts as opaque when its alpha is at least 128. Anything outside the picture counts
  // as transparent.
  auto opaque = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < data.Width && y < data.Height &&
           (data.Frames[0].Pixels[static_cast<size_t>(y) * data.Width + x] >> 24) >= 128;
  };
  for (int y = 0; y < data.Height; ++y)
    for (int x = 0; x < data.Width; ++x) {
      size_t i = static_cast<size_t>(y) * data.Width + x;
      // Opaque pixels become the shadow colour. A transparent pixel whose upper-left neighbour is
      // opaque becomes the highlight, which gives a light copy offset by (1, 1). All other pixels
      // stay fully transparent.
      if (opaque(x, y))
        px[i] = shadow;
      else if (opaque(x - 1, y - 1))
        px[i] = light;
    }
  return TPicture::FromFrames(TPictureFormat::Bitmap, data.Width, data.Height, {{std::move(px), 0}});
}

}  // namespace

void PaintCheckListItem(const DRAWITEMSTRUCT& item, const CheckListBox& list) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  bool selected = (item.itemState & ODS_SELECTED) != 0;
  // The whole item is cleared first, so even an item with no entry (itemID -1 or past the end)
  // gets its background painted.
  FillColor(dc, r, ColorToRGB(list.Color()));
  if (item.itemID == static_cast<UINT>(-1) || static_cast<int>(item.itemID) >= list.Items.Count()) return;
  int index = static_cast<int>(item.itemID);

  // The box: sunken, window-coloured inside, greyed when the list is disabled.
  int top = r.top + (r.bottom - r.top - kCheckBoxSize) / 2;
  // Example: in a 16-pixel item, top = r.top + (16 - 13) / 2 = r.top + 1.
  RECT box{r.left + 2, top, r.left + 2 + kCheckBoxSize, top + kCheckBoxSize};
  Edge3D(dc, box, ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight));
  RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  // Two nested edges make a 2-pixel sunken border. Inside it is a 9x9 face.
  Edge3D(dc, inner, RGB(0x40, 0x40, 0x40), ColorToRGB(clBtnFace));
  RECT face{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  FillColor(dc, face, ColorToRGB(list.Enabled() ? clWindow : clBtnFace));
  if (list.Checked(index)) {
    // A tick three pixels thick: down to the lower third, then up to the right.
    COLORREF tick = ColorToRGB(list.Enabled() ? clWindowText : clGrayText);
    int x0 = face.left + 1, y0 = face.top + 3;
    for (int i = 0; i < 7; ++i) {
      // For i = 0..6 the column offsets are 0, 1, 2, 1, 0, -1, -2 from y0. Each column is 3 pixels
      // tall, so the tick spans face.top+1 to face.top+8.
      int y = i < 3 ? y0 + i : y0 + 4 - i;
      FillColor(dc, RECT{x0 + i, y, x0 + i + 1, y + 3}, tick);
    }
  }

  RECT text{r.left + kCheckListBoxWidth + 1, r.top, r.right, r.bottom};
  SIZE size{};
  const std::string& s = list.Items[index];
  HGDIOBJ oldFont = SelectObject(dc, FontHandle(list.Font()));
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
  // The highlight and focus rectangle cover only the text's width plus a small margin, cut off at
  // the item's right edge.
  RECT mark{text.left - 1, r.top, std::min<LONG>(r.right, text.left + size.cx + 2), r.bottom};
  if (selected) FillColor(dc, mark, ColorToRGB(clHighlight));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(!list.Enabled() ? clGrayText : selected ? clHighlightText : list.Font().Color));
  // DT_NOPREFIX shows an "&" in an item as a literal character.
  DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &mark);
  SelectObject(dc, oldFont);
}

void PaintFlatButton(const DRAWITEMSTRUCT& item, const FlatButton& button, bool hot) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  bool pressed = (item.itemState & ODS_SELECTED) != 0;
  bool disabled = (item.itemState & ODS_DISABLED) != 0 || !button.Enabled();
  const TControl* parent = button.Parent();
  // The background takes the parent's colour, so a flat button at rest blends into its container.
  FillColor(dc, r, ColorToRGB(parent ? parent->Color() : clBtnFace));
  // A disabled button gets no edge. When pressed it is sunken. It is raised under the mouse, and
  // always raised when not flat.
  if (!disabled) {
    if (pressed)
      Edge3D(dc, r, ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight));
    else if (hot || !button.Flat())
      Edge3D(dc, r, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow));
  }

  HGDIOBJ oldFont = SelectObject(dc, FontHandle(button.Font()));
  const std::string& caption = button.Caption();
  RECT measured{0, 0, 0, 0};
  // DT_CALCRECT only measures. measured.right becomes the caption's width, and nothing is drawn.
  if (!caption.empty()) DrawTextA(dc, caption.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
  const TPicture& glyph = button.Glyph();
  int glyphW = glyph.Empty() ? 0 : glyph.Width(), glyphH = glyph.Empty() ? 0 : glyph.Height();
  int spacing = glyphW && !caption.empty() ? 4 : 0;
  int total = glyphW + spacing + measured.right;
  int shift = pressed ? 1 : 0;
  // Example: a 75-pixel button with a 16-pixel glyph and a 30-pixel caption has total = 16 + 4 +
  // 30 = 50, so x = r.left + 12. Pressing moves the contents 1 pixel right and down.
  int x = r.left + (r.right - r.left - total) / 2 + shift;
  int midY = (r.top + r.bottom) / 2 + shift;
  if (glyphW) {
    RECT g{x, midY - glyphH / 2, x + glyphW, midY - glyphH / 2 + glyphH};
    // GreyedGlyph is reached only when the glyph is not empty, and it reads frame 0.
    PaintPictureFrame(dc, disabled ? GreyedGlyph(glyph) : glyph, 0, g, false);
  }
  RECT text{x + glyphW + spacing, r.top + shift, r.right, r.bottom + shift};
  SetBkMode(dc, TRANSPARENT);
  UINT flags = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  if (disabled) {
    // Disabled text is drawn twice: in the highlight colour offset by (1, 1), then in the shadow
    // colour. This gives an embossed look.
    RECT light = text;
    OffsetRect(&light, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, caption.c_str(), -1, &light, flags);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  } else {
    SetTextColor(dc, ColorToRGB(button.Font().Color));
  }
  DrawTextA(dc, caption.c_str(), -1, &text, flags);
  // ODS_NOFOCUSRECT is set when the system hides keyboard cues.
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, oldFont);
}

}  // namespace zub::ui
