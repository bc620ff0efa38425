// A scratch directory for one test, removed with everything in it afterwards.
// Its path is a core path (backslashes), valid on Linux and under Wine alike.
#pragma once

#include <atomic>
#include <cstdlib>
#include <string>

#include "base/file_system.h"
#include "base/path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zub::testing {

inline void RemoveTree(const std::string& dir) {
  FileSystem& fs = NativeFileSys();
  for (const FindEntry& e : fs.Enumerate(dir + "\\*.*")) {
    std::string path = dir + "\\" + e.Name;
    if (e.Attributes & faDirectory) {
      RemoveTree(path);
    } else {
      fs.SetAttributes(path, faArchive);
      fs.Delete(path);
    }
  }
  fs.RemoveDir(dir);
}

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
#ifdef _WIN32
    char buf[MAX_PATH + 1];
    GetTempPathA(sizeof buf, buf);
    std::string base = ExcludeTrailingBackslash(buf);
    unsigned long pid = GetCurrentProcessId();
#else
    const char* tmp = std::getenv("TMPDIR");
    std::string base = CorePath(tmp && *tmp ? tmp : "/tmp");
    unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    path_ = base + "\\zubtest-" + std::to_string(pid) + "-" + std::to_string(counter++);
    RemoveTree(path_);
    NativeFileSys().MakeDirectory(path_);
  }
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, without a trailing backslash.
  const std::string& Path() const { return path_; }
  // A path inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Small file helpers for tests.
inline void WriteFile(const std::string& path, const std::string& content) {
  auto f = NativeFileSys().Create(path);
  f->WriteBuffer(content.data(), static_cast<int32_t>(content.size()));
}

inline std::string ReadFile(const std::string& path) {
  auto f = NativeFileSys().OpenRead(path, ShareMode::DenyNone);
  std::string content(static_cast<size_t>(f->Size()), '\0');
  if (!content.empty()) f->ReadBuffer(&content[0], static_cast<int32_t>(content.size()));
  return content;
}

}  // namespace zub::testing
