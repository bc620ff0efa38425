#include "script/profile_reader.h"

#include <algorithm>
#include <exception>

#include "base/ansi_string.h"
#include "base/file_system.h"

namespace zub {

namespace {

// The blanks the Windows profile functions drop around lines, names and values.
inline bool IsProfileBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string TrimBlanks(const char* begin, const char* end) {
  while (begin < end && IsProfileBlank(*begin)) ++begin;
  while (end > begin && IsProfileBlank(end[-1])) --end;
  return std::string(begin, end);
}

std::string TrimBlanks(const std::string& text) {
  return TrimBlanks(text.data(), text.data() + text.size());
}

// A zero byte ends a name or value: the Windows functions keep them as C strings.
std::string CutAtZero(std::string text) {
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.erase(zero);
  return text;
}

// Decodes UTF-8 (after its byte order mark) into Windows-1252; broken sequences
// and characters the code page lacks become "?".
std::string Utf8ToAnsi(const std::string& text, size_t start) {
  std::string out;
  Utf8ToCp1252(text.substr(start), out, '?');
  return out;
}

// Decodes UTF-16 (after its byte order mark) into Windows-1252.
std::string Utf16ToAnsi(const std::string& text, size_t start, bool bigEndian) {
  std::string out;
  out.reserve((text.size() - start) / 2);
  for (size_t i = start; i + 1 < text.size(); i += 2) {
    unsigned char a = static_cast<unsigned char>(text[i]);
    unsigned char b = static_cast<unsigned char>(text[i + 1]);
    out += UnicodeToCp1252(bigEndian ? (a << 8 | b) : (b << 8 | a), '?');
  }
  return out;
}

}  // namespace

std::vector<std::string> LimitKeyNames(std::vector<std::string> names, size_t bufferSize) {
  // The function fills at most bufferSize - 2 bytes with names and their zeros.
  size_t room = bufferSize >= 2 ? bufferSize - 2 : 0;
  size_t used = 0;
  size_t keep = 0;
  for (; keep < names.size(); ++keep) {
    size_t need = names[keep].size() + 1;
    if (need > room - used) break;
    used += need;
  }
  names.resize(keep);
  return names;
}

ProfileReader::ProfileReader(const std::string& content) {
  // A file with a byte order mark is Unicode text; the Windows functions hand it
  // out in the ANSI code page.
  if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    Parse(Utf8ToAnsi(content, 3));
  } else if (content.compare(0, 2, "\xFF\xFE") == 0) {
    Parse(Utf16ToAnsi(content, 2, false));
  } else if (content.compare(0, 2, "\xFE\xFF") == 0) {
    Parse(Utf16ToAnsi(content, 2, true));
  } else {
    Parse(content);
  }
}

void ProfileReader::Parse(const std::string& text) {
  // Lines before the first header belong to a section without a name.
  sections_.push_back(Section{});
  // The Windows functions keep only the first of consecutive entries without a
  // name ("=x" lines); a comment line between them breaks the run.
  bool afterNameless = false;
  const char* p = text.data();
  const char* end = p + text.size();
  int lineNumber = 1;
  while (p < end) {
    const int line = lineNumber;
    const char* lineStart = p;
    while (p < end && !IsLineEnd(*p)) ++p;
    const char* lineEnd = p;
    // One run of line ends may hold several empty lines; CR LF is one line end.
    while (p < end && IsLineEnd(*p)) {
      if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
      ++p;
      ++lineNumber;
    }

    while (lineStart < lineEnd && IsProfileBlank(*lineStart)) ++lineStart;
    while (lineEnd > lineStart && IsProfileBlank(lineEnd[-1])) --lineEnd;
    if (lineStart == lineEnd) continue;
    if (*lineStart == ';') {
      afterNameless = false;
      continue;
    }

    if (*lineStart == '[') {
      const char* close = lineEnd;
      while (close > lineStart && close[-1] != ']') --close;
      if (close > lineStart + 1) {
        Section section;
        section.Name = CutAtZero(TrimBlanks(lineStart + 1, close - 1));
        section.Line = line;
        sections_.push_back(std::move(section));
        afterNameless = false;
        continue;
      }
    }

    Entry entry;
    entry.Line = line;
    const char* eq = std::find(lineStart, lineEnd, '=');
    if (eq != lineEnd) {
      entry.Name = CutAtZero(TrimBlanks(lineStart, eq));
      entry.Value = CutAtZero(TrimBlanks(eq + 1, lineEnd));
      entry.HasValue = true;
    } else {
      entry.Name = CutAtZero(std::string(lineStart, lineEnd));
    }
    if (entry.Name.empty() && afterNameless) continue;
    afterNameless = entry.Name.empty();
    sections_.back().Entries.push_back(std::move(entry));
  }
  for (size_t i = 0; i < sections_.size(); ++i) {
    sectionIndex_.emplace(UpperCase(sections_[i].Name), i);
  }
}

