/*
 * Holds the process-wide choice of file system as one override pointer. FileSys consults it before
 * falling back to the native implementation, and it can be set directly or for a scope. Also
 * supplies message words for file kinds and the base versions of ErrorText and KindOf.
 */
#include "base/file_system.h"

namespace zub {

namespace {
// Null means the native file system is in use.
FileSystem* g_override = nullptr;
}

FileSystem& FileSys() { return g_override ? *g_override : NativeFileSys(); }

void SetFileSys(FileSystem* fs) { g_override = fs; }

// Keeping the previous override lets scopes nest, because each destructor puts back exactly what
// its own constructor replaced.
ScopedFileSys::ScopedFileSys(FileSystem& fs) : previous_(g_override) { g_override = &fs; }

ScopedFileSys::~ScopedFileSys() { g_override = previous_; }

std::string FileKindText(FileKind kind) {
  switch (kind) {
    case FileKind::None:
      return "nothing";
    case FileKind::Regular:
      return "a file";
    case FileKind::Directory:
      return "a directory";
    case FileKind::Fifo:
      return "a FIFO";
    case FileKind::Socket:
      return "a socket";
    case FileKind::Device:
      return "a device";
    case FileKind::Other:
      break;
  }
  return "not a regular file";
}

std::string FileSystem::ErrorText(int code) { return "system error " + std::to_string(code); }

// The base version tells apart only a missing path, a directory and everything else, which counts
// as Regular.
FileKind FileSystem::KindOf(const std::string& path) {
  const uint32_t a = GetAttributes(path);
  if (a == kInvalidFileAttributes) return FileKind::None;
  return (a & faDirectory) ? FileKind::Directory : FileKind::Regular;
}

}  // namespace zub
