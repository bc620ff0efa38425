// The body shared by the decoder fuzzers: arbitrary stored data goes to one
// method's decoder. The first bytes choose the expanded size and a key; the
// decoder must only ever end normally or with ELZHBadDecodeTable, progress
// never runs backwards or past 100, and the LZ decoders never produce more than
// one match past the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/arc_types.h"
#include "archive/codec_run.h"
#include "base/stream.h"

namespace zub {

inline int FuzzDecoder(const uint8_t* data, size_t size, TCompressionMethod method) {
  if (size < 4) return 0;
  // Up to 128 KB of output keeps each run short.
  int32_t expandedSize = static_cast<int32_t>(data[0] | (data[1] << 8) | ((data[2] & 0x01) << 16));
  CodecRunOptions options;
  options.Scrambled = (data[2] & 0x10) != 0;
  options.Key = static_cast<int32_t>(data[3] * 0x01010101u);
  int progress = -1;
  options.OnShowProgress = [&progress](int32_t& percent) {
    if (percent < progress || percent > 100) std::abort();
    progress = percent;
  };
  MemoryStream source(data + 4, size - 4), target;
  try {
    RunCodec(target, source, static_cast<int32_t>(size - 4), expandedSize, method, options);
  } catch (const ELZHBadDecodeTable&) {
    return 0;
  }
  // RLE output follows the input, not the expanded size.
  if (method != coRLE && expandedSize > 0 && target.Size() > expandedSize + 256) std::abort();
  return 0;
}

}  // namespace zub
