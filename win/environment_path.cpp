/*
 * Carries the PATH lines of an AUTOEXEC.BAT block into the environment that Windows of the NT
 * family keeps in the registry. PathLineEntries pulls the entries out of one line, and
 * AppendPathEntries merges them into the current PATH text, comparing without regard to case or a
 * trailing backslash. AddPathLinesToEnvironment ties these together: it reads the Path value,
 * extends it, and writes a numbered uninstall record for each new entry. Only after the records
 * does it write the value back and broadcast the change. SystemPathEnvironment and
 * EnvironmentOfScope choose between the machine's environment and the user's by the scope name the
 * records carry.
 */
#include "win/environment_path.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ansi_string.h"
#include "script/uninstall_records.h"
#include "script/uninstall_rules.h"
#include "win/registry_writer.h"
#include "win/system_functions.h"

namespace zub {

// The records go to the section the uninstall rules name kEnvironmentSection, so the uninstaller
// reads the same section this code writes.
const char* const kEnvironmentRecordSection = kEnvironmentSection;

namespace {

// Registry value names are case-insensitive, so this name also finds a value stored as "PATH".
const char* const kPathValue = "Path";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are stripped, from both ends; an all-blank text gives an empty string,
// which the callers treat as an empty entry.
std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The form two entries are compared in: "C:\Tools\" and "c:\tools" are one.
std::string Comparable(const std::string& entry) {
  std::string e = UpperCase(Trimmed(entry));
  while (e.size() > 1 && e.back() == '\\') e.pop_back();
  return e;
}

// Without this broadcast, programs that are already running keep the old PATH for the processes
// they start; SendMessageTimeoutA waits at most 5000 ms per window.
void Announce() {
  DWORD_PTR result = 0;
  // A program that does not answer is passed over, not waited for.
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"),
                      SMTO_ABORTIFHUNG, 5000, &result);
}

std::string Expand(const std::string& text) {
  // The first call, with no buffer, returns the size needed in characters, counting the
  // terminating zero; on failure the text is used unexpanded.
  DWORD n = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (n == 0) return text;
  std::string expanded(n, '\0');
  n = ExpandEnvironmentStringsA(text.c_str(), &expanded[0], n);
  // A second result that does not fit the buffer also falls back to the raw text.
  if (n == 0 || n > expanded.size()) return text;
  // n counts the terminating zero, which is dropped: "%X%" expanding to "abc" gives n = 4 and a
  // 3-character result.
  expanded.resize(n - 1);
  return expanded;
}

// The key=value lines of a section of an INI file.
std::vector<std::string> SectionLines(const std::string& file, const std::string& section) {
  std::vector<char> buffer(4096);
  for (;;) {
    DWORD n = GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                        file.c_str());
    // GetPrivateProfileSectionA returns the buffer size minus 2 when the section did not fit; a
    // smaller result means all was read, otherwise the buffer doubles and the read repeats.
    if (n + 2 < buffer.size()) {
      std::vector<std::string> lines;
      // The buffer holds zero-terminated "key=value" strings back to back; each step moves past
      // one string and its zero.
      for (DWORD i = 0; i < n; i += static_cast<DWORD>(lines.back().size()) + 1) lines.push_back(buffer.data() + i);
      return lines;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Adds record under the next free number of the section, unless it is there.
void AddNumberedRecord(TUninstallFile& uninstall, const std::string& section, const std::string& record) {
  // The next number is one more than the highest number in use, so gaps left by removed records
  // are not reused: keys 1 and 3 give 4. A key that does not parse counts as 0.
  long last = 0;
  for (const std::string& line : SectionLines(uninstall.FileName(), section)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // An identical record anywhere in the section ends the call without a write, so installing
    // again does not repeat it.
    if (line.substr(equals + 1) == record) return;
    last = std::max(last, std::strtol(line.substr(0, equals).c_str(), nullptr, 10));
  }
  uninstall.WriteString(section, std::to_string(last + 1), record);
}

}  // namespace

// RecordName is the scope text written into the records, which EnvironmentOfScope matches again at
// uninstall time.
PathEnvironment MachineEnvironment() {
  return {HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "HKLM", Announce};
}

PathEnvironment UserEnvironment() { return {HKEY_CURRENT_USER, "Environment", "HKCU", Announce}; }

// SameText makes the match case-insensitive; an unknown scope gives a default PathEnvironment
// whose null Root means no environment.
PathEnvironment EnvironmentOfScope(const std::string& scope) {
  for (PathEnvironment e : {MachineEnvironment(), UserEnvironment()})
    if (SameText(scope, e.RecordName)) return e;
  return {};
}

PathEnvironment SystemPathEnvironment() {
  // The high bit of the version marks Windows 95, 98 and Me.
  if (GetVersion() & 0x80000000u) return {};
  // An administrator's install extends the machine-wide PATH that every user sees; otherwise only
  // the user's own environment can be written.
  return RunningAsAdministrator() ? MachineEnvironment() : UserEnvironment();
}

std::vector<std::string> PathLineEntries(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // "PATH" in any case must be followed by a blank, and the entries start right after that one
  // blank. "path x;y" qualifies, while "PATH", "PATH=x" and "PATHS x" give nothing.
  if (UpperCase(line.substr(i, 4)) != "PATH" || i + 4 >= line.size() || !IsBlank(line[i + 4])) return {};
  std::vector<std::string> entries;
  std::vector<std::string> seen;
  for (const std::string& part : SplitPathEntries(line.substr(i + 5))) {
    const std::string entry = Trimmed(part);
    if (entry.empty() || SameText(entry, "%PATH%")) continue;
    bool repeated = false;
    // Duplicates are judged in the comparable form: "c:\bin" after "C:\BIN\" is dropped, and the
    // first spelling is kept.
    for (const std::string& s : seen) repeated = repeated || s == Comparable(entry);
    if (repeated) continue;
    seen.push_back(Comparable(entry));
    entries.push_back(entry);
  }
  return entries;
}

// Each existing entry is stored twice, as written and expanded, so "%SystemRoot%\x" in value
// matches its expanded text among entries, and the other way round.
std::string AppendPathEntries(const std::string& value, const std::vector<std::string>& entries,
                              const std::function<std::string(const std::string&)>& expand,
                              std::vector<std::string>& added) {
  std::vector<std::string> present;
  for (const std::string& e : SplitPathEntries(value)) {
    if (Trimmed(e).empty()) continue;
    present.push_back(Comparable(e));
    present.push_back(Comparable(expand(e)));
  }
  std::string result = value;
  for (const std::string& entry : entries) {
    const std::string asWritten = Comparable(entry), expanded = Comparable(expand(entry));
    bool there = false;
    for (const std::string& p : present) there = there || p == asWritten || p == expanded;
    if (there) continue;
    // A separator is added only when needed, so an empty value gets no leading ";" and a value
    // ending in ";" gets no doubled one: "A;" plus B gives "A;B".
    if (!result.empty() && result.back() != ';') result += ';';
    result += entry;
    added.push_back(entry);
    // Appended entries join present, so a later entry equal to one just appended is skipped.
    present.push_back(asWritten);
    present.push_back(expanded);
  }
  return result;
}

std::vector<std::string> AddPathLinesToEnvironment(const std::vector<std::string>& block,
                                                   const PathEnvironment& environment, TUninstallFile& uninstall) {
  // The early returns come before the registry is touched, so a block without PATH lines never
  // creates the key.
  if (!environment.Root) return {};
  std::vector<std::string> entries;
  for (const std::string& line : block)
    for (std::string& entry : PathLineEntries(line)) entries.push_back(std::move(entry));
  if (entries.empty()) return {};

  const std::string shownKey = "\\" + environment.Key;
  HKEY key = nullptr;
  // The key is created when absent; both query and set access are needed because the value is
  // read, then rewritten.
  if (RegCreateKeyExA(environment.Root, environment.Key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    throw ERegistryError("Failed to create key " + shownKey);
  // Closer releases the key on every return and throw below.
  struct Closer {
    HKEY key;
    ~Closer() { RegCloseKey(key); }
  } closer{key};

  // A missing PATH is made the way Windows keeps it, expandable.
  DWORD type = REG_EXPAND_SZ;
  std::string value;
  DWORD size = 0;
  // This first query only learns the type and the size in bytes.
  LONG result = RegQueryValueExA(key, kPathValue, nullptr, &type, nullptr, &size);
  if (result == ERROR_FILE_NOT_FOUND) {
    type = REG_EXPAND_SZ;
  } else {
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
      throw ERegistryError("Failed to set data for '" + std::string(kPathValue) + "'");
    // One zero byte more than reported ensures the text ends in a zero even when the stored data
    // lacks one.
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValueExA(key, kPathValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      throw ERegistryError("Failed to set data for '" + std::string(kPathValue) + "'");
    value.assign(data.data());
  }

  std::vector<std::string> added;
  const std::string extended = AppendPathEntries(value, entries, Expand, added);
  // When nothing is new, there is no record, no write and no broadcast.
  if (added.empty()) return {};
  // The limit is checked before any record is written, so a refused PATH leaves the uninstall file
  // unchanged as well.
  if (extended.size() > kMaxEnvironmentValue) {
    std::string names;
    for (const std::string& a : added) names += (names.empty() ? "" : ";") + a;
    throw EPathTooLong("PATH in the environment cannot take " + names + ": it would grow beyond " +
                       std::to_string(kMaxEnvironmentValue) + " characters");
  }
  // Recorded first: an entry is never in PATH without the record that removes it.
  for (const std::string& a : added)
    AddNumberedRecord(uninstall, kEnvironmentRecordSection, EnvironmentRecord{environment.RecordName, "PATH", a}.Text());
  // The value keeps the type it was read with, so %VAR% references in an expandable PATH still
  // expand.
  if (RegSetValueExA(key, kPathValue, 0, type, reinterpret_cast<const BYTE*>(extended.c_str()),
                     static_cast<DWORD>(extended.size() + 1)) != ERROR_SUCCESS)
    throw ERegistryError("Failed to set data for '" + std::string(kPathValue) + "'");
  if (environment.Announce) environment.Announce();
  return added;
}

}  // namespace zub
