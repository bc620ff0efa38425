// Encoder of coLZH5: writes standard raw -lh5- streams (matches from hash
// chains, chosen by bit price over each segment; blocks split where their own
// codes pay off). Memory stays fixed whatever the input size.
#pragma once

#include "archive/codec_run.h"

namespace zub {

EncodeResult LH5Encode(Stream& input, int64_t inputSize, Stream& output);

}  // namespace zub
