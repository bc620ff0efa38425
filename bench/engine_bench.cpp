// What the engine adds to the decoder: one 64 MB member expanded by
// TArcEngine::ExpandMembers from an archive on a RAM disk to a file on the same
// RAM disk (member header, checksum test, progress handler, file creation, date
// and attributes), against the bare codec run decoding the same stored data from
// memory into a sink that discards it.
//
// The RAM disk is the directory named by ZUB_BENCH_RAMDISK, else /dev/shm.
#include <benchmark/benchmark.h>

#include <sys/vfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "archive/arc_engine.h"
#include "archive/arc_writer.h"
#include "archive/codec_run.h"
#include "base/file_system.h"
#include "bench/bench_streams.h"

namespace zub::bench {
namespace {

constexpr size_t kMemberBytes = 64u << 20;
constexpr long kTmpfsMagic = 0x01021994;

std::string RamDiskDir() {
  const char* env = std::getenv("ZUB_BENCH_RAMDISK");
  std::string dir = env && *env ? env : "/dev/shm";
  struct statfs fs {};
  if (statfs(dir.c_str(), &fs) != 0 || fs.f_type != kTmpfsMagic)
    std::fprintf(stderr, "engine_bench: %s is not a tmpfs RAM disk; the figures include a real disk\n", dir.c_str());
  return dir + "/zub-engine-bench-" + std::to_string(getpid());
}

// One packed member and the archive that holds it, on the RAM disk.
struct Member {
  std::vector<uint8_t> stored;  // the member's stored (coded) bytes
  int32_t expandedSize = 0;
  std::string archive;          // core path of the archive file
  std::string targetDir;        // core path the engine expands into
};

class Fixture {
 public:
  Fixture() : dir_(RamDiskDir()) {
    NativeFileSys().MakeDirectory(CorePath(dir_));
  }
  ~Fixture() {
    for (auto& [method, m] : members_) {
      std::remove(HostPath(m.archive).c_str());
      std::remove(HostPath(m.targetDir + "member.dat").c_str());
      rmdir(HostPath(m.targetDir).c_str());
    }
    rmdir(dir_.c_str());
  }

  const Member& For(TCompressionMethod method) {
    Member& m = members_[method];
    if (!m.archive.empty()) return m;
    const std::vector<uint8_t> data = method == coRLE ? MakeRunData(kMemberBytes) : Text();
    FileSystem& fs = NativeFileSys();
    const std::string name = std::to_string(static_cast<int>(method));
    m.archive = CorePath(dir_ + "/arc" + name + ".krd");
    m.targetDir = CorePath(dir_ + "/out" + name) + "\\";
    fs.MakeDirectory(m.targetDir);
    m.expandedSize = static_cast<int32_t>(data.size());
    {
      auto out = fs.Create(m.archive);
      TArcWriter writer(*out, MethodIdOf(method));
      TArcMemberDef def;
      def.Name = "member.dat";
      def.Method = method;
      def.FileDate = 0x28210000;
      MemoryStream input(data.data(), data.size());
      writer.Add(def, input, static_cast<int64_t>(data.size()));
      writer.Finish();
    }
    // The stored bytes follow the archive header, the member header and its name.
    std::vector<uint8_t> whole = ReadWholeFile(HostPath(m.archive));
    MemoryStream in(whole);
    std::string methodId, memberName;
    ReadArchiveHeader(in, methodId, nullptr);
    TMemberHeader header;
    ReadMemberHeader(in, header, memberName);
    const size_t at = static_cast<size_t>(in.Position());
    m.stored.assign(whole.begin() + static_cast<long>(at), whole.begin() + static_cast<long>(at) + header.CompressedSize);
    return m;
  }

 private:
  const std::vector<uint8_t>& Text() {
    static const std::vector<uint8_t> text = [] {
      std::vector<uint8_t> t = LoadTextCorpus(kMemberBytes);
      t.resize(kMemberBytes);
      return t;
    }();
    return text;
  }

  std::string dir_;
  std::map<int, Member> members_;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_BareDecoder(benchmark::State& state) {
  const auto method = static_cast<TCompressionMethod>(state.range(0));
  const Member& m = TheFixture().For(method);
  for (auto _ : state) {
    ByteSource source(m.stored);
    NullStream sink;
    uint32_t sum = RunCodec(sink, source, static_cast<int32_t>(m.stored.size()), m.expandedSize, method, {}).Sum;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * m.expandedSize);
}

void BM_EngineToRamDisk(benchmark::State& state) {
  const auto method = static_cast<TCompressionMethod>(state.range(0));
  const Member& m = TheFixture().For(method);
  int64_t reports = 0;
  const std::string output = HostPath(m.targetDir + "member.dat");
  for (auto _ : state) {
    // A fresh file each time, as on an install; freeing the last one's pages is not the engine's work.
    state.PauseTiming();
    std::remove(output.c_str());
    state.ResumeTiming();
    TArcEngine engine;
    engine.MakeDirectories = true;
    engine.SetTargetPath(m.targetDir);
    engine.OnShowProgress = [&reports](int32_t&) { ++reports; };
    engine.ExpandMembers(m.archive);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * m.expandedSize);
  state.counters["progress_reports"] = static_cast<double>(reports) / static_cast<double>(state.iterations());
}

// What storing the output costs by itself: the member's bytes written from memory
// into a fresh file on the same RAM disk, in the engine's block size. This is the
// system's work (page allocation and copy), which no expansion can avoid.
void BM_WriteFileToRamDisk(benchmark::State& state) {
  const auto method = static_cast<TCompressionMethod>(state.range(0));
  const Member& m = TheFixture().For(method);
  const std::vector<uint8_t> bytes(static_cast<size_t>(m.expandedSize), 'x');
  const std::string output = m.targetDir + "member.dat";
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(HostPath(output).c_str());
    state.ResumeTiming();
    auto out = NativeFileSys().Create(output);
    for (size_t at = 0; at < bytes.size(); at += WriteBehindStream::kDefaultBlock) {
      const size_t n = std::min(bytes.size() - at, static_cast<size_t>(WriteBehindStream::kDefaultBlock));
      out->WriteBuffer(bytes.data() + at, static_cast<int32_t>(n));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * m.expandedSize);
}

BENCHMARK(BM_BareDecoder)->Arg(coLZH5)->Arg(coLZH)->Arg(coRLE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineToRamDisk)->Arg(coLZH5)->Arg(coLZH)->Arg(coRLE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFileToRamDisk)->Arg(coLZH5)->Arg(coLZH)->Arg(coRLE)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zub::bench

BENCHMARK_MAIN();
