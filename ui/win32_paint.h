// Drawing of the controls Windows has none of, on a device context.
#pragma once

#include <windows.h>

#include <string>

#include "ui/controls.h"
#include "ui/form.h"

namespace zub::ui {

// A GDI font for a model font, created once and kept (face resolved through
// ResolveFontFace).
HFONT FontHandle(const TFont& font);

// Paints one graphic (window-less) control at its bounds, relative to its
// parent's client area.
void PaintGraphicControl(HDC dc, const TControl& control);

// Background of a container window: its colour, then bevels and borders.
void PaintContainerBackground(HDC dc, const TContainer& container, const RECT& client);

void PaintGradientBands(HDC dc, const RECT& area, const GradientFill& fill);
void PaintShadowText(HDC dc, const TLabel& label, RECT box);
void PaintPictureFrame(HDC dc, const TPicture& picture, int frame, const RECT& dest, bool stretch);
void PaintGauge(HDC dc, const PercentGauge& gauge, const RECT& box);
// A raised or lowered edge `width` pixels wide just inside box; box shrinks by it.
void PaintBevel(HDC dc, RECT& box, TBevelCut cut, int width);

// Draws the title bar of a form with a caption painter: a gradient of Steps
// colours and the application name in bold before the caption.
void PaintCaptionBar(HWND hwnd, const TForm& form, bool active);

// Owner-drawn check list item: a sunken box with a tick when the item is
// ticked, then the item's text. The box takes the first CheckListBoxWidth
// pixels of the item (clicks there toggle the tick).
constexpr int kCheckBoxSize = 13;
constexpr int kCheckListBoxWidth = kCheckBoxSize + 4;
void PaintCheckListItem(const DRAWITEMSTRUCT& item, const CheckListBox& list);

// Owner-drawn flat button: flat at rest, raised under the mouse, sunken while
// pressed, greyed when disabled; the glyph left of the caption, both centred.
void PaintFlatButton(const DRAWITEMSTRUCT& item, const FlatButton& button, bool hot);

// A 32-bit icon from a picture (first frame).
HICON IconFromPicture(const TPicture& picture);

}  // namespace zub::ui
