/*
 * Splits list text into fields and takes Windows-style paths apart, with only "\" and ":" counted
 * as separators and "/" not. WindowsNameProblem checks one path component against the Windows
 * naming rules and returns a reason phrase, or "" if the name is accepted.
 */
#include "base/path.h"

#include "base/ansi_string.h"

namespace zub {

std::string SplitAtChar(std::string& text, char separator) {
  size_t p = text.find(separator);
  // Without the separator, text keeps its contents, so repeated calls keep returning the same last
  // field.
  if (p == std::string::npos) return text;
  std::string field = text.substr(0, p);
  // The separator goes with the field: "a,b,c" split at ',' returns "a" and leaves "b,c".
  text.erase(0, p + 1);
  return field;
}

// ":" counts, so "C:x.txt" splits into the path "C:" and the name "x.txt".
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
  // Looking for separators too means a dot in a directory, as in "a.b\c", gives no extension.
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

std::string WindowsNameProblem(const std::string& name) {
  if (name.empty()) return "an empty name";
  if (name.size() > 255) return "longer than 255 characters";
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "a control character in the name";
    if (std::string("<>:\"/\\|?*").find(c) != std::string::npos) return std::string("the character ") + c + " in the name";
  }
  if (name.back() == '.' || name.back() == ' ') return "a name that ends in a dot or a blank";
  // A device name stays one with any extension and blanks before it.
  std::string stem = UpperCase(name.substr(0, name.find('.')));
  // For a stem of blanks alone, find_last_not_of returns npos; npos + 1 wraps to 0 and the whole
  // stem is erased.
  stem.erase(stem.find_last_not_of(' ') + 1);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* d : kDevices)
    if (stem == d) return "the device name " + stem;
  // Only COM1 to COM9 and LPT1 to LPT9 count; COM0 and COM10 are accepted as names.
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
      stem[3] <= '9')
    return "the device name " + stem;
  return "";
}

}  // namespace zub
