// List items and Windows path parts. Positions count from 1, as the callers expect.
#pragma once

#include <string>

namespace zub {

// Cuts the first field off text at the first separator. Without a separator the
// whole text is the field and text stays as it was, so reading past the last
// field yields the last field again.
std::string SplitAtChar(std::string& text, char separator);

// The part after the last "\" or ":".
std::string ExtractFileName(const std::string& path);
// The part up to and including the last "\" or ":" (empty when there is none).
std::string ExtractFilePath(const std::string& path);
// The extension from the last "." of the file-name part, dot included.
std::string ExtractFileExt(const std::string& path);

std::string IncludeTrailingBackslash(const std::string& path);

// Why Windows cannot create a file or directory of this name (one path
// component), or "" when it can: control characters and <>:"/\|?*, a name
// that ends in a dot or a blank (Windows drops them and makes another name),
// the device names (CON, NUL, COM1 ... also with an extension), more than
// 255 characters.
std::string WindowsNameProblem(const std::string& name);
std::string ExcludeTrailingBackslash(const std::string& path);

}  // namespace zub
