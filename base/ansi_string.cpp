#include "base/ansi_string.h"

namespace zub {

namespace {
inline char UpChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char LowChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}  // namespace

std::string UpperCase(std::string text) {
  for (char& c : text) c = UpChar(c);
  return text;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = LowChar(c);
  return text;
}

int CompareText(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(UpChar(a[i]));
    unsigned char y = static_cast<unsigned char>(UpChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(const std::string& prefix, const std::string& text) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(const std::string& suffix, const std::string& text) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

size_t Pos(const std::string& what, const std::string& text) {
  if (what.empty()) return 0;
  size_t p = text.find(what);
  return p == std::string::npos ? 0 : p + 1;
}

size_t PosText(const std::string& what, const std::string& text) {
  return Pos(UpperCase(what), UpperCase(text));
}

std::string TrimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  return text.substr(i);
}

std::string TrimRight(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ') --n;
  return text.substr(0, n);
}

std::string Trim(const std::string& text) { return TrimLeft(TrimRight(text)); }

std::string StringReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  size_t p = 0;
  while ((p = text.find(from, p)) != std::string::npos) {
    text.replace(p, from.size(), to);
    p += to.size();
  }
  return text;
}

std::string StringReplaceAllText(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  const std::string upFrom = UpperCase(from);
  std::string result;
  size_t p = 0;
  for (;;) {
    size_t q = UpperCase(text).find(upFrom, p);
    if (q == std::string::npos) break;
    result.append(text, p, q - p);
    result += to;
    p = q + from.size();
  }
  result.append(text, p, std::string::npos);
  return result;
}

}  // namespace zub
