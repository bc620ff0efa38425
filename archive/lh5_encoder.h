// Encoder of coLZH5: writes standard raw -lh5- streams (lazy LZ77 matching over
// hash chains, blocks split where their codes pay off).
#pragma once

#include "archive/codec_run.h"

namespace zub {

EncodeResult LH5Encode(Stream& input, int64_t inputSize, Stream& output);

}  // namespace zub
