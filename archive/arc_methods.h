// The coding methods of the compressed file format in one table: identifier,
// name, decoder and encoder. The format, the codec run, the expansion, the
// writer and the zub tool all look methods up here.
#pragma once

#include <cstdint>
#include <string>

#include "archive/arc_types.h"
#include "archive/codec_run.h"

namespace zub {

class CodecRun;

// How a method's stored data becomes the file.
enum class MethodCoding {
  Stored,       // the bytes as they are
  Coded,        // a decoder of ours, run by the codec run
  Application,  // the application's own coding, decoded by OnExpand
};

struct CompressionMethod {
  TCompressionMethod Method;
  const char* Id;    // MethodId in an archive header: "NON", "RLE", "LZH", "CUS", "LH5"
  const char* Name;  // the name people read and type: "none", "rle", "lzh", "custom", "lh5"
  MethodCoding Coding;
  // Decodes a member's stored data until expandedSize bytes (coded methods only).
  void (*Decode)(CodecRun& io, int32_t expandedSize);
  // Encodes inputSize bytes of input; null where the install maker has no encoder.
  EncodeResult (*Encode)(Stream& input, int64_t inputSize, Stream& output);
};

// The entry of a stored method ordinal; null for 5..255, which no table entry has.
const CompressionMethod* FindMethod(uint8_t method);
// By MethodId (exactly, case-sensitive); null when the table has none.
const CompressionMethod* FindMethodById(const std::string& id);
// By name without regard to ASCII letter case; null when the table has none.
const CompressionMethod* FindMethodByName(const std::string& name);
// The method's name, or "method N" for an ordinal outside the table.
std::string MethodName(uint8_t method);
// The names of the methods that can be written, e.g. "lh5, lzh, rle or none".
std::string EncodableMethodNames();

}  // namespace zub
