// Encoder of coRLE, the exact counterpart of RLEDecode.
#pragma once

#include "archive/codec_run.h"

namespace zub {

EncodeResult RLEEncode(Stream& input, int64_t inputSize, Stream& output);

}  // namespace zub
