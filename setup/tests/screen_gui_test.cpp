// The main screen, the preparing window and the destination dialog on real
// windows: pixels and window contents read back from the screen. Needs a
// display (run under Xvfb, see gui_screens.sh); skips without one. With
// ZUB_SCREENSHOT_DIR set, the screens are saved there as BMP.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>

#include "setup/destination_dialog.h"
#include "setup/resources.h"
#include "setup/wizard.h"
#include "setup/tests/setup_fixture.h"
#include "ui/tests/win32_display.h"
#include "ui/win32_backend.h"

namespace zub::testing {
namespace {

struct Screen {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Px;  // 0x00RRGGBB, rows top down
  uint32_t At(int x, int y) const { return Px[static_cast<size_t>(y) * Width + x]; }
  // As $00BBGGRR, the colour form of the forms.
  uint32_t ColorAt(int x, int y) const {
    uint32_t p = At(x, y);
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
  }
};

Screen Capture() {
  Screen s;
  s.Width = GetSystemMetrics(SM_CXSCREEN);
  s.Height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = s.Width;
  bi.bmiHeader.biHeight = -s.Height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, s.Width, s.Height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  s.Px.assign(p, p + static_cast<size_t>(s.Width) * s.Height);
  for (uint32_t& v : s.Px) v &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return s;
}

void Save(const Screen& s, const std::string& name) {
  const char* dir = std::getenv("ZUB_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  std::string data = "BM";
  auto put32 = [&](uint32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { data.append(reinterpret_cast<const char*>(&v), 2); };
  put32(54 + static_cast<uint32_t>(s.Px.size()) * 4);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<uint32_t>(s.Width));
  put32(static_cast<uint32_t>(-s.Height));
  put16(1);
  put16(32);
  for (int i = 0; i < 6; ++i) put32(0);
  data.append(reinterpret_cast<const char*>(s.Px.data()), s.Px.size() * 4);
  std::ofstream(std::string(dir) + "\\" + name + ".bmp", std::ios::binary) << data;
}

// Waits on real time while the loops run (the screen needs a moment to settle).
void Settle(int ms) {
  DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  while (static_cast<int>(end - GetTickCount()) > 0) {
    ui::App().ProcessMessages();
    Sleep(10);
  }
}

class ScreenTest : public SetupRunTest {
 protected:
  void SetUp() override {
    if (!testing::HaveDisplay()) GTEST_SKIP() << "no display";
    SetupRunTest::SetUp();
    auto backend = std::make_unique<ui::Win32Backend>();
    backend->SetApplicationIcon(ProgramIcon());
    win32_ = backend.get();
    ui::App().SetBackend(std::move(backend));
    // Real windows, recorded boxes: nothing waits for a person.
    win32_->SetDialogs(&boxes_);
    boxes_.SetAnswerSource(&answers);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& b : boxes_.Record()) t.push_back(b.Text);
    return t;
  }
  ui::Win32Backend* win32_ = nullptr;
  ui::HeadlessDialogs boxes_{[] { return ui::App().Title(); }};
};

const char kLookScript[] =
    "[Setup - Main]\r\n"
    "Header=My Product\r\n"
    "Header Font Color=255\r\n"
    "Header Font Shadow=16777215\r\n"
    "Header2=Second line of the header\r\n"
    "Header2 Font Color=65535\r\n"
    "Dither From=$00A00000\r\n"
    "Dither To=$00000040\r\n"
    "Bitmap File=pic.bmp\r\n"
    "Align Center=1\r\n"
    "[Files]\r\n1=a~<X>\r\n2=pic~<X>\r\n3=b~<X>\r\n";

TEST_F(ScreenTest, MainScreenPixels) {
  WriteDistribution(kLookScript, {{"c:\\x",
                                   {{"a.txt", Filler(20000, 5)},
                                    {"pic.bmp", ui::testing::MakeBmp(60, 40, 0x00FF00)},
                                    {"b.txt", Filler(20000, 6)}}}});
  Screen shot;
  int header2Top = 0, copyrightHeight = 0, panelLeft = 0, panelTop = 0;
  struct Wizard : FakeWizard {
    using FakeWizard::FakeWizard;
    std::function<void()> onShow;
    void ShowWizard() override {
      FakeWizard::ShowWizard();
      onShow();
    }
  } wiz(main);
  wiz.onShow = [&] {
    Settle(700);
    shot = Capture();
    header2Top = main->secondHeader.Top();
    copyrightHeight = main->copyrightLine.Height();
    panelLeft = main->pictureFrame.Left();
    panelTop = main->pictureFrame.Top();
  };
  configure = [&](MainScreen& m) { m.Wizard = &wiz; };
  Run();
  Save(shot, "main_screen");
  ASSERT_EQ(Texts().size(), 1u);
  const int W = shot.Width, H = shot.Height;
  ASSERT_GT(W, 200);

  // Gradient: start colour in the top band, end colour in the bottom band.
  EXPECT_EQ(shot.ColorAt(W - 100, 0), 0xA00000u);
  EXPECT_EQ(shot.ColorAt(W - 100, H - 1), 0x000040u);
  auto bands = ui::GradientBands(H, static_cast<ui::TColor>(0xA00000), static_cast<ui::TColor>(0x000040));
  EXPECT_EQ(shot.ColorAt(W - 100, bands[128].Top), bands[128].Rgb);

  // The red header: its text starts near left 8, top 1; the white shadow lies right and below.
  int minX = W, minY = H, maxY = 0;
  bool shadow = false;
  for (int y = 0; y < header2Top; ++y)
    for (int x = 0; x < W / 2; ++x) {
      if (shot.ColorAt(x, y) == 0x0000FF) {
        minX = std::min(minX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        if (x + 2 < W && y + 2 < H && shot.ColorAt(x + 2, y + 2) == 0xFFFFFF) shadow = true;
      }
    }
  EXPECT_GE(minX, 8);
  EXPECT_LE(minX, 8 + 12);
  EXPECT_GE(minY, 1);
  EXPECT_LE(minY, 1 + 15);
  EXPECT_TRUE(shadow);
  EXPECT_LT(maxY, header2Top);

  // Yellow second line below the first.
  bool yellowBelow = false;
  for (int y = header2Top; y < header2Top + 30 && !yellowBelow; ++y)
    for (int x = 18; x < W / 2; ++x)
      if (shot.ColorAt(x, y) == 0x00FFFF) yellowBelow = true;
  EXPECT_TRUE(yellowBelow);

  // White copyright text, centred, its box ending 10 pixels above the bottom.
  int cMinX = W, cMaxX = 0, cMaxY = 0, cMinY = H;
  for (int y = H - 60; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (shot.ColorAt(x, y) == 0xFFFFFF) {
        cMinX = std::min(cMinX, x), cMaxX = std::max(cMaxX, x);
        cMinY = std::min(cMinY, y), cMaxY = std::max(cMaxY, y);
      }
  ASSERT_LT(cMinX, cMaxX);
  EXPECT_LT(cMaxY, H - 10);
  EXPECT_GE(cMinY, H - 10 - copyrightHeight);
  EXPECT_NEAR((cMinX + cMaxX) / 2, W / 2, 4);

  // The icon: its picture's first opaque column (4) at 48 pixels from the right edge, top 8.
  EXPECT_EQ(shot.ColorAt(W - 48 + 10, 8 + 20), 0x3080C0u);  // the box's colour
  bool leftOfIconClear = true;
  for (int y = 8; y < 40; ++y)
    if (shot.ColorAt(W - 48 + 3, y) != shot.ColorAt(W - 100, y)) leftOfIconClear = false;
  EXPECT_TRUE(leftOfIconClear);
  EXPECT_NE(shot.ColorAt(W - 48 + 4, 8 + 20), shot.ColorAt(W - 100, 8 + 20));

  // The picture, centred below the second line, inside its raised panel.
  EXPECT_EQ(panelTop, header2Top + 30);
  EXPECT_EQ(panelLeft, W / 2 - 115 / 2);  // the still picture keeps 105 x 105
  EXPECT_EQ(shot.ColorAt(panelLeft + 5 + 30, panelTop + 5 + 20), 0x00FF00u);
}

TEST_F(ScreenTest, PreparingWindow) {
  WriteDistribution(kLookScript, {{"c:\\x",
                                   {{"a.txt", Filler(20000, 5)},
                                    {"pic.bmp", ui::testing::MakeBmp(60, 40, 0x00FF00)},
                                    {"b.txt", Filler(20000, 6)}}}},
                    {0, {3000}});
  Screen shot;
  RECT client{};
  POINT origin{};
  configure = [&](MainScreen& m) {
    m.Preparing->segReader.OnSegAfter = [&](TSegMode, const std::string&, uint16_t n) {
      if (n != 1) return;
      Settle(600);
      shot = Capture();
      HWND h = FindWindowA("ZubForm", "Preparing Zub Setup");
      ASSERT_NE(h, nullptr);
      GetClientRect(h, &client);
      ClientToScreen(h, &origin);
    };
  };
  Run();
  Save(shot, "preparing_window");
  EXPECT_EQ(client.right, 375);
  EXPECT_EQ(client.bottom, 92);
  // Centred on the screen (the frame around the client area is a few pixels).
  EXPECT_NEAR(origin.x + 375 / 2, shot.Width / 2, 8);
  // The gauge's filled part in the highlight colour at its left end.
  EXPECT_EQ(shot.ColorAt(origin.x + 44 + 3, origin.y + 64 + 11), ui::ColorToRGB(ui::clHighlight));
  // The animation's lit dot is blue-ish somewhere in its 32 x 32 box.
  bool animation = false;
  for (int y = 8; y < 40; ++y)
    for (int x = 2; x < 34; ++x)
      if (shot.ColorAt(origin.x + x, origin.y + y) == 0xE04010u) animation = true;
  EXPECT_TRUE(animation);
}

BOOL CALLBACK FindHint(HWND w, LPARAM found) {
  char cls[16] = {}, text[32] = {};
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, text, sizeof text);
  if (lstrcmpiA(cls, "EDIT") == 0 && std::string(text).rfind("Double click", 0) == 0) {
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  return TRUE;
}

TEST_F(ScreenTest, DestinationHintWrapsAtItsFrame) {
  MainScreen& m = ui::App().CreateForm<MainScreen>(std::vector<std::string>{});
  auto* forms = static_cast<WizardForms*>(&CreateWizardForms(m));
  m.Wizard = forms;
  forms->Dialog->Show();
  Settle(300);
  HWND dialog = FindWindowA("ZubForm", "Select Directory");
  ASSERT_NE(dialog, nullptr);
  HWND hint = nullptr;
  EnumChildWindows(dialog, FindHint, reinterpret_cast<LPARAM>(&hint));
  ASSERT_NE(hint, nullptr);

  RECT frame{};
  SendMessageA(hint, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&frame));
  std::string text(static_cast<size_t>(GetWindowTextLengthA(hint)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(hint, &text[0], static_cast<int>(text.size()))));
  HDC dc = GetDC(hint);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(hint, WM_GETFONT, 0, 0)));
  int lines = static_cast<int>(SendMessageA(hint, EM_GETLINECOUNT, 0, 0));
  std::string shown;
  for (int i = 0; i < lines; ++i) {
    size_t start = static_cast<size_t>(SendMessageA(hint, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
    size_t length = static_cast<size_t>(SendMessageA(hint, EM_LINELENGTH, start, 0));
    std::string line = text.substr(start, length);
    shown += line;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    SIZE extent{};
    GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &extent);
    EXPECT_LE(extent.cx, frame.right - frame.left) << "cut off at the right edge: " << line;
  }
  SelectObject(dc, old);
  ReleaseDC(hint, dc);
  // Nothing is lost to the wrapping.
  for (const char* word : {"folder", "bellow.", "automaticaly", "created."})
    EXPECT_NE(shown.find(word), std::string::npos) << word;
  forms->Dialog->Hide();
}

}  // namespace
}  // namespace zub::testing
