/*
 * Loads picture files into frames of 32-bit pixels and writes a one-image icon file from a
 * picture. LoadFromFile first identifies the format from the leading bytes. It then decodes the
 * file with GDI+, which StartPictureCodecs starts once per process, and copies each frame into a
 * TPictureFrame; for a GIF that is every animation frame, with its delay. IconFileBytes builds the
 * icon byte by byte, little-endian, from the first frame.
 */
#include "ui/picture.h"

#include <windows.h>
// GDI+ wants min and max from windows.h.
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>

#include <cstdio>
#include <cstring>

namespace zub::ui {

void StartPictureCodecs() {
  // The static initialiser runs GdiplusStartup on the first call only; later calls do nothing, and
  // the token is kept for the rest of the process.
  static ULONG_PTR token = [] {
    ULONG_PTR t = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&t, &input, nullptr);
    return t;
  }();
  (void)token;
}

namespace {

TPictureFormat Sniff(const std::string& head) {
  // A header shorter than a signature never matches it, so short files fall through to None.
  auto starts = [&](const char* magic, size_t n) { return head.size() >= n && std::memcmp(head.data(), magic, n) == 0; };
  if (starts("BM", 2)) return TPictureFormat::Bitmap;
  if (starts("GIF8", 4)) return TPictureFormat::Gif;
  if (starts("\x89PNG", 4)) return TPictureFormat::Png;
  if (starts("\xFF\xD8", 2)) return TPictureFormat::Jpeg;
  if (starts("\0\0\1\0", 4)) return TPictureFormat::Icon;
  return TPictureFormat::None;
}

std::wstring Wide(const std::string& s) {
  // The first call measures the length including the terminator; a failed conversion gives 0 and
  // an empty result.
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
  return w;
}

}  // namespace

TPicture TPicture::FromFrames(TPictureFormat format, int width, int height, std::vector<TPictureFrame> frames,
                              bool loops) {
  auto data = std::make_shared<TPictureData>();
  data->Format = format;
  data->Width = width;
  data->Height = height;
  data->Frames = std::move(frames);
  data->Loops = loops;
  return TPicture(std::move(data));
}

TPicture TPicture::LoadFromFile(const std::string& path) {
  std::string head(16, '\0');
  {
    // Plain stdio: file streams would drag the C++ locale machinery into install.exe.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) throw EFOpenError::ForFile(path);
    head.resize(std::fread(&head[0], 1, head.size(), in));
    std::fclose(in);
  }
  TPictureFormat format = Sniff(head);
  if (format == TPictureFormat::None) throw EInvalidGraphic("Unknown picture file format (" + path + ")");

  StartPictureCodecs();
  Gdiplus::Bitmap bitmap(Wide(path).c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok) throw EInvalidGraphic("Bitmap image is not valid (" + path + ")");
  int width = static_cast<int>(bitmap.GetWidth()), height = static_cast<int>(bitmap.GetHeight());

  UINT frameCount = 1;
  std::vector<int> delays;
  GUID timeDimension = Gdiplus::FrameDimensionTime;
  if (format == TPictureFormat::Gif) {
    // GDI+ may report no time frames, so at least one frame is read.
    frameCount = std::max(1u, bitmap.GetFrameCount(&timeDimension));
    UINT size = bitmap.GetPropertyItemSize(PropertyTagFrameDelay);
    if (size > 0) {
      std::vector<char> buf(size);
      auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buf.data());
      if (bitmap.GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
        const auto* values = static_cast<const uint32_t*>(item->value);
        // Delays are stored in hundredths of a second.
        for (UINT i = 0; i < item->length / 4; ++i) delays.push_back(static_cast<int>(values[i]) * 10);
      }
    }
  }

  std::vector<TPictureFrame> frames;
  for (UINT f = 0; f < frameCount; ++f) {
    if (frameCount > 1) bitmap.SelectActiveFrame(&timeDimension, f);
    TPictureFrame frame;
    frame.Pixels.resize(static_cast<size_t>(width) * height);
    Gdiplus::Rect rect(0, 0, width, height);
    Gdiplus::BitmapData data{};
    // LockBits converts whatever the file held to 32-bit ARGB, so every frame has the same pixel
    // layout.
    if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
      throw EInvalidGraphic("Bitmap image is not valid (" + path + ")");
    // Rows are copied one by one because Stride, the distance between rows in the locked data, can
    // be larger than width * 4.
    for (int y = 0; y < height; ++y)
      std::memcpy(&frame.Pixels[static_cast<size_t>(y) * width], static_cast<const char*>(data.Scan0) + y * data.Stride,
                  static_cast<size_t>(width) * 4);
    bitmap.UnlockBits(&data);
    // Frames beyond the delay list get 0 ms.
    frame.DelayMs = f < delays.size() ? delays[f] : 0;
    frames.push_back(std::move(frame));
  }
  return FromFrames(format, width, height, std::move(frames));
}

std::string IconFileBytes(const TPicture& picture) {
  // Pictures over 256 pixels on a side are refused because the directory holds each side in one
  // byte.
  if (picture.Empty() || picture.Width() > 256 || picture.Height() > 256)
    throw EInvalidGraphic("Cannot store this picture as an icon");
  const TPictureData& data = *picture.Data();
  const int w = data.Width, h = data.Height;
  const std::vector<uint32_t>& px = data.Frames[0].Pixels;
  std::string out;
  auto put8 = [&](uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); };
  auto put16 = [&](uint32_t v) { put8(v), put8(v >> 8); };
  auto put32 = [&](uint32_t v) { put16(v), put16(v >> 16); };
  // The mask has one bit per pixel, with rows padded to 4 bytes: a width of 33 gives (33 + 31) /
  // 32 * 4 = 8 bytes a row. A 32 by 32 picture gives an image of 40 + 4096 + 4 * 32 = 4264 bytes.
  const uint32_t maskStride = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
  const uint32_t imageSize = 40 + static_cast<uint32_t>(w * h) * 4 + maskStride * static_cast<uint32_t>(h);
  // Directory: one image; 256 is written as 0.
  put16(0), put16(1), put16(1);
  // The last field is where the image starts: after the 6-byte header and the one 16-byte entry.
  put8(w & 0xFF), put8(h & 0xFF), put8(0), put8(0), put16(1), put16(32), put32(imageSize), put32(6 + 16);
  // The image: a bitmap header of twice the height (colour and mask), rows bottom up.
  put32(40), put32(static_cast<uint32_t>(w)), put32(static_cast<uint32_t>(h * 2)), put16(1), put16(32), put32(0);
  put32(static_cast<uint32_t>(w * h) * 4 + maskStride * static_cast<uint32_t>(h)), put32(0), put32(0), put32(0),
      put32(0);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) put32(px[static_cast<size_t>(y) * w + x]);  // 0xAARRGGBB is BGRA in memory
  // The mask: set where the pixel is transparent, for systems that ignore the alpha.
  for (int y = h - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < w; ++x)
      if ((px[static_cast<size_t>(y) * w + x] >> 24) == 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    out += row;
  }
  return out;
}

}  // namespace zub::ui
