// Helpers shared by the archive engine and writer tests: member definitions and
// hand-made headers, archives written to a scratch directory; the fault file
// systems come from testing/fault_file_system.h.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/arc_format.h"
#include "archive/arc_writer.h"
#include "base/dos_time.h"
#include "base/file_system.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"

namespace zub::testing {

inline std::string StringOf(const unsigned char* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}
inline std::string StringOf(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

// A valid date, so that expanded files get a time the file system can set.
inline const int32_t kMemberDate = static_cast<int32_t>(PackDosDateTime({2020, 6, 15, 12, 30, 40}));

inline TArcMemberDef MemberDef(const std::string& name, TCompressionMethod method = coNone, int32_t lock = 0,
                               int32_t date = kMemberDate, int16_t attr = faArchive) {
  TArcMemberDef s;
  s.Name = name;
  s.Method = method;
  s.Lock = lock;
  s.FileDate = date;
  s.FileAttr = attr;
  return s;
}

// A member header for TArcWriter::AddRaw, sized for data unless expanded is given.
inline TMemberHeader RawHeader(const std::string& name, const std::string& data, uint8_t method, int32_t checksum,
                               int32_t lock = 0, int32_t expanded = -1) {
  TMemberHeader h;
  h.NameLength = static_cast<int16_t>(name.size());
  h.FileAttr = faArchive;
  h.ExpandedSize = expanded >= 0 ? expanded : static_cast<int32_t>(data.size());
  h.CompressedSize = static_cast<int32_t>(data.size());
  h.Method = method;
  h.Checksum = checksum;
  h.Lock = lock;
  return h;
}

// The names in a directory, sorted.
inline std::vector<std::string> SortedNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const FindEntry& e : NativeFileSys().Enumerate(dir + "\\*.*")) names.push_back(e.Name);
  std::sort(names.begin(), names.end());
  return names;
}

// An archive file in a scratch directory and an empty folder to expand into.
class ArcFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string arcPath = dir / "test.arc";
  std::string outDir = dir / "out";

  void SetUp() override { NativeFileSys().MakeDirectory(outDir); }

  // Writes arcPath with the writer; build adds the members.
  template <class F>
  void MakeArchive(F build, const std::string& methodId = "NON", int32_t key = 0) {
    auto out = NativeFileSys().Create(arcPath);
    TArcWriter w(*out, methodId, key);
    build(w);
    w.Finish();
  }

  bool Exists(const std::string& path) { return NativeFileSys().FileExists(path); }
  std::vector<std::string> OutFiles() { return SortedNames(outDir); }
};

}  // namespace zub::testing
