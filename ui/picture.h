// Pictures as the controls hold them: decoded frames of 32-bit pixels, so the
// headless backend and tests can look at them and the win32 backend can paint
// them. Files are decoded through GDI+ (BMP, ICO, JPEG, PNG, GIF).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"

namespace zub::ui {

// A file that is not a picture we can decode.
ZUB_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

enum class TPictureFormat { None, Bitmap, Icon, Jpeg, Png, Gif };

struct TPictureFrame {
  // Width*Height pixels, rows top down, each 0xAARRGGBB (straight alpha).
  std::vector<uint32_t> Pixels;
  // How long the frame stays, in milliseconds (animations only).
  int DelayMs = 0;
};

struct TPictureData {
  TPictureFormat Format = TPictureFormat::None;
  int Width = 0;
  int Height = 0;
  std::vector<TPictureFrame> Frames;
  // For animations: play once (false) or forever.
  bool Loops = true;
};

// A shared, immutable picture; copies are cheap.
class TPicture {
 public:
  TPicture() = default;
  explicit TPicture(std::shared_ptr<const TPictureData> data) : data_(std::move(data)) {}
  bool Empty() const { return !data_ || data_->Frames.empty(); }
  int Width() const { return data_ ? data_->Width : 0; }
  int Height() const { return data_ ? data_->Height : 0; }
  int FrameCount() const { return data_ ? static_cast<int>(data_->Frames.size()) : 0; }
  TPictureFormat Format() const { return data_ ? data_->Format : TPictureFormat::None; }
  const TPictureData* Data() const { return data_.get(); }
  bool operator==(const TPicture& o) const { return data_ == o.data_; }

  // Decodes a picture file. A missing file raises EFOpenError; anything GDI+
  // cannot decode raises EInvalidGraphic.
  static TPicture LoadFromFile(const std::string& path);
  // Builds a picture from frames (all of width x height).
  static TPicture FromFrames(TPictureFormat format, int width, int height, std::vector<TPictureFrame> frames,
                             bool loops = true);

 private:
  std::shared_ptr<const TPictureData> data_;
};

// The bytes of an .ico file holding the picture's first frame as one 32-bit
// image with its transparency mask (pictures up to 256 x 256).
std::string IconFileBytes(const TPicture& picture);

// Starts the system's picture codecs (once per process); LoadFromFile does it itself.
void StartPictureCodecs();

}  // namespace zub::ui
