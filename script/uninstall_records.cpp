/*
 * Reads an uninstall.cfg through a ProfileFile into UninstallRecords, and turns each
 * numbered-section record into its fields and back. ReadUninstallRecords reads the classic
 * sections as lists of key names. It reads each numbered section with ReadNumberedRecords, which
 * keeps only keys made of digits and orders their values by number, and passes each value to the
 * matching Parse. Each Parse cuts from the side where the fields that never hold "~" stand, so the
 * one field that may hold "~" keeps it. Tracked is set as soon as any numbered section or the
 * AUTOEXEC section yields something.
 */
#include "script/uninstall_records.h"

#include <algorithm>

#include "base/ansi_string.h"

namespace zub {

namespace {

// Puts "~" between fields, never before the first or after the last, and escapes nothing:
// {"a","b","c"} gives "a~b~c", and a "~" inside a field is read back correctly only by the Parse
// that leaves that field the remainder.
std::string Join(std::initializer_list<const std::string*> fields) {
  std::string text;
  bool first = true;
  for (const std::string* f : fields) {
    if (!first) text += '~';
    text += *f;
    first = false;
  }
  return text;
}

// The text before the first "~" (all of it when there is none); rest keeps what follows.
std::string FirstField(const std::string& text, std::string& rest) {
  // "HKCU~Software\X" gives "HKCU" with rest "Software\X"; "HKCU" alone gives "HKCU" with rest
  // empty.
  size_t tilde = text.find('~');
  if (tilde == std::string::npos) {
    rest.clear();
    return text;
  }
  rest = text.substr(tilde + 1);
  return text.substr(0, tilde);
}

// The text after the last "~" (all of it when there is none); rest keeps what comes before.
std::string LastField(const std::string& text, std::string& rest) {
  size_t tilde = text.rfind('~');
  if (tilde == std::string::npos) {
    rest.clear();
    return text;
  }
  rest = text.substr(0, tilde);
  return text.substr(tilde + 1);
}

// A key made of decimal digits only, as a number; -1 otherwise.
int RecordNumber(const std::string& key) {
  // More than nine digits is refused so that n * 10 cannot overflow an int, since nine digits stay
  // below 1000000000. A key such as "+1" or "1a" gives -1.
  if (key.empty() || key.size() > 9) return -1;
  int n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

struct Entry {
  std::string Key, Value;
};

// The section's "key=value" lines (lines without "=" are no entries).
std::vector<Entry> Entries(ProfileFile& file, const std::string& section) {
  std::vector<Entry> entries;
  for (const std::string& line : file.ReadSectionLines(section)) {
    // Keys are trimmed but values are kept as they are, blanks included; a line beginning with "="
    // gives an empty key, which RecordNumber then refuses.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    entries.push_back({Trim(line.substr(0, eq)), line.substr(eq + 1)});
  }
  return entries;
}

}  // namespace

std::string IniKeyRecord::Text() const { return Join({&File, &Section, &Key}); }

IniKeyRecord IniKeyRecord::Parse(const std::string& text) {
  IniKeyRecord r;
  std::string rest;
  // Key and Section are taken from the right, so "C:\PROGRA~1\x.ini~Boot~Shell" gives the file
  // "C:\PROGRA~1\x.ini", section "Boot" and key "Shell". With only one "~", the text before it
  // becomes the Section and File stays empty.
  r.Key = LastField(text, rest);
  std::string file;
  r.Section = LastField(rest, file);
  r.File = file;
  return r;
}

std::string RegistryValueRecord::Text() const { return Join({&Root, &Key, &Name}); }

RegistryValueRecord RegistryValueRecord::Parse(const std::string& text) {
  RegistryValueRecord r;
  std::string rest, key;
  // Root comes from the left and Name from the right, leaving Key the middle:
  // "HKLM~Software\A~B~Ver" gives the key "Software\A~B".
  r.Root = FirstField(text, rest);
  r.Name = LastField(rest, key);
  r.Key = key;
  return r;
}

std::string RegistryKeyRecord::Text() const { return Join({&Root, &Key}); }

RegistryKeyRecord RegistryKeyRecord::Parse(const std::string& text) {
  RegistryKeyRecord r;
  // Everything after the first "~" is the key, any later "~" included; without a "~" the key is
  // empty.
  r.Root = FirstField(text, r.Key);
  return r;
}

std::string EnvironmentRecord::Text() const { return Join({&Scope, &Variable, &Entry}); }

EnvironmentRecord EnvironmentRecord::Parse(const std::string& text) {
  EnvironmentRecord r;
  std::string rest;
  // Scope and Variable come from the left and Entry takes the rest, so "HKCU~PATH~C:\PROGRA~1\bin"
  // keeps the entry "C:\PROGRA~1\bin" whole.
  r.Scope = FirstField(text, rest);
  r.Variable = FirstField(rest, r.Entry);
  return r;
}

std::vector<std::string> ReadNumberedRecords(ProfileFile& file, const std::string& section) {
  std::vector<std::pair<int, std::string>> numbered;
  for (const Entry& e : Entries(file, section)) {
    int n = RecordNumber(e.Key);
    if (n >= 0) numbered.emplace_back(n, e.Value);
  }
  // The stable sort keeps file order among keys with the same number, such as "01" and "1".
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> values;
  for (auto& n : numbered) values.push_back(std::move(n.second));
  return values;
}

int HighestRecordNumber(ProfileFile& file, const std::string& section) {
  int highest = 0;
  // A key that is not a number gives -1 and never beats the starting 0, so a section without
  // numbered keys gives 0.
  for (const Entry& e : Entries(file, section)) highest = std::max(highest, RecordNumber(e.Key));
  return highest;
}

bool ReadAutoexecRecord(ProfileFile& file, AutoexecRecord& record) {
  std::vector<Entry> entries = Entries(file, kUninstallAutoexecSection);
  // A missing or empty section returns false and leaves record untouched; otherwise record is
  // reset first, so nothing from an earlier read survives.
  if (entries.empty()) return false;
  record = AutoexecRecord();
  std::vector<std::pair<int, std::string>> lines;
  const size_t prefix = sizeof kAutoexecLineKey - 1;
  for (const Entry& e : entries) {
    if (SameText(e.Key, kAutoexecFileKey)) {
      record.File = Trim(e.Value);
    } else if (SameText(e.Key, kAutoexecCreatedKey)) {
      // Only "1" after trimming counts; "yes" or "2" leave Created false.
      record.Created = Trim(e.Value) == "1";
    } else if (SameText(e.Key, kAutoexecBackupKey)) {
      record.Backup = Trim(e.Value);
    } else if (e.Key.size() > prefix && SameText(e.Key.substr(0, prefix), kAutoexecLineKey)) {
      int n = RecordNumber(e.Key.substr(prefix));
      if (n >= 0) lines.emplace_back(n, e.Value);
    }
  }
  // Lines are ordered by number, not by file order, so Line10 follows Line9 wherever it stands.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& l : lines) record.Lines.push_back(std::move(l.second));
  return true;
}

UninstallRecords ReadUninstallRecords(ProfileFile& file) {
  UninstallRecords r;
  r.Title = file.ReadString(kProgramSection, kTitleKey, "");
  r.Unins = file.ReadKeyNames(kUninsSection);
  r.Folders = file.ReadKeyNames(kFoldersSection);
  r.Registry = file.ReadKeyNames(kRegistrySection);

  r.Created = ReadNumberedRecords(file, kCreatedSection);
  for (const std::string& t : ReadNumberedRecords(file, kIniKeysSection)) r.IniKeys.push_back(IniKeyRecord::Parse(t));
  r.IniFiles = ReadNumberedRecords(file, kIniFilesSection);
  for (const std::string& t : ReadNumberedRecords(file, kRegistryValuesSection))
    r.RegistryValues.push_back(RegistryValueRecord::Parse(t));
  for (const std::string& t : ReadNumberedRecords(file, kRegistryKeysSection))
    r.RegistryKeys.push_back(RegistryKeyRecord::Parse(t));
  r.HasAutoexec = ReadAutoexecRecord(file, r.Autoexec);
  for (const std::string& t : ReadNumberedRecords(file, kEnvironmentSection))
    r.Environment.push_back(EnvironmentRecord::Parse(t));

  // Tracked counts nothing from the classic sections: a file holding only them gives false.
  r.Tracked = !r.Created.empty() || !r.IniKeys.empty() || !r.IniFiles.empty() || !r.RegistryValues.empty() ||
              !r.RegistryKeys.empty() || r.HasAutoexec || !r.Environment.empty();
  return r;
}

std::string CleanTitle(const std::string& given) {
  std::string t = Trim(given);
  // The quotes are removed only when both ends hold one, and the text inside is trimmed again: "
  // \" Demo \" " gives "Demo", while a lone "\"" stays.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = Trim(t.substr(1, t.size() - 2));
  return t;
}

bool TitlesMatch(const std::string& given, const std::string& recorded) {
  // Only the given title is unquoted; quotes in the recorded title are compared as they stand.
  return SameText(CleanTitle(given), Trim(recorded));
}

}  // namespace zub
