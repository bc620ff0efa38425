// Feeds arbitrary bytes to the one-file reader as a program file. The first
// input byte chooses whether the trailer's checksum is made right first, so
// that the fuzzer reaches the table's checks and not only the checksum. What
// the reader accepts must hold what it promises: every stored file inside the
// room between the setup program and the trailer, none over another, plain
// names, and a whole set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/ansi_string.h"
#include "base/little_endian.h"
#include "segment/one_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool fixChecksum = data[0] & 1;
  std::vector<uint8_t> bytes(data + 1, data + size);
  const size_t n = bytes.size();
  if (fixChecksum && n >= static_cast<size_t>(zub::kOneFileFooterSize)) {
    uint8_t* footer = &bytes[n - zub::kOneFileFooterSize];
    const uint32_t tableSize = zub::GetLE32(footer);
    if (tableSize <= n - zub::kOneFileFooterSize)
      zub::PutLE32(footer + 8, zub::OneFileTableChecksum(footer - tableSize, tableSize));
  }
  zub::MemoryStream file(bytes.data(), bytes.size());
  zub::OneFileDirectory d;
  try {
    if (zub::InspectProgram(file, &d) != zub::ProgramKind::OneFile) return 0;
  } catch (const zub::EOneFileError&) {
    return 0;
  }
  const int64_t roomEnd = d.FileSize - d.TrailerSize;
  if (d.FileSize != static_cast<int64_t>(n) || d.ProgramEnd < 64 || roomEnd < d.ProgramEnd) std::abort();
  bool script = false;
  for (size_t i = 0; i < d.Files.size(); ++i) {
    const zub::StoredFile& f = d.Files[i];
    if (f.Offset < d.ProgramEnd || f.Size < 0 || f.Offset + f.Size > roomEnd) std::abort();
    if (!zub::StoredNameProblem(f.Name).empty()) std::abort();
    script = script || zub::SameText(f.Name, zub::kScriptName);
    for (size_t j = 0; j < i; ++j) {
      const zub::StoredFile& g = d.Files[j];
      if (zub::SameText(f.Name, g.Name)) std::abort();
      if (f.Size > 0 && g.Size > 0 && f.Offset < g.Offset + g.Size && g.Offset < f.Offset + f.Size) std::abort();
    }
  }
  if (!script || d.SegmentCount < 1 || !d.Find("disk.001")) std::abort();
  return 0;
}
