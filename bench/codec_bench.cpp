// Throughput of the decoders and encoders, one core, on text (LoadTextCorpus)
// and on run-rich data for RLE.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "archive/codec_run.h"
#include "bench/bench_streams.h"

namespace zub::bench {
namespace {

// Built on first use and shared by every benchmark: text of at least 4 << 20 = 4,194,304 bytes.
const std::vector<uint8_t>& Corpus() {
  static const std::vector<uint8_t> corpus = LoadTextCorpus(4u << 20);
  return corpus;
}

// Exactly 4,194,304 bytes of run-rich data.
const std::vector<uint8_t>& RunData() {
  static const std::vector<uint8_t> data = MakeRunData(4u << 20);
  return data;
}

// Encodes the whole input into memory and returns the member's stored bytes.
std::vector<uint8_t> Pack(TCompressionMethod method, const std::vector<uint8_t>& data) {
  MemoryStream in(data), out;
  EncodeMember(method, in, static_cast<int64_t>(data.size()), out);
  return out.Data();
}

void Decode(benchmark::State& state, TCompressionMethod method, const std::vector<uint8_t>& data) {
  // Packing is done once, before the timed loop, so only decoding is measured.
  const std::vector<uint8_t> packed = Pack(method, data);
  for (auto _ : state) {
    // A fresh source each pass starts reading at byte 0; the NullStream discards the output.
    ByteSource source(packed);
    NullStream target;
    uint32_t sum = RunCodec(target, source, static_cast<int32_t>(packed.size()),
                            static_cast<int32_t>(data.size()), method, {}).Sum;
    // Using the checksum keeps the decoding work from being optimised away.
    benchmark::DoNotOptimize(sum);
  }
  // Throughput counts expanded bytes for decoding as for encoding, so the two figures compare
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["packed"] = static_cast<double>(packed.size());
}

void Encode(benchmark::State& state, TCompressionMethod method, const std::vector<uint8_t>& data) {
  size_t packedSize = 0;
  for (auto _ : state) {
    ByteSource source(data);
    NullStream target;
    EncodeResult r = EncodeMember(method, source, static_cast<int64_t>(data.size()), target);
    // The packed size from the last pass is the one reported.
    packedSize = static_cast<size_t>(r.PackedSize);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["packed"] = static_cast<double>(packedSize);
}

void BM_LH5Decode_Text(benchmark::State& s) { Decode(s, coLZH5, Corpus()); }
void BM_LZHDecode_Text(benchmark::State& s) { Decode(s, coLZH, Corpus()); }
void BM_RLEDecode_Runs(benchmark::State& s) { Decode(s, coRLE, RunData()); }
// RLE on text, which has few runs, beside RLE on the data it suits.
void BM_RLEDecode_Text(benchmark::State& s) { Decode(s, coRLE, Corpus()); }
void BM_LH5Encode_Text(benchmark::State& s) { Encode(s, coLZH5, Corpus()); }
void BM_LZHEncode_Text(benchmark::State& s) { Encode(s, coLZH, Corpus()); }
void BM_RLEEncode_Runs(benchmark::State& s) { Encode(s, coRLE, RunData()); }

BENCHMARK(BM_LH5Decode_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZHDecode_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RLEDecode_Runs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RLEDecode_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LH5Encode_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZHEncode_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RLEEncode_Runs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zub::bench

BENCHMARK_MAIN();
