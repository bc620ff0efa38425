/*
 * Writes new content into a temporary file with a fresh name in the target's directory, then
 * renames it over the target. TempNameBeside picks the name, MoveOver does the rename, and
 * ReplaceFileContent deletes the temporary file on each failure path.
 */
#include "win/replace_file.h"

#include <windows.h>

#include <atomic>

#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"

namespace zub {

std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  FileSystem& fs = FileSys();
  const std::string dir = ExtractFilePath(path);
  const unsigned long pid = GetCurrentProcessId();
  for (;;) {
    char name[40];
    // The process id keeps processes apart and the shared atomic counter keeps calls within one
    // process apart: with pid 0x1a2c and counter 3 the candidate is "~zub1a2c-3.tmp". A name
    // already in use moves on to the next number.
    wsprintfA(name, "~zub%lx-%x.tmp", pid, counter++);
    std::string candidate = dir + name;
    if (fs.GetAttributes(candidate) == kInvalidFileAttributes) return candidate;
  }
}

bool MoveOver(const std::string& temp, const std::string& target) {
  FileSystem& fs = FileSys();
  const uint32_t attributes = fs.GetAttributes(target);
  if (attributes != kInvalidFileAttributes && (attributes & faReadOnly) != 0) return false;
  return fs.Rename(temp, target, true);
}

void ReplaceFileContent(const std::string& target, const std::string& content) {
  FileSystem& fs = FileSys();
  const std::string temp = TempNameBeside(target);
  try {
    auto out = fs.Create(temp);
    out->WriteBuffer(content.data(), static_cast<int32_t>(content.size()));
  } catch (const EFCreateError&) {
    fs.Delete(temp);
    throw EFCreateError::ForFile(target);
  } catch (...) {
    fs.Delete(temp);
    throw;
  }
  if (!MoveOver(temp, target)) {
    fs.Delete(temp);
    throw EFCreateError::ForFile(target);
  }
}

}  // namespace zub
