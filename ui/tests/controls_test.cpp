/*
 * Exercises the controls on the headless backend. A Sample form holds one of each control. Each
 * test creates the form through App().CreateForm, drives it by its setters or by events scheduled
 * on the backend's virtual clock, and checks the state the controls keep. The picture tests write
 * small BMP, GIF, PNG, JPEG and ICO files to a temporary directory and load them back through
 * TPicture; the PNG and JPEG files are encoded by GDI+ itself.
 */
#include <gtest/gtest.h>
#include <windows.h>
// GDI+ wants min and max from windows.h.
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>

#include "testing/temp_dir.h"
#include "ui/form.h"
#include "ui/tests/headless_fixture.h"
#include "ui/tests/picture_files.h"

namespace zub::ui {
namespace {

using testing::HeadlessTest;

class Sample : public TForm {
 public:
  // Controls take their parent in the constructor: A and B share the panel, while Other sits on
  // the form, which is what splits the radio groups tested below.
  TPanel panel{this};
  TRadioButton A{&panel}, B{&panel};
  TRadioButton Other{this};
  ShadowLabel Shadow{this};
  TLabel Plain{this};
  PercentGauge Gauge{this};
  TNotebook Book{this};
  TPage P0{&Book}, P1{&Book}, P2{&Book};
  CheckListBox List{this};
  AnimatedImage Gif{this};
  TImage Picture{this};
  TTimer Stop{10000};
};

TEST_F(HeadlessTest, RadioButtonsOfOneParentAreOneGroup) {
  auto& f = App().CreateForm<Sample>();
  f.Other.SetChecked(true);
  f.A.SetChecked(true);
  // Checking B unchecks A, its sibling on the panel; unchecking B afterwards leaves neither
  // checked instead of bringing A back.
  f.B.SetChecked(true);
  EXPECT_FALSE(f.A.Checked());
  EXPECT_TRUE(f.B.Checked());
  EXPECT_TRUE(f.Other.Checked());  // another parent, another group
  f.B.SetChecked(false);
  EXPECT_FALSE(f.A.Checked());
}

TEST_F(HeadlessTest, NotebookPageIndexRules) {
  auto& f = App().CreateForm<Sample>();
  std::vector<int> changes;
  // Records the index each time a change is reported, so calls that change nothing leave no entry.
  f.Book.OnPageChanged = [&] { changes.push_back(f.Book.PageIndex()); };
  f.Book.SetPageIndex(0);   // current: nothing
  f.Book.SetPageIndex(3);   // outside: ignored
  f.Book.SetPageIndex(-1);  // outside: ignored
  f.Book.SetPageIndex(2);
  f.Book.SetPageIndex(1);
  EXPECT_EQ(changes, (std::vector<int>{2, 1}));
  EXPECT_TRUE(f.P1.Visible());
  EXPECT_FALSE(f.P2.Visible());
  EXPECT_EQ(f.Book.Pages().size(), 3u);
}

TEST_F(HeadlessTest, GaugeKeepsProgressWithinItsRange) {
  auto& f = App().CreateForm<Sample>();
  f.Gauge.SetMaxValue(5);
  // Eight steps of 1 against a maximum of 5 stop at 5; lowering the maximum to 3 pulls the
  // progress down with it, and a negative value is raised to 0.
  for (int i = 0; i < 8; ++i) f.Gauge.AddProgress(1);
  EXPECT_EQ(f.Gauge.Progress(), 5);
  EXPECT_EQ(f.Gauge.PercentDone(), 100);
  f.Gauge.SetMaxValue(3);
  EXPECT_EQ(f.Gauge.Progress(), 3);
  f.Gauge.SetProgress(-4);
  EXPECT_EQ(f.Gauge.Progress(), 0);
}

TEST_F(HeadlessTest, ShadowLabelSizesItselfToTextPlusShadow) {
  auto& f = App().CreateForm<Sample>();
  f.Plain.SetCaption("Zub - Zubcraft 32Bit");
  f.Shadow.SetCaption("Zub - Zubcraft 32Bit");
  f.Shadow.SetShadowSize(2);
  // With shadow size 2, the shadow label is the plain label's size plus 2 in each direction.
  EXPECT_EQ(f.Shadow.Width(), f.Plain.Width() + 2);
  EXPECT_EQ(f.Shadow.Height(), f.Plain.Height() + 2);
  int before = f.Shadow.Height();
  f.Shadow.SetFontSize(40);
  EXPECT_GT(f.Shadow.Height(), before);
  // With auto size off, a shorter caption no longer shrinks the label.
  f.Shadow.SetAutoSize(false);
  f.Shadow.SetCaption("x");
  EXPECT_GT(f.Shadow.Height(), before);  // keeps its size
}

TEST_F(HeadlessTest, CheckListTicksBelongToTheirItems) {
  auto& f = App().CreateForm<Sample>();
  f.List.Items.Add("one");
  f.List.Items.Add("two");
  f.List.SetChecked(1, true);
  // An index past the end is ignored rather than raising.
  f.List.SetChecked(5, true);  // no such item
  EXPECT_FALSE(f.List.Checked(0));
  EXPECT_TRUE(f.List.Checked(1));
  // Clearing the items drops their ticks, so re-adding the same texts starts unticked.
  f.List.Items.Clear();
  f.List.Items.Add("one");
  f.List.Items.Add("two");
  EXPECT_FALSE(f.List.Checked(1));  // rebuilt lists come unticked
}

TEST_F(HeadlessTest, StringsSplitAndJoinLines) {
  auto& f = App().CreateForm<Sample>();
  TMemo memo(&f);
  // CRLF, LF and lone CR all split lines; Text joins them with CRLF and puts one after the last
  // line as well.
  memo.Lines.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(memo.Lines.Lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(memo.Lines.Text(), "a\r\nb\r\nc\r\nd\r\n");
  // Empty text gives no lines, not one empty line.
  memo.Lines.SetText("");
  EXPECT_EQ(memo.Lines.Count(), 0);
}

TEST_F(HeadlessTest, AnimatedGifShowsEveryFrameForItsDelayAndLoops) {
  zub::testing::TempDir dir;
  zub::testing::WriteFile(dir / "spin.gif",
                          testing::MakeGif(4, 3, {{1, 10}, {2, 20}, {3, 5}}));
  auto& f = App().CreateForm<Sample>();
  f.Gif.LoadFromFile(dir / "spin.gif");
  ASSERT_EQ(f.Gif.Image().FrameCount(), 3);
  EXPECT_EQ(f.Gif.Width(), 4);  // sizes itself
  EXPECT_EQ(f.Gif.Height(), 3);
  EXPECT_EQ(f.Gif.Image().Data()->Frames[1].DelayMs, 200);
  // Palette index 2 is green, read back as opaque 0xFF00FF00.
  EXPECT_EQ(f.Gif.Image().Data()->Frames[1].Pixels[0], 0xFF00FF00u);

  std::vector<std::pair<int64_t, int>> seen;
  Backend().At(0, [&] { f.Gif.SetAnimate(true); });
  // Each sampling event copies t by value. The samples fall on both sides of each frame change;
  // 360 and 420 land 10 and 70 ms into the second 350 ms cycle.
  for (int64_t t : {50, 150, 250, 320, 360, 420}) Backend().At(t, [&, t] { seen.push_back({t, f.Gif.FrameIndex()}); });
  // Ends the modal loop at 500 ms, after the last sample.
  Backend().At(500, [&] { f.SetModalResult(mrOk); });
  f.ShowModal();
  // Frame 0 for 100 ms, frame 1 for 200 ms, frame 2 for 50 ms, then frame 0 again.
  std::vector<std::pair<int64_t, int>> expected = {{50, 0}, {150, 1}, {250, 1}, {320, 2}, {360, 0}, {420, 0}};
  EXPECT_EQ(seen, expected);
}

TEST_F(HeadlessTest, StillPictureLoadsBitmapsAndRefusesOtherFiles) {
  zub::testing::TempDir dir;
  // 0x0000FF in $00BBGGRR order is pure red, which the loaded frame holds as opaque ARGB
  // 0xFFFF0000.
  zub::testing::WriteFile(dir / "pic.bmp", testing::MakeBmp(7, 5, 0x0000FF));
  zub::testing::WriteFile(dir / "pic.txt", "not a picture");
  auto& f = App().CreateForm<Sample>();
  f.Picture.LoadFromFile(dir / "pic.bmp");
  EXPECT_EQ(f.Picture.Picture().Width(), 7);
  EXPECT_EQ(f.Picture.Picture().Format(), TPictureFormat::Bitmap);
  EXPECT_EQ(f.Picture.Picture().Data()->Frames[0].Pixels[0], 0xFFFF0000u);  // red as ARGB
  EXPECT_EQ(f.Picture.Width(), 105);  // does not size itself
  // A file that exists but is not a picture raises EInvalidGraphic, and a missing file raises
  // EFOpenError.
  EXPECT_THROW(f.Picture.LoadFromFile(dir / "pic.txt"), EInvalidGraphic);
  EXPECT_THROW(f.Picture.LoadFromFile(dir / "missing.bmp"), EFOpenError);
}

}  // namespace
}  // namespace zub::ui

namespace zub::ui {
namespace {

// PNG and JPEG files made with the system's own encoders.
std::string EncodeWith(const wchar_t* mime, int width, int height, uint32_t argb) {
  // Starts the GDI+ codecs before any Gdiplus call below.
  StartPictureCodecs();
  UINT count = 0, size = 0;
  // The encoder list comes in two calls: the first gives its count and byte size, the second
  // writes the ImageCodecInfo array into a buffer of that size.
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<char> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  const CLSID* clsid = nullptr;
  // Picks the encoder whose MIME type matches. With no match, or a failed save, the result is
  // empty, which the calling test reports.
  for (UINT i = 0; i < count; ++i)
    if (wcscmp(codecs[i].MimeType, mime) == 0) clsid = &codecs[i].Clsid;
  if (!clsid) return {};
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(argb));
  zub::testing::TempDir dir;
  std::wstring path;
  // Widens each byte of the path to one wchar_t for the wide-string Save call.
  for (char c : dir / "pic") path += static_cast<wchar_t>(c);
  if (bitmap.Save(path.c_str(), clsid, nullptr) != Gdiplus::Ok) return {};
  // Reads the file back while dir is still in scope.
  return zub::testing::ReadFile(dir / "pic");
}

TEST_F(HeadlessTest, PngAndJpegPicturesDecode) {
  zub::testing::TempDir dir;
  struct Case {
    const wchar_t* mime;
    const char* name;
    TPictureFormat format;
    int tolerance;
  } cases[] = {{L"image/png", "p.png", TPictureFormat::Png, 0}, {L"image/jpeg", "j.jpg", TPictureFormat::Jpeg, 12}};
  for (const Case& c : cases) {
    std::string data = EncodeWith(c.mime, 9, 6, 0xFF2060A0);
    ASSERT_FALSE(data.empty()) << c.name;
    zub::testing::WriteFile(dir / c.name, data);
    TPicture p = TPicture::LoadFromFile(dir / c.name);
    EXPECT_EQ(p.Format(), c.format) << c.name;
    EXPECT_EQ(p.Width(), 9);
    EXPECT_EQ(p.Height(), 6);
    // Pixel (4, 4) of a 9-wide row-major frame, away from the edges; 0xFF2060A0 has red 0x20,
    // green 0x60 and blue 0xA0.
    uint32_t px = p.Data()->Frames[0].Pixels[4 * 9 + 4];
    EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 0x20, c.tolerance) << c.name;
    EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), 0x60, c.tolerance) << c.name;
    EXPECT_NEAR(static_cast<int>(px & 0xFF), 0xA0, c.tolerance) << c.name;
  }
}

