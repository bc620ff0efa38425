// Writes the distribution that costs zub most memory for its size: two
// archives of one stored member each, whose scan lists together name the
// most files in the most name bytes the reader takes (262,132 names of 31
// characters, about 8 MB). scripts/bench-zub-many times zub on it.
//
//   scan_limit_set DIR
#include <cstdio>
#include <string>
#include <vector>

#include "archive/arc_writer.h"
#include "base/stream.h"
#include "segment/seg_set_reader.h"
#include "segment/seg_writer.h"

using namespace zub;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scan_limit_set DIR\n");
    return 2;
  }
  constexpr int kLists = 2;
  constexpr int32_t kRecord = 32;
  // Each list stays under the size of one scan list, all of them under the names' limits.
  constexpr int kNamesPerList = kMaxScanListBytes / kRecord - 6;
  static_assert(int64_t{kLists} * kNamesPerList <= kMaxScanNames, "more names than the reader takes");
  static_assert(int64_t{kLists} * kNamesPerList * (kRecord - 1) <= kMaxScanNameBytes, "more name bytes than it takes");
  std::vector<TSegSetArchive> archives;
  for (int a = 0; a < kLists; ++a) {
    MemoryStream archive;
    const std::string member = "x" + std::to_string(a) + ".txt";
    {
      TArcWriter writer(archive);
      TArcMemberDef def;
      def.Name = member;
      def.Method = coNone;
      writer.AddBytes(def, "x");
      writer.Finish();
    }
    TSegSetArchive arc;
    arc.Template = "c:\\app\\*.*";
    arc.ArchiveData = archive.Data();
    arc.RecordLen = kRecord;
    for (int i = 0; i < kNamesPerList - 1; ++i) {
      char name[kRecord];
      std::snprintf(name, sizeof name, "n%d-%06d-%s", a, i, std::string(21, 'q').c_str());
      arc.ScanNames.push_back(name);
    }
    arc.ScanNames.push_back(member);
    archives.push_back(std::move(arc));
  }
  WriteSegmentSet(argv[1], "disk", archives, TSegLayout{});
  return 0;
}
