// Encoder of coLZH, the counterpart of LZHDecode: LZSS over a 4 KB window with
// the adaptive Huffman code for literals and lengths.
#pragma once

#include "archive/codec_run.h"

namespace zub {

EncodeResult LZHEncode(Stream& input, int64_t inputSize, Stream& output);

}  // namespace zub
