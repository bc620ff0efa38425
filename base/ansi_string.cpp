/*
 * Provides ASCII-only case folding and case-insensitive compare, search and replace on
 * std::string, plus conversion between Windows-1252 and UTF-8. Every case-insensitive function
 * goes through UpChar, so bytes above 0x7F only match themselves. Pos and PosText return 1-based
 * positions with 0 for "not found". Both code-page directions share one table for bytes
 * 0x80..0x9F, and every other byte equals its own code point.
 */
#include "base/ansi_string.h"

#include <algorithm>

namespace zub {

namespace {
// Only ASCII letters change; accented Windows-1252 letters pass through unchanged.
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

// Bytes are compared as unsigned after uppercasing, so "abc" against "ABD" gives -1; when one
// string is a prefix of the other, the shorter sorts first.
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

// The name match ignores case but the value keeps its spelling: arg "Dir=C:\x" with name "dir"
// sets value to "C:\x".
bool OptionValue(const std::string& arg, const std::string& name, std::string& value) {
  if (!StartsText(name + "=", arg)) return false;
  value = arg.substr(name.size() + 1);
  return true;
}

bool EndsText(const std::string& suffix, const std::string& text) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// Returns a 1-based position, or 0 when absent: "lo" in "hello" gives 4, and an empty what also
// gives 0.
size_t Pos(const std::string& what, const std::string& text) {
  if (what.empty()) return 0;
  size_t p = text.find(what);
  return p == std::string::npos ? 0 : p + 1;
}

size_t PosText(const std::string& what, const std::string& text) {
  return Pos(UpperCase(what), UpperCase(text));
}

// Every byte at or below the space, control characters included, counts as blank.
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
    // Skipping past the inserted text keeps a replacement that contains from from being matched
    // again: "a" to "aa" over "aa" gives "aaaa".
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
    // The search runs on an uppercased copy, and UpperCase keeps the length, so q indexes the
    // original text; unmatched parts keep their case.
    size_t q = UpperCase(text).find(upFrom, p);
    if (q == std::string::npos) break;
    result.append(text, p, q - p);
    result += to;
    p = q + from.size();
  }
  result.append(text, p, std::string::npos);
  return result;
}

namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F; the undefined ones map to themselves.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Byte 0x80 gives U+20AC, while 0x41 and 0xE9 give themselves.
uint32_t Cp1252ToUnicode(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte; }

char UnicodeToCp1252(uint32_t codePoint, char replacement) {
  // ASCII and the 0xA0..0xFF range map straight to bytes, so only the other code points are looked
  // up in the table.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == codePoint) return static_cast<char>(0x80 + i);
  }
  return replacement;
}

bool Utf8ToCp1252(const std::string& utf8, std::string& ansi, char replacement) {
  ansi.clear();
  ansi.reserve(utf8.size());
  bool exact = true;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ansi += static_cast<char>(c);
      ++i;
      continue;
    }
    // Lead bytes F0..F4 take three continuation bytes, E0..EF two and C2..DF one; C0, C1, F5 and
    // above, and stray continuation bytes get -1 and are rejected.
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    size_t j = i + 1;
    bool ok = extra > 0;
    for (int k = 0; ok && k < extra; ++k, ++j) {
      if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    // Overlong forms and UTF-16 halves are no UTF-8 either.
    if (ok && ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (!ok) {
      exact = false;
      ansi += replacement;
      // On a bad sequence, j stops at the first bad continuation byte, which is then read again as
      // a start of its own; an invalid lead byte advances by one.
      i = std::max(j, i + 1);
      continue;
    }
    // Beyond the 16-bit range a character is a pair of UTF-16 units, each without a byte.
    if (cp >= 0x10000) {
      exact = false;
      ansi += replacement;
      ansi += replacement;
    } else {
      const char b = UnicodeToCp1252(cp, replacement);
      // An input that really holds the replacement character still counts as exact.
      if (b == replacement && cp != static_cast<unsigned char>(replacement)) exact = false;
      ansi += b;
    }
    i = j;
  }
  return exact;
}

// Two bytes for code points below 0x800 and three otherwise; the table holds only 16-bit values,
// so four-byte forms never arise. Byte 0x80 becomes E2 82 AC.
std::string Cp1252ToUtf8(const std::string& ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char ch : ansi) {
    const uint32_t cp = Cp1252ToUnicode(static_cast<uint8_t>(ch));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace zub