TEST_F(HeadlessTest, IconFileBytesDecodeToThePicture) {
  // An odd width, so the mask rows need padding; transparent and opaque pixels.
  const int w = 20, h = 12;
  std::vector<uint32_t> px(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[y * w + x] = (x + y) % 3 == 0 ? 0x00000000u : 0xFF000000u | (x * 12u << 16) | (y * 20u << 8) | 0x40u;
  TPicture picture = TPicture::FromFrames(TPictureFormat::Icon, w, h, {{px, 0}});
  zub::testing::TempDir dir;
  zub::testing::WriteFile(dir / "p.ico", IconFileBytes(picture));
  TPicture back = TPicture::LoadFromFile(dir / "p.ico");
  ASSERT_EQ(back.Width(), w);
  ASSERT_EQ(back.Height(), h);
  const std::vector<uint32_t>& got = back.Data()->Frames[0].Pixels;
  // Opaque pixels must come back exact; for transparent pixels only a zero alpha is checked, not
  // their colour.
  for (int i = 0; i < w * h; ++i) {
    if (px[i] >> 24)
      EXPECT_EQ(got[i], px[i]) << i;
    else
      EXPECT_EQ(got[i] >> 24, 0u) << i;
  }
  // An empty picture has no first frame to write, so it raises EInvalidGraphic.
  EXPECT_THROW(IconFileBytes(TPicture()), EInvalidGraphic);
}

}  // namespace
}  // namespace zub::ui
