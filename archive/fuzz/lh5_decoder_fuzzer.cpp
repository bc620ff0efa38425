// Fuzzes the coLZH5 decoder with arbitrary stored data.
#include "archive/fuzz/decoder_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zub::FuzzDecoder(data, size, zub::coLZH5);
}
