// The owner-drawn controls on real windows: pixels read back from the screen,
// clicks sent to the windows. Needs a display (setup/tests/gui_screens.sh runs
// it under Xvfb); skips without one.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui/application.h"
#include "ui/tests/win32_display.h"
#include "ui/win32_backend.h"

namespace zub::ui {
namespace {

class ControlsForm : public TForm {
 public:
  ControlsForm() {
    SetCaption("Owner Drawn");
    SetBorderStyle(TFormBorderStyle::ToolWindow);
    SetClientSize(300, 200);
    SetBounds(40, 40, 300, 200);
    List.SetBounds(10, 10, 150, 60);
    Go.SetBounds(10, 100, 73, 25);
    Go.SetCaption("&Go");
  }
  CheckListBox List{this};
  FlatButton Go{this};
};

// A 16 x 16 glyph of one colour no other part of the form uses.
const uint32_t kGlyphArgb = 0xFFFF0000;
const COLORREF kGlyphRgb = RGB(0xFF, 0, 0);

TPicture SolidGlyph() {
  return TPicture::FromFrames(TPictureFormat::Bitmap, 16, 16, {{std::vector<uint32_t>(256, kGlyphArgb), 0}});
}

void Settle(int ms) {
  DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  while (static_cast<int>(end - GetTickCount()) > 0) {
    App().ProcessMessages();
    Sleep(10);
  }
}

// Screen pixels of a window's client area.
struct Shot {
  int Width = 0, Height = 0;
  std::vector<COLORREF> Px;
  COLORREF At(int x, int y) const { return Px[static_cast<size_t>(y) * Width + x]; }
};

Shot Capture(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  Shot s;
  s.Width = client.right;
  s.Height = client.bottom;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, s.Width, s.Height);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, s.Width, s.Height, screen, origin.x, origin.y, SRCCOPY);
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x) s.Px.push_back(GetPixel(mem, x, y));
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return s;
}

bool Dark(COLORREF c) { return GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60; }

class Win32ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveDisplay()) GTEST_SKIP() << "no display";
    App().SetBackend(std::make_unique<Win32Backend>());
    form_ = &App().CreateForm<ControlsForm>();
    form_->Show();
    hwnd_ = FindWindowA("ZubForm", "Owner Drawn");
    ASSERT_NE(hwnd_, nullptr);
    list_ = ChildWindowFromPoint(hwnd_, POINT{20, 20});
    button_ = ChildWindowFromPoint(hwnd_, POINT{20, 110});
    ASSERT_NE(list_, hwnd_);
    ASSERT_NE(button_, hwnd_);
  }
  void TearDown() override { App().DestroyForms(); }

  // Dark pixels inside the tick box of a row (its frame left out).
  int TickPixels(int row) {
    int h = static_cast<int>(SendMessageA(list_, LB_GETITEMHEIGHT, 0, 0));
    Shot s = Capture(list_);
    int top = row * h + (h - 13) / 2;
    int dark = 0;
    for (int y = top + 3; y < top + 13 - 3; ++y)
      for (int x = 2 + 3; x < 2 + 13 - 3; ++x) dark += Dark(s.At(x, y));
    return dark;
  }
  void ClickList(int x, int row) {
    int h = static_cast<int>(SendMessageA(list_, LB_GETITEMHEIGHT, 0, 0));
    LPARAM at = MAKELPARAM(x, row * h + h / 2);
    SendMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list_, WM_LBUTTONUP, 0, at);
    Settle(200);
  }

  ControlsForm* form_ = nullptr;
  HWND hwnd_ = nullptr, list_ = nullptr, button_ = nullptr;
};