ProfileReader::Section* ProfileReader::FindSection(const std::string& name, bool trimName) {
  std::string wanted = CutAtZero(name);
  if (trimName) wanted = TrimBlanks(wanted);
  auto it = sectionIndex_.find(UpperCase(wanted));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const ProfileReader::Entry* ProfileReader::FindEntry(const std::string& sectionName,
                                                     const std::string& key) {
  Section* section = FindSection(sectionName, true);
  if (section == nullptr) return nullptr;
  if (!section->Indexed) {
    // Indexed lazily: a script may hold huge sections that nobody asks about.
    for (size_t i = 0; i < section->Entries.size(); ++i) {
      section->Index.emplace(UpperCase(section->Entries[i].Name), i);
    }
    section->Indexed = true;
  }
  auto it = section->Index.find(UpperCase(TrimBlanks(CutAtZero(key))));
  return it == section->Index.end() ? nullptr : &section->Entries[it->second];
}

std::string ProfileReader::ReadString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) {
  const Entry* entry = FindEntry(section, key);
  std::string value;
  if (entry != nullptr && entry->HasValue) {
    value = entry->Value;
  } else {
    value = CutAtZero(defaultValue);
    while (!value.empty() && value.back() == ' ') value.pop_back();
  }

  // The copy into the caller's buffer: an enclosing pair of quotes goes, but the
  // closing one only when the rest fits the buffer; then the last character copied
  // is dropped in its place.
  const size_t limit = kProfileValueBufferSize - 1;
  if (value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    std::string rest = value.substr(1);
    bool whole = rest.size() <= kProfileValueBufferSize;
    if (rest.size() > limit) rest.resize(limit);
    if (whole && !rest.empty()) rest.pop_back();
    return rest;
  }
  if (value.size() > limit) value.resize(limit);
  return value;
}

std::vector<std::string> ProfileReader::ReadKeyNames(const std::string& section) {
  std::vector<std::string> names;
  if (const Section* s = FindSection(section, false)) {
    for (const Entry& e : s->Entries) {
      if (e.HasValue) names.push_back(e.Name);
    }
  }
  // The Windows function reports an empty list when the first name is empty.
  if (!names.empty() && names.front().empty()) names.clear();
  return names;
}

std::vector<std::string> ProfileReader::ReadSectionLines(const std::string& section) {
  std::vector<std::string> lines;
  if (const Section* s = FindSection(section, false)) {
    for (const Entry& e : s->Entries) {
      lines.push_back(e.HasValue ? e.Name + "=" + e.Value : e.Name);
    }
  }
  return lines;
}

bool ReadFileBytes(const std::string& path, std::string& text, uint64_t maxBytes) {
  text.clear();
  std::unique_ptr<FileStream> file;
  try {
    file = FileSys().OpenRead(path, ShareMode::DenyNone);
  } catch (const std::exception&) {
    return false;
  }
  char buffer[65536];
  for (;;) {
    int32_t n = 0;
    try {
      n = file->Read(buffer, sizeof buffer);
    } catch (const std::exception&) {
      text.clear();
      return false;
    }
    if (n <= 0) break;
    if (static_cast<uint64_t>(n) > maxBytes - text.size()) {
      text.clear();
      throw EFileTooLarge("larger than " + std::to_string(maxBytes / 1024) +
                          " KB, the most a file of this kind may hold (it is read whole)");
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes) {
  std::string text;
  ReadFileBytes(path, text, maxBytes);
  return text;
}

std::unique_ptr<ProfileFile> ProfileReaderSource::Open(const std::string& path) {
  // A missing or unreadable file reads as empty, as it does for the Windows functions.
  return std::make_unique<ProfileReader>(ReadWholeFile(path));
}

}  // namespace zub
