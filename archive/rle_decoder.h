// Decoder of coRLE: run-length coding with the escape byte 0x94.
#pragma once

#include <cstdint>

namespace zub {

class CodecRun;

constexpr uint8_t RleMarker = 0x94;

// Decodes the whole of the member's stored data; the output ends with the input.
void RLEDecode(CodecRun& io);

}  // namespace zub
