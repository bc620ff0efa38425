// Helpers shared by the archive engine and writer tests: member definitions and
// hand-made headers, archives written to a scratch directory, and a file system
// that forwards to the real one so that a test can fake only what it needs.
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

// Passes everything to the real file system; tests override what they fake.
class ForwardingFileSystem : public FileSystem {
 public:
  FileSystem& real = NativeFileSys();
  std::unique_ptr<FileStream> OpenRead(const std::string& p, ShareMode s) override { return real.OpenRead(p, s); }
  std::unique_ptr<FileStream> Create(const std::string& p) override { return real.Create(p); }
  bool Delete(const std::string& p) override { return real.Delete(p); }
  bool Rename(const std::string& a, const std::string& b, bool r) override { return real.Rename(a, b, r); }
  bool MakeDirectory(const std::string& p) override { return real.MakeDirectory(p); }
  bool RemoveDir(const std::string& p) override { return real.RemoveDir(p); }
  uint32_t GetAttributes(const std::string& p) override { return real.GetAttributes(p); }
  bool SetAttributes(const std::string& p, uint32_t a) override { return real.SetAttributes(p, a); }
  uint32_t GetDosFileTime(const std::string& p) override { return real.GetDosFileTime(p); }
  bool SetDosFileTime(const std::string& p, uint32_t t) override { return real.SetDosFileTime(p, t); }
  int64_t FileSize(const std::string& p) override { return real.FileSize(p); }
  int64_t FreeSpace(const std::string& p) override { return real.FreeSpace(p); }
  std::vector<FindEntry> Enumerate(const std::string& p) override { return real.Enumerate(p); }
  int LastError() override { return real.LastError(); }
  std::string CurrentDirectory() override { return real.CurrentDirectory(); }
  bool ChangeDirectory(const std::string& p) override { return real.ChangeDirectory(p); }
  std::string ExpandFileName(const std::string& p) override { return real.ExpandFileName(p); }
};

// Installs a file system for one scope; the native one comes back afterwards.
class ScopedFileSys {
 public:
  explicit ScopedFileSys(FileSystem* fs) { SetFileSys(fs); }
  ~ScopedFileSys() { SetFileSys(nullptr); }
  ScopedFileSys(const ScopedFileSys&) = delete;
  ScopedFileSys& operator=(const ScopedFileSys&) = delete;
};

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
