// Helpers shared by the codec tests: sample inputs, encoding and decoding in memory.
#pragma once

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "archive/codec_run.h"
#include "base/stream.h"

namespace zub::testing {

using Bytes = std::vector<uint8_t>;

// The uint32_t accumulator wraps modulo 2^32; the tests compare it with the checksum the codec run
// reports.
inline uint32_t SumOf(const Bytes& data) { return std::accumulate(data.begin(), data.end(), uint32_t{0}); }

// Deterministic pseudo-random bytes.
inline Bytes RandomBytes(size_t size, uint32_t seed) {
  Bytes out(size);
  // The state moves by one xorshift step per byte, and each byte is the state's top 8 bits, so the
  // same size and seed always give the same bytes.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

// Text-like bytes: words from a small vocabulary in lines of varying length.
inline Bytes TextBytes(size_t size, uint32_t seed) {
  static const char* const words[] = {
      "the",     "archive", "engine",  "expands", "members", "into",   "a",        "folder", "of",
      "setup",   "files",   "window",  "while",   "reading", "segment", "disk",    "and",    "checksum",
      "install", "program", "license", "text",    "Windows", "path",   "registry", "key",    "value",
      "user",    "shortcut", "desktop", "menu",   "directory", "copy", "restart",  "with",   "for"};
  Bytes out;
  // Whole words are appended, so output can overshoot size by a word and a separator; the extra
  // capacity covers that and the final resize cuts back to exactly size.
  out.reserve(size + 32);
  uint32_t x = seed * 2246822519u + 7;
  int column = 0;
  while (out.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    std::string w = words[(x >> 8) % (sizeof words / sizeof words[0])];
    // A word gets a comma when the state's low four bits are zero, and becomes a number below
    // 10000 when its low six bits equal 1.
    if ((x & 0xF) == 0) w += ',';
    if ((x & 0x3F) == 1) w = std::to_string(x % 10000);
    out.insert(out.end(), w.begin(), w.end());
    column += static_cast<int>(w.size()) + 1;
    // Lines end with CR LF once the column passes a limit between 61 and 75.
    if (column > 60 + static_cast<int>(x % 15)) {
      out.push_back('\r');
      out.push_back('\n');
      column = 0;
    } else {
      out.push_back(' ');
    }
  }
  out.resize(size);
  return out;
}

// The result is copied out only when a pointer is given; the packed bytes are returned either way.
inline Bytes Encode(TCompressionMethod method, const Bytes& data, EncodeResult* result = nullptr) {
  MemoryStream in(data), out;
  EncodeResult r = EncodeMember(method, in, static_cast<int64_t>(data.size()), out);
  if (result) *result = r;
  return out.Data();
}

struct Decoded {
  Bytes data;
  uint32_t checksum = 0;
  int64_t sourcePosition = 0;
  CodecRunResult run;
};

// A negative compressedSize offers the whole packed buffer; sourcePosition records how far the run
// read, so tests can check it stopped at the member's end.
inline Decoded Decode(TCompressionMethod method, const Bytes& packed, int32_t expandedSize,
                      const CodecRunOptions& options = {}, int32_t compressedSize = -1) {
  MemoryStream source(packed), target;
  Decoded d;
  d.run = RunCodec(target, source, compressedSize < 0 ? static_cast<int32_t>(packed.size()) : compressedSize,
                   expandedSize, method, options);
  d.checksum = d.run.Sum;
  d.data = target.Data();
  d.sourcePosition = source.Position();
  return d;
}

}  // namespace zub::testing
