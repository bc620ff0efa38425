// Expanding a segment set against expanding the same archives from plain files.
// The set costs an extra copy of each archive into a temporary file; with coded
// members the decoder's time should hide it.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/arc_engine.h"
#include "archive/arc_writer.h"
#include "base/file_system.h"
#include "segment/seg_reader.h"
#include "segment/seg_writer.h"
#include "testing/temp_dir.h"

namespace {

using zub::testing::TempDir;

// Together these give 4 × 8 × 256 KiB, which is 8 MiB expanded per iteration, the figure
// SetBytesProcessed reports.
constexpr int kArchives = 4;
constexpr int kFilesPerArchive = 8;
constexpr size_t kFileSize = 256 * 1024;

// Text-like bytes that the coders shrink to about a third.
std::string FileContent(int archive, int file) {
  static const char* words[] = {"setup ", "install ", "segment ", "archive ", "window ", "Zub ", "disk ",
                                "directory ", "file ", "copy ", "\r\n", "the ", "a ", "of ", "1997 ", "2.0 "};
  std::string s;
  s.reserve(kFileSize);
  // The seed depends on archive and file, so every file differs, yet the contents repeat from run
  // to run; (x >> 16) & 15 picks one of the 16 words.
  uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(archive * 131 + file + 1);
  while (s.size() < kFileSize) {
    x = x * 1103515245u + 12345u;
    s += words[(x >> 16) & 15];
  }
  // The last word may overshoot, so the text is cut to the exact size.
  s.resize(kFileSize);
  return s;
}

struct BenchSet {
  TempDir root;
  std::vector<std::string> plainArchives;
  int64_t expandedBytes = 0;

  explicit BenchSet(zub::TCompressionMethod method) {
    zub::FileSystem& fs = zub::NativeFileSys();
    fs.MakeDirectory(root / "plain");
    fs.MakeDirectory(root / "seg");
    std::vector<zub::TSegSetArchive> set;
    for (int a = 0; a < kArchives; ++a) {
      std::string path = root / ("plain\\arc" + std::to_string(a) + ".krd");
      zub::TSegSetArchive entry;
      // The template points at the same out\aN folder that BM_PlainArchives expands into.
      entry.Template = root / ("out\\a" + std::to_string(a) + "\\*.*");
      {
        auto out = fs.Create(path);
        zub::TArcWriter writer(*out, zub::MethodIdOf(method));
        for (int f = 0; f < kFilesPerArchive; ++f) {
          zub::TArcMemberDef def;
          def.Name = "file" + std::to_string(f) + ".dat";
          def.Method = method;
          def.FileDate = 0x28210000;
          writer.AddBytes(def, FileContent(a, f));
          entry.ScanNames.push_back(def.Name);
          expandedBytes += static_cast<int64_t>(kFileSize);
        }
        // The stream from fs.Create is released at the end of this block, after Finish and before
        // the archive is named in the set.
        writer.Finish();
      }
      entry.ArchiveFile = path;
      plainArchives.push_back(path);
      set.push_back(entry);
    }
    // Floppy-sized segments, so that reads cross many segment files.
    zub::WriteSegmentSet(root / "seg", "disk", set, zub::TSegLayout{1457664, {}});
  }
};

BenchSet& SetFor(zub::TCompressionMethod method) {
  // Keyed by method, so each set is built once, on first use, and shared by both benchmarks.
  // SetFor runs before the timed loop, so building is never timed.
  static std::map<int, std::unique_ptr<BenchSet>> sets;
  auto& s = sets[method];
  if (!s) s = std::make_unique<BenchSet>(method);
  return *s;
}

void BM_PlainArchives(benchmark::State& state) {
  BenchSet& set = SetFor(static_cast<zub::TCompressionMethod>(state.range(0)));
  for (auto _ : state) {
    for (int a = 0; a < kArchives; ++a) {
      // A fresh engine per archive and iteration, so no target path or state carries over.
      zub::TArcEngine engine;
      engine.MakeDirectories = true;
      engine.SetTargetPath(set.root / ("out\\a" + std::to_string(a)));
      engine.ExpandMembers(set.plainArchives[a]);
    }
  }
  state.SetBytesProcessed(state.iterations() * set.expandedBytes);
}

void BM_SegmentSet(benchmark::State& state) {
  BenchSet& set = SetFor(static_cast<zub::TCompressionMethod>(state.range(0)));
  for (auto _ : state) {
    zub::TSegSetReader reader;
    reader.SegPopUp = false;
    reader.SetSegDir(set.root / "seg");
    reader.SetSegBaseName("disk");
    reader.SetSegTmpDir(set.root / "tmp");
    reader.ExpandSegments();
    // Keeps the expansion's result in use so it cannot be optimized away.
    benchmark::DoNotOptimize(reader.SegArcList.Count());
  }
  state.SetBytesProcessed(state.iterations() * set.expandedBytes);
}

}  // namespace

// Each Arg reaches the benchmark as state.range(0), the method SetFor builds for.
BENCHMARK(BM_PlainArchives)->Arg(zub::coLZH5)->Arg(zub::coLZH)->Arg(zub::coNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentSet)->Arg(zub::coLZH5)->Arg(zub::coLZH)->Arg(zub::coNone)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
