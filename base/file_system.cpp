#include "base/file_system.h"

namespace zub {

namespace {
FileSystem* g_override = nullptr;
}

FileSystem& FileSys() { return g_override ? *g_override : NativeFileSys(); }

void SetFileSys(FileSystem* fs) { g_override = fs; }

ScopedFileSys::ScopedFileSys(FileSystem& fs) : previous_(g_override) { g_override = &fs; }

ScopedFileSys::~ScopedFileSys() { g_override = previous_; }

}  // namespace zub
