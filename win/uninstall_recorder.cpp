/*
 * Collects what an installation creates, section by section, and writes it into the uninstall file
 * as numbered keys. UninstallRecorder keeps one Records list per section, which Of finds or adds
 * and to which Add appends while dropping case-insensitive duplicates. Attach merges in what the
 * file already holds, and Flush rewrites each section from key 1 upward along with one autoexec
 * block. CreatedLinksWatch hooks the file's OnRecord to learn the folders and link patterns being
 * recorded. Between NoteBefore and RecordCreated, it turns the folders and matching files that
 * appeared into created entries for a recorder.
 */
#include "win/uninstall_recorder.h"

#include <algorithm>
#include <cstring>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/uninstall_rules.h"
#include "script/win_profile_source.h"

namespace zub {

namespace {

// A linear scan; SameText makes "C:\A" and "c:\a" one value.
bool Recorded(const std::vector<std::string>& values, const std::string& value) {
  return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return SameText(v, value); });
}

}  // namespace

// Only sections already in records_ are read from the file. For each, the file's values come
// first, then those added before Attach, minus duplicates: file A,B plus recorded b,C gives A,B,C.
void UninstallRecorder::Attach(TUninstallFile& file) {
  file_ = &file;
  std::unique_ptr<ProfileFile> profile = WinProfileSource().Open(file.FileName());
  for (Records& r : records_) {
    // Moved out so that reading can refill r.Values; clear gives a known empty vector after the
    // move.
    std::vector<std::string> mine = std::move(r.Values);
    r.Values.clear();
    for (const std::string& v : ReadNumberedRecords(*profile, r.Section))
      if (!Recorded(r.Values, v)) r.Values.push_back(v);
    for (const std::string& v : mine)
      if (!Recorded(r.Values, v)) r.Values.push_back(v);
  }
  AutoexecRecord earlier;
  // The block from the file is the base: Created is true if either side set it, the file's backup
  // is kept if it has one, and the file's File wins.
  if (ReadAutoexecRecord(*profile, earlier)) {
    // Blocks recorded before this one was appended come first.
    if (hasAutoexec_) {
      earlier.Created = earlier.Created || autoexec_.Created;
      if (earlier.Backup.empty()) earlier.Backup = autoexec_.Backup;
      earlier.Lines.insert(earlier.Lines.end(), autoexec_.Lines.begin(), autoexec_.Lines.end());
    }
    autoexec_ = earlier;
    hasAutoexec_ = true;
  }
}

// Exact, case-sensitive match on the section name; the pointer is kept as given, so it must
// outlive the recorder. push_back can invalidate earlier references, so callers use the result at
// once.
UninstallRecorder::Records& UninstallRecorder::Of(const char* section) {
  for (Records& r : records_)
    if (std::strcmp(r.Section, section) == 0) return r;
  records_.push_back({section, {}});
  return records_.back();
}

void UninstallRecorder::Add(const char* section, const std::string& value) {
  Records& r = Of(section);
  if (!Recorded(r.Values, value)) r.Values.push_back(value);
}

// Paths are stored expanded, so one file reached through different relative paths is recorded
// once. Directories get a trailing backslash, which sets them apart from files in the same
// section.
void UninstallRecorder::CreatedFile(const std::string& path) { Add(kCreatedSection, FileSys().ExpandFileName(path)); }

void UninstallRecorder::CreatedDirectory(const std::string& path) {
  Add(kCreatedSection, IncludeTrailingBackslash(FileSys().ExpandFileName(path)));
}

void UninstallRecorder::IniKey(const IniKeyRecord& record) { Add(kIniKeysSection, record.Text()); }

void UninstallRecorder::CreatedIniFile(const std::string& path) { Add(kIniFilesSection, path); }

void UninstallRecorder::RegistryValue(const RegistryValueRecord& record) {
  Add(kRegistryValuesSection, record.Text());
}

void UninstallRecorder::CreatedRegistryKey(const RegistryKeyRecord& record) {
  Add(kRegistryKeysSection, record.Text());
}

// The first block starts a fresh record. Later ones append their lines, overwrite File, OR in
// created and keep the first non-empty backup.
void UninstallRecorder::AutoexecBlock(const std::string& file, bool created, const std::string& backup,
                                      const std::vector<std::string>& lines) {
  if (!hasAutoexec_) {
    autoexec_ = AutoexecRecord();
    hasAutoexec_ = true;
  }
  autoexec_.File = file;
  autoexec_.Created = autoexec_.Created || created;
  if (autoexec_.Backup.empty()) autoexec_.Backup = backup;
  autoexec_.Lines.insert(autoexec_.Lines.end(), lines.begin(), lines.end());
}

