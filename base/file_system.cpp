#include "base/file_system.h"

namespace zub {

namespace {
FileSystem* g_override = nullptr;
}

FileSystem& FileSys() { return g_override ? *g_override : NativeFileSys(); }

void SetFileSys(FileSystem* fs) { g_override = fs; }

}  // namespace zub
