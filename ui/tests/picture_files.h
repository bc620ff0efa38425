// Small picture files written at test time: BMP and animated GIF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zub::ui::testing {

inline void Put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>(v >> 16));
}

// A 24-bit BMP of width x height in one colour ($00BBGGRR).
inline std::string MakeBmp(int width, int height, uint32_t bgr) {
  int stride = (width * 3 + 3) & ~3;
  std::string s = "BM";
  Put32(s, 54 + stride * height);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, width);
  Put32(s, height);
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);
  Put32(s, stride * height);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      row += static_cast<char>((bgr >> 16) & 0xFF);
      row += static_cast<char>((bgr >> 8) & 0xFF);
      row += static_cast<char>(bgr & 0xFF);
    }
    row.resize(stride, '\0');
    s += row;
  }
  return s;
}

// An animated GIF of width x height; each frame is filled with one colour of
// the 4-colour palette (0 black, 1 red, 2 green, 3 blue) and shows for its
// delay in hundredths of a second.
struct GifFrame {
  int ColorIndex;
  int DelayCs;
};

inline std::string MakeGif(int width, int height, const std::vector<GifFrame>& frames) {
  std::string s = "GIF89a";
  Put16(s, width);
  Put16(s, height);
  s += static_cast<char>(0xF1);  // global table of 4 colours
  s += '\0';
  s += '\0';
  const unsigned char palette[12] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  s.append(reinterpret_cast<const char*>(palette), 12);
  // Loop forever.
  s += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
  Put16(s, 0);
  s += '\0';
  for (const GifFrame& f : frames) {
    s += "\x21\xF9\x04";
    s += static_cast<char>(0x04);  // leave the frame in place
    Put16(s, f.DelayCs);
    s += '\0';
    s += '\0';
    s += ',';
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, width);
    Put16(s, height);
    s += '\0';
    // Image data with 3-bit codes: a clear code before every two pixels keeps
    // the code width from growing.
    const int minCodeSize = 2, clear = 4, end = 5;
    std::string bytes;
    uint32_t acc = 0;
    int bits = 0;
    auto emit = [&](int code) {
      acc |= static_cast<uint32_t>(code) << bits;
      bits += 3;
      while (bits >= 8) {
        bytes += static_cast<char>(acc & 0xFF);
        acc >>= 8;
        bits -= 8;
      }
    };
    int pixels = width * height;
    for (int i = 0; i < pixels; ++i) {
      if (i % 2 == 0) emit(clear);
      emit(f.ColorIndex);
    }
    emit(end);
    if (bits > 0) bytes += static_cast<char>(acc & 0xFF);
    s += static_cast<char>(minCodeSize);
    for (size_t i = 0; i < bytes.size(); i += 255) {
      std::string block = bytes.substr(i, 255);
      s += static_cast<char>(block.size());
      s += block;
    }
    s += '\0';
  }
  s += ';';
  return s;
}

}  // namespace zub::ui::testing