TEST_F(Win32ControlsTest, CheckListDrawsTicksAndToggles) {
  form_->List.Items.Assign({"One", "Two", "Three"});
  form_->List.SetChecked(0, true);
  form_->List.SetChecked(2, true);
  std::vector<int> clicked;
  form_->List.OnClickCheck = [&](int i) { clicked.push_back(i); };
  Settle(400);
  EXPECT_GE(TickPixels(0), 5);
  EXPECT_EQ(TickPixels(1), 0);
  EXPECT_GE(TickPixels(2), 5);
  // The item text is drawn right of the box, not as a text mark.
  char text[32] = {};
  SendMessageA(list_, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Two");

  // A click on the box toggles; a click on the text only selects.
  ClickList(7, 1);
  EXPECT_TRUE(form_->List.Checked(1));
  ClickList(7, 0);
  EXPECT_FALSE(form_->List.Checked(0));
  ClickList(60, 2);
  EXPECT_TRUE(form_->List.Checked(2));
  EXPECT_EQ(form_->List.ItemIndex(), 2);
  EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
  EXPECT_GE(TickPixels(1), 5);
  EXPECT_EQ(TickPixels(0), 0);

  // Space toggles the item with the caret.
  SendMessageA(list_, WM_KEYDOWN, VK_SPACE, 0);
  Settle(200);
  EXPECT_FALSE(form_->List.Checked(2));
  EXPECT_EQ(TickPixels(2), 0);

  // Ticks set by the program show as well.
  form_->List.SetChecked(0, true);
  Settle(200);
  EXPECT_GE(TickPixels(0), 5);
}

TEST_F(Win32ControlsTest, FlatButtonDrawsItsGlyphLeftOfTheCaption) {
  form_->Go.SetGlyph(SolidGlyph());
  int clicks = 0;
  form_->Go.OnClick = [&] { ++clicks; };
  Settle(400);
  auto measure = [&](int& glyphPixels, int& glyphRight, int& textLeft) {
    Shot s = Capture(button_);
    glyphPixels = 0, glyphRight = -1, textLeft = s.Width;
    for (int y = 2; y < s.Height - 2; ++y)
      for (int x = 2; x < s.Width - 2; ++x) {
        if (s.At(x, y) == kGlyphRgb) ++glyphPixels, glyphRight = std::max(glyphRight, x);
        if (Dark(s.At(x, y))) textLeft = std::min(textLeft, x);
      }
  };
  int glyph = 0, glyphRight = 0, textLeft = 0;
  measure(glyph, glyphRight, textLeft);
  EXPECT_EQ(glyph, 16 * 16);
  EXPECT_LT(glyphRight, textLeft);
  EXPECT_LT(textLeft, 73 - 2);

  // At rest the button is flat: its edge is the face colour.
  Shot rest = Capture(button_);
  EXPECT_EQ(rest.At(0, 0), rest.At(5, 5));

  SendMessageA(button_, BM_CLICK, 0, 0);
  Settle(100);
  EXPECT_EQ(clicks, 1);

  // Pushed while held down: dark top-left edge, light bottom-right.
  const COLORREF light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  SendMessageA(button_, BM_SETSTATE, TRUE, 0);
  Settle(200);
  Shot pushed = Capture(button_);
  EXPECT_EQ(pushed.At(0, 0), shadow);
  EXPECT_EQ(pushed.At(72, 24), light);
  SendMessageA(button_, BM_SETSTATE, FALSE, 0);

  // Raised while the mouse is over it, flat again when it leaves.
  POINT over{30, 12};
  ClientToScreen(button_, &over);
  SetCursorPos(over.x, over.y);
  Settle(400);
  Shot raised = Capture(button_);
  EXPECT_EQ(raised.At(0, 0), light);
  EXPECT_EQ(raised.At(72, 24), shadow);
  SetCursorPos(600, 600);
  Settle(400);
  Shot left = Capture(button_);
  EXPECT_EQ(left.At(0, 0), left.At(5, 5));

  // Disabled: no coloured glyph any more, and the caption is no longer dark.
  form_->Go.SetEnabled(false);
  Settle(300);
  measure(glyph, glyphRight, textLeft);
  EXPECT_EQ(glyph, 0);
  EXPECT_EQ(textLeft, 73) << "no dark caption pixels";
}

}  // namespace
}  // namespace zub::ui