// Does nothing until Attach. Each section is erased before being rewritten from key 1, so no stale
// higher keys remain and an empty list leaves the section empty.
void UninstallRecorder::Flush() {
  if (!file_) return;
  for (const Records& r : records_) {
    file_->EraseSection(r.Section);
    for (size_t i = 0; i < r.Values.size(); ++i) file_->WriteString(r.Section, std::to_string(i + 1), r.Values[i]);
  }
  if (!hasAutoexec_) return;
  file_->EraseSection(kUninstallAutoexecSection);
  file_->WriteString(kUninstallAutoexecSection, kAutoexecFileKey, autoexec_.File);
  file_->WriteString(kUninstallAutoexecSection, kAutoexecCreatedKey, autoexec_.Created ? "1" : "0");
  if (!autoexec_.Backup.empty()) file_->WriteString(kUninstallAutoexecSection, kAutoexecBackupKey, autoexec_.Backup);
  for (size_t i = 0; i < autoexec_.Lines.size(); ++i)
    file_->WriteString(kUninstallAutoexecSection, kAutoexecLineKey + std::to_string(i + 1), autoexec_.Lines[i]);
}

// Records in kFoldersSection go to folders_ and all others to patterns_. The hook replaces any
// earlier OnRecord, and the destructor clears it, so the watch must not outlive the file.
CreatedLinksWatch::CreatedLinksWatch(TUninstallFile& file) : file_(file) {
  file_.OnRecord = [this](const std::string& section, const std::string& path) {
    (section == kFoldersSection ? folders_ : patterns_).push_back(path);
  };
}

CreatedLinksWatch::~CreatedLinksWatch() { file_.OnRecord = nullptr; }

// ExtractFilePath keeps the trailing separator, so "P\F\N.*" lists "P\F\*.*" and keeps plain files
// matching "N.*", such as "P\F\N.lnk".
std::vector<std::string> CreatedLinksWatch::Files() const {
  std::vector<std::string> files;
  FileSystem& fs = FileSys();
  for (const std::string& pattern : patterns_) {
    const std::string dir = ExtractFilePath(pattern);
    for (const FindEntry& e : fs.Enumerate(dir + "*.*"))
      if ((e.Attributes & faDirectory) == 0 && MatchesFilePattern(ExtractFileName(pattern), e.Name))
        files.push_back(dir + e.Name);
  }
  return files;
}

// Must run before the links are made. RecordCreated then records each once-missing folder that now
// exists, and each matching file not seen here.
void CreatedLinksWatch::NoteBefore() {
  filesBefore_ = Files();
  for (const std::string& folder : folders_)
    for (const std::string& missing : MissingDirectories(folder)) missingFolders_.push_back(missing);
}

void CreatedLinksWatch::RecordCreated(UninstallRecorder& recorder) {
  FileSystem& fs = FileSys();
  for (const std::string& folder : missingFolders_)
    if (fs.DirectoryExists(folder)) recorder.CreatedDirectory(folder);
  for (const std::string& file : Files())
    if (!std::any_of(filesBefore_.begin(), filesBefore_.end(), [&](const std::string& b) { return SameText(b, file); }))
      recorder.CreatedFile(file);
}

// Example: for C:\A\B\C where only C:\A exists, the walk collects C:\A\B\C and C:\A\B, stops at
// C:\A, and the reverse returns parents first. Anything shorter than three characters is never
// listed.
std::vector<std::string> MissingDirectories(const std::string& path) {
  std::vector<std::string> missing;
  FileSystem& fs = FileSys();
  std::string dir = ExcludeTrailingBackslash(fs.ExpandFileName(path));
  // Up to the first directory that is there (or the drive).
  while (dir.size() >= 3 && !fs.DirectoryExists(dir)) {
    missing.push_back(dir);
    const std::string parent = ExcludeTrailingBackslash(ExtractFilePath(dir));
    // Stops when ExtractFilePath makes no progress, so the loop always ends.
    if (parent == dir || parent.empty()) break;
    dir = parent;
  }
  std::reverse(missing.begin(), missing.end());
  return missing;
}

// Builds the key path one segment at a time, skipping empty segments. Once a prefix fails to open
// for any reason, every deeper prefix counts as missing without being opened. For "Software\Zub\X"
// with only Software present, the result is Software\Zub then Software\Zub\X.
std::vector<std::string> MissingRegistryKeys(HKEY root, const std::string& keyPath) {
  std::vector<std::string> missing;
  std::string path;
  size_t start = 0;
  while (start <= keyPath.size()) {
    size_t bs = keyPath.find('\\', start);
    const std::string part = keyPath.substr(start, bs == std::string::npos ? std::string::npos : bs - start);
    if (!part.empty()) {
      path += (path.empty() ? "" : "\\") + part;
      HKEY key = nullptr;
      if (!missing.empty() || RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        missing.push_back(path);
      else
        RegCloseKey(key);
    }
    if (bs == std::string::npos) break;
    start = bs + 1;
  }
  return missing;
}

}  // namespace zub
