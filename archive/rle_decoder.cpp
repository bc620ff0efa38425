#include "archive/rle_decoder.h"

#include <cstring>

#include "archive/codec_io.h"

namespace zub {

void RLEDecode(CodecRun& io) {
  uint8_t previous = 0;
  for (;;) {
    const uint8_t* p = io.InPos();
    const uint8_t* end = io.InEnd();
    if (p == end) {
      if (!io.Refill()) return;
      continue;
    }
    // Everything up to the next escape is literal.
    auto* marker = static_cast<const uint8_t*>(std::memchr(p, RleMarker, static_cast<size_t>(end - p)));
    const uint8_t* literalEnd = marker ? marker : end;
    if (literalEnd > p) {
      io.WriteBlock(p, static_cast<size_t>(literalEnd - p));
      previous = literalEnd[-1];
    }
    if (!marker) {
      io.Take(end);
      continue;
    }
    io.Take(marker + 1);
    // A missing count reads as 0, so an escape at the very end stands for itself.
    uint8_t count = io.CodecReadByte();
    if (count == 0) {
      io.CodecWriteByte(RleMarker);
    } else {
      // The run's first byte came as the literal before the escape.
      io.WriteFill(previous, count - 1u);
    }
    previous = RleMarker;
  }
}

}  // namespace zub
