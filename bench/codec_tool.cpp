// Helper for scripts/bench-codecs.
//   codec_tool pack input raw.lh5               packs with our -lh5- encoder, raw
//   codec_tool decode raw.lh5 size              decodes a raw -lh5- stream to standard output
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "archive/codec_run.h"
#include "base/stream.h"
#include "bench/bench_streams.h"

// Two modes, chosen by the first argument with exactly three arguments after the program name.
int main(int argc, char** argv) {
  using namespace zub;
  // pack: reads the input whole, encodes it with coLZH5 in memory, writes the raw stored bytes
  // with no archive framing to the third argument and prints their count.
  if (argc == 4 && std::strcmp(argv[1], "pack") == 0) {
    std::vector<uint8_t> data = bench::ReadWholeFile(argv[2]);
    MemoryStream source(data), packed;
    EncodeMember(coLZH5, source, static_cast<int64_t>(data.size()), packed);
    std::ofstream(argv[3], std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.Data().data()), static_cast<std::streamsize>(packed.Data().size()));
    std::printf("%zu\n", packed.Data().size());
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "decode") == 0) {
    std::FILE* in = std::fopen(argv[2], "rb");
    if (!in) return 1;
    bench::FileSource source(in);
    // The packed size is the file's length, found by seeking to its end before rewinding.
    int64_t packedSize = source.Seek(0, SeekOrigin::End);
    source.Seek(0, SeekOrigin::Begin);
    bench::FileSink target(stdout);
    // The expanded size comes from the command line, read by atoi.
    RunCodec(target, source, static_cast<int32_t>(packedSize), std::atoi(argv[3]), coLZH5, {});
    std::fclose(in);
    // FileSink writes through fwrite, so standard output is flushed before exiting.
    std::fflush(stdout);
    return 0;
  }
  // Any other arguments print usage and return 2; an input that cannot be opened returns 1.
  std::fprintf(stderr, "usage: %s pack input raw.lh5 | decode raw.lh5 size\n", argv[0]);
  return 2;
}
