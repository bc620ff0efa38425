#include "archive/arc_methods.h"

#include <vector>

#include "archive/lh5_decoder.h"
#include "archive/lh5_encoder.h"
#include "archive/lzh_decoder.h"
#include "archive/lzh_encoder.h"
#include "archive/rle_decoder.h"
#include "archive/rle_encoder.h"
#include "base/ansi_string.h"

namespace zub {

namespace {

// The RLE output ends with its input; the expanded size plays no part.
void DecodeRle(CodecRun& io, int32_t) { RLEDecode(io); }

// Ordered by ordinal: the table's index is the value stored in a member header.
const CompressionMethod kMethods[] = {
    {coNone, "NON", "none", MethodCoding::Stored, nullptr, StoreBytes},
    {coRLE, "RLE", "rle", MethodCoding::Coded, DecodeRle, RLEEncode},
    {coLZH, "LZH", "lzh", MethodCoding::Coded, LZHDecode, LZHEncode},
    {coCustom, "CUS", "custom", MethodCoding::Application, nullptr, nullptr},
    {coLZH5, "LH5", "lh5", MethodCoding::Coded, LH5Decode, LH5Encode},
};

}  // namespace

const CompressionMethod* FindMethod(uint8_t method) {
  return method < sizeof kMethods / sizeof kMethods[0] ? &kMethods[method] : nullptr;
}

const CompressionMethod* FindMethodById(const std::string& id) {
  for (const CompressionMethod& m : kMethods)
    if (id == m.Id) return &m;
  return nullptr;
}

const CompressionMethod* FindMethodByName(const std::string& name) {
  for (const CompressionMethod& m : kMethods)
    if (SameText(name, m.Name)) return &m;
  return nullptr;
}

std::string MethodName(uint8_t method) {
  const CompressionMethod* m = FindMethod(method);
  return m ? std::string(m->Name) : "method " + std::to_string(method);
}

std::string EncodableMethodNames() {
  std::vector<std::string> names;
  // The strongest method first, as the install maker is offered them.
  for (size_t i = sizeof kMethods / sizeof kMethods[0]; i-- > 0;)
    if (kMethods[i].Encode) names.push_back(kMethods[i].Name);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

}  // namespace zub
