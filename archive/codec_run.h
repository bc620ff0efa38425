// The codec run: buffered, unscrambled input of one member's stored data,
// progress reports, buffered output and the output sum. All decoders read and
// write through it. Its state belongs to one run object, so nothing carries
// over from one member to the next.
#pragma once

#include <cstdint>
#include <functional>

#include "archive/arc_types.h"
#include "base/stream.h"

namespace zub {

struct CodecRunOptions {
  bool Scrambled = false;              // the member's Lock is 2
  int32_t Key = 0;                     // the engine's Key; unscrambling needs it non-zero
  TShowProgressEvent OnShowProgress;   // may answer -1 to abort the member
  std::function<void()> YieldTimeSlice;  // called after each input buffer
};

// How a codec run came out.
struct CodecRunResult {
  uint32_t Sum = 0;         // the computed checksum: the sum of the bytes written
  int64_t Produced = 0;     // bytes written
  // Bits of the coded stream taken beyond the member's stored data, which read
  // as 0: more than 0 means the stream needs more than the member stores (its
  // declared size is larger than its data, or the data is cut or damaged).
  // The decoder stops soon after, so a tiny member cannot make a huge file.
  int64_t BitsPastEnd = 0;
  // Stored bits the decoder never took: fewer than 8 (the last byte's padding)
  // for a whole stream; 0 when the stored data itself ends early.
  int64_t BitsUnused = 0;
};

// Decodes one member of method coRLE, coLZH or coLZH5 from source (positioned at
// its first stored byte) into target. Raises ELZHBadDecodeTable on damaged code
// lengths.
CodecRunResult RunCodec(Stream& target, Stream& source, int32_t CompressedSize, int32_t ExpandedSize,
                  TCompressionMethod Method, const CodecRunOptions& options);

// The writing side, for the install maker and the tests: encodes inputSize bytes
// of input with method (coNone copies) into output.
struct EncodeResult {
  int64_t PackedSize = 0;  // bytes written to output
  uint32_t Checksum = 0;   // sum of the input bytes, as the decoder will compute it
};
EncodeResult EncodeMember(TCompressionMethod method, Stream& input, int64_t inputSize, Stream& output);

// Copies inputSize bytes unchanged and sums them: how coNone stores a file, and
// how its stored data becomes the file again. Raises EReadError when the input
// ends first.
EncodeResult StoreBytes(Stream& input, int64_t inputSize, Stream& output);

// Scrambles stored bytes with the key the way a locked member (Lock 2) stores
// them; keyPosition runs 0..3 across calls.
void ScrambleBytes(uint8_t* data, size_t size, int32_t key, int& keyPosition);

}  // namespace zub
