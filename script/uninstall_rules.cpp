/*
 * Holds the stateless matching rules the uninstall planner uses: wildcard names, removal of
 * AUTOEXEC.BAT blocks and PATH entries, protected registry keys, folder order and path
 * containment. Glob matches without regard to ASCII letter case. Lines splits a text into spans
 * that keep each line's own end, so RemoveAutoexecBlocks can rebuild the file byte for byte. Depth
 * counts path parts so that DeepestFirst can order folders.
 */
#include "script/uninstall_rules.h"

#include <algorithm>

#include "base/ansi_string.h"
#include "base/path.h"

namespace zub {

namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// On a mismatch after a "*", the pattern restarts just after that star and the name one character
// further than the last try, so the star takes one more character. For "a*c" against "abc", "c"
// fails against "b", then matches at the next try.
bool Glob(const char* p, const char* n) {
  // Iterative match with one backtrack point: the last "*" seen.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && Fold(*p) == Fold(*n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

// One line of a text file: where it starts, where its text ends, where the next begins.
struct LineSpan {
  size_t Start, TextEnd, Next;
};

std::vector<LineSpan> Lines(const std::string& text) {
  std::vector<LineSpan> lines;
  size_t start = 0;
  // CR, LF and CRLF each end a line, and a last line without an end gets Next equal to the size:
  // "a\r\nb" gives {0,1,3} and {3,4,4}. An empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back({start, text.size(), text.size()});
      break;
    }
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    lines.push_back({start, end, next});
    start = next;
  }
  return lines;
}

// Counts runs of characters between backslashes: "C:\A\B\" gives 3, and a doubled backslash adds
// nothing.
int Depth(const std::string& dir) {
  int depth = 0;
  bool inPart = false;
  for (char c : ExcludeTrailingBackslash(dir)) {
    if (c == '\\') {
      inPart = false;
    } else if (!inPart) {
      inPart = true;
      ++depth;
    }
  }
  return depth;
}

}  // namespace

bool HasWildcards(const std::string& path) { return ExtractFileName(path).find_first_of("*?") != std::string::npos; }

bool MatchesFilePattern(const std::string& pattern, const std::string& name) {
  // An empty name matches nothing, not even "*".
  if (name.empty()) return false;
  if (Glob(pattern.c_str(), name.c_str())) return true;
  // "Name.*" also takes "Name".
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
    return Glob(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

AutoexecRemoval RemoveAutoexecBlocks(const std::string& text, const std::vector<std::string>& recordedLines) {
  AutoexecRemoval result;
  result.Text = text;
  std::vector<std::vector<std::string>> blocks;
  for (const std::string& line : recordedLines) {
    // A start line opens a new block; lines recorded before the first start line form a block of
    // their own.
    if (blocks.empty() || line == kAutoexecBlockStart) blocks.emplace_back();
    blocks.back().push_back(line);
  }
  const std::vector<LineSpan> lines = Lines(text);
  std::vector<bool> removed(lines.size(), false);
  auto lineText = [&](size_t i) { return text.substr(lines[i].Start, lines[i].TextEnd - lines[i].Start); };
  // Blocks are taken last first, and a line already claimed by a later block cannot be claimed
  // again, so two identical blocks claim two different places.
  for (size_t b = blocks.size(); b-- > 0;) {
    const std::vector<std::string>& block = blocks[b];
    bool found = false;
    // When the text has fewer lines than the block, i starts at 0, the loop never runs, and the
    // block counts as missing.
    for (size_t i = lines.size() >= block.size() ? lines.size() - block.size() + 1 : 0; i-- > 0 && !found;) {
      bool same = true;
      for (size_t k = 0; k < block.size() && same; ++k) same = !removed[i + k] && lineText(i + k) == block[k];
      if (!same) continue;
      for (size_t k = 0; k < block.size(); ++k) removed[i + k] = true;
      found = true;
    }
    // One missing block returns the text unchanged with Found false: no block is taken out on its
    // own.
    if (!found) return result;
  }
  std::string kept;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!removed[i]) kept.append(text, lines[i].Start, lines[i].Next - lines[i].Start);
  result.Found = true;
  result.Text = kept;
  result.BlocksRemoved = static_cast<int>(blocks.size());
  return result;
}

bool HoldsNothingElse(const std::string& text) {
  // Character 0x1A counts as blank too, and an empty text gives true.
  return text.find_first_not_of(" \t\r\n\x1a") == std::string::npos;
}

std::vector<std::string> SplitPathEntries(const std::string& value) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t semi = value.find(';', start);
    // The last part runs to the end, so "" gives one empty entry and "a;" gives "a" and "".
    parts.push_back(value.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return parts;
}

std::string RemovePathEntries(const std::string& value, const std::vector<std::string>& entries,
                              std::vector<std::string>* notFound) {
  const std::vector<std::string> parts = SplitPathEntries(value);
  std::vector<bool> removed(parts.size(), false);
  for (const std::string& entry : entries) {
    const std::string wanted = Trim(entry);
    bool found = false;
    // Each part can be removed at most once, so a repeated entry goes twice only if it is listed
    // twice. A blank entry never matches and lands in notFound.
    for (size_t i = parts.size(); i-- > 0 && !found;) {
      if (removed[i] || wanted.empty() || !SameText(Trim(parts[i]), wanted)) continue;
      removed[i] = true;
      found = true;
    }
    if (!found && notFound) notFound->push_back(entry);
  }
  std::string result;
  bool first = true;
  // The remaining parts are joined with one ";" each and keep their own blanks: removing "b" from
  // "a; b ;c" gives "a;c".
  for (size_t i = 0; i < parts.size(); ++i) {
    if (removed[i]) continue;
    if (!first) result += ';';
    result += parts[i];
    first = false;
  }
  return result;
}

bool IsProtectedRegistryKey(const std::string& keyPath) {
  std::string key = Trim(keyPath);
  while (!key.empty() && key.front() == '\\') key.erase(0, 1);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return Trim(key).empty() || SameText(Trim(key), "Software");
}

std::vector<std::string> DeepestFirst(const std::vector<std::string>& directories) {
  // The list is reversed before the stable sort, so at equal depth the later-recorded folder comes
  // first.
  std::vector<std::string> order(directories.rbegin(), directories.rend());
  std::stable_sort(order.begin(), order.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
  return order;
}

bool PathIsWithin(const std::string& path, const std::string& directory) {
  const std::string p = ExcludeTrailingBackslash(path);
  const std::string d = ExcludeTrailingBackslash(directory);
  if (d.empty()) return false;
  // The prefix must end with "\", so "C:\AB" is not within "C:\A".
  return SameText(p, d) || (p.size() > d.size() && StartsText(d + "\\", p));
}

}  // namespace zub
