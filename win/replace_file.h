// Writing a file so that a failure never leaves it half-written: the new
// content goes to a temporary file beside the target, which replaces the
// target only once it is complete.
#pragma once

#include <string>

namespace zub {

// A name for a temporary file in the directory of path, unused at the time of the call.
std::string TempNameBeside(const std::string& path);

// Puts the finished file temp in the place of target. False, with both left as
// they are, when that fails; a read-only target is refused as Windows refuses
// it (Wine would replace it).
bool MoveOver(const std::string& temp, const std::string& target);

// Replaces target by content. Raises EFCreateError naming target when the
// temporary file cannot be created or cannot take the place of target, and
// EWriteError on a short write; the target then stays as it was and the
// temporary file is gone.
void ReplaceFileContent(const std::string& target, const std::string& content);

}  // namespace zub
