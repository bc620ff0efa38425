// Feeds arbitrary stored data to the coLZH decoder. The first bytes choose the
// expanded size and a key; the decoder must only ever end normally or with
// ELZHBadDecodeTable, and the LZ decoders never produce more than one match
// past the size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/codec_run.h"
#include "base/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Up to 128 KB of output keeps each run short.
  int32_t expandedSize = static_cast<int32_t>(data[0] | (data[1] << 8) | ((data[2] & 0x01) << 16));
  zub::CodecRunOptions options;
  options.Scrambled = (data[2] & 0x10) != 0;
  options.Key = data[3] * 0x01010101;
  int progress = -1;
  options.OnShowProgress = [&progress](int32_t& percent) {
    if (percent < progress || percent > 100) std::abort();
    progress = percent;
  };
  zub::MemoryStream source(data + 4, size - 4), target;
  try {
    zub::RunCodec(target, source, static_cast<int32_t>(size - 4), expandedSize, zub::coLZH, options);
  } catch (const zub::ELZHBadDecodeTable&) {
    return 0;
  }
  if (expandedSize > 0 && target.Size() > expandedSize + 256) std::abort();
  return 0;
}
