#include "base/path.h"

namespace zub {

std::string SplitAtChar(std::string& text, char separator) {
  size_t p = text.find(separator);
  if (p == std::string::npos) return text;
  std::string field = text.substr(0, p);
  text.erase(0, p + 1);
  return field;
}

static size_t LastDelimiter(const std::string& path) { return path.find_last_of("\\:"); }

std::string ExtractFileName(const std::string& path) {
  size_t p = LastDelimiter(path);
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFilePath(const std::string& path) {
  size_t p = LastDelimiter(path);
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileExt(const std::string& path) {
  size_t p = path.find_last_of(".\\:");
  if (p == std::string::npos || path[p] != '.') return std::string();
  return path.substr(p);
}

std::string IncludeTrailingBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '\\') return path;
  return path + "\\";
}

std::string ExcludeTrailingBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
  return path;
}

}  // namespace zub
