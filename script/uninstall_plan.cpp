#include "script/uninstall_plan.h"

#include <algorithm>
#include <set>

#include "base/ansi_string.h"
#include "base/path.h"
#include "script/uninstall_rules.h"

namespace zub {

namespace {

// Paths compared as Windows compares them: without regard to letter case.
class PathSet {
 public:
  bool Has(const std::string& path) const { return set_.count(UpperCase(path)) != 0; }
  // False when the path was there already.
  bool Add(const std::string& path) { return set_.insert(UpperCase(path)).second; }

 private:
  std::set<std::string> set_;
};

// The files a record names: the file itself, or the files of its folder that its pattern matches.
std::vector<std::string> FilesNamedBy(const std::string& record, FileSystem& fs) {
  std::vector<std::string> files;
  if (!HasWildcards(record)) {
    if (fs.FileExists(record)) files.push_back(record);
    return files;
  }
  const std::string dir = ExtractFilePath(record);
  const std::string pattern = ExtractFileName(record);
  if (dir.empty()) return files;
  std::vector<FindEntry> entries = fs.Enumerate(dir + "*.*");
  std::sort(entries.begin(), entries.end(), [](const FindEntry& a, const FindEntry& b) { return a.Name < b.Name; });
  for (const FindEntry& e : entries)
    if ((e.Attributes & faDirectory) == 0 && MatchesFilePattern(pattern, e.Name)) files.push_back(dir + e.Name);
  return files;
}

bool IsDirectoryRecord(const std::string& path) { return !path.empty() && path.back() == '\\'; }

// A pattern that takes any name ("*.*", "*"), unlike one that names the files
// of one program ("Demo.*").
bool MatchesAnyName(const std::string& record) {
  const std::string pattern = ExtractFileName(record);
  return HasWildcards(record) && !pattern.empty() && pattern[0] == '*';
}

// The classic rule by which the install told an INI item from a registry item.
bool NamesIniFile(const std::string& path) { return Pos(".INI", UpperCase(path)) != 0; }

}  // namespace

RemovalPlan PlanRemoval(const UninstallRecords& r, const std::string& uninstaller, FileSystem& fs) {
  RemovalPlan plan;
  const std::string installDir = ExcludeTrailingBackslash(ExtractFilePath(uninstaller));
  const std::string uninstallFile = installDir + "\\" + kUninstallFileName;

  PathSet created, iniFiles, special, seen;
  for (const std::string& c : r.Created)
    if (!IsDirectoryRecord(c)) created.Add(c);
  for (const IniKeyRecord& k : r.IniKeys) iniFiles.Add(k.File);
  for (const std::string& f : r.IniFiles) iniFiles.Add(f);
  // Left for the end, or for a step of their own.
  special.Add(uninstaller);
  special.Add(uninstallFile);
  if (r.HasAutoexec) {
    special.Add(r.Autoexec.File);
    if (!r.Autoexec.Backup.empty()) special.Add(r.Autoexec.Backup);
  }

  std::vector<std::string> folders;
  PathSet folderSet;
  auto addFolder = [&](const std::string& dir) {
    const std::string d = ExcludeTrailingBackslash(dir);
    if (!d.empty() && folderSet.Add(d)) folders.push_back(d);
  };

  auto consider = [&](const std::string& path) {
    if (!seen.Add(path) || special.Has(path)) return;
    if (r.Tracked) {
      // What the install created goes, an INI file that came with the payload included.
      if (created.Has(path))
        plan.Files.push_back(path);
      else if (!iniFiles.Has(path))
        plan.KeptFiles.push_back(path);
      return;
    }
    plan.Files.push_back(path);
    if (PathIsWithin(path, installDir)) addFolder(ExtractFilePath(path));
  };

  for (const std::string& record : r.Unins) {
    if (!r.Tracked && !HasWildcards(record) && NamesIniFile(record)) {
      // Which keys were written is not known: the file keeps all of them.
      if (fs.FileExists(record)) plan.UnrecordedIniFiles.push_back(record);
      seen.Add(record);
      continue;
    }
    if (!r.Tracked && MatchesAnyName(record)) {
      // "Folder\*.*" says nothing of which files the install put there: the
      // folder may be one that was there before (the Windows directory, a
      // drive's root) and hold everything else. Only the setup files that
      // every install copies into its directory are taken from it.
      if (SameText(ExtractFilePath(record), installDir + "\\"))
        for (const char* setupFile : {"install.exe", "install.cfg"})
          if (fs.FileExists(installDir + "\\" + setupFile)) consider(installDir + "\\" + setupFile);
      continue;
    }
    for (const std::string& file : FilesNamedBy(record, fs)) consider(file);
  }

  if (r.Tracked) {
    // Created files that no pattern names (the records may name links by a
    // pattern of another folder than the one they went to).
    for (const std::string& c : r.Created) {
      if (IsDirectoryRecord(c)) {
        addFolder(c);
      } else if (!seen.Has(c) && !special.Has(c) && fs.FileExists(c)) {
        seen.Add(c);
        plan.Files.push_back(c);
      }
    }
    plan.IniKeys = r.IniKeys;
    for (const std::string& f : r.IniFiles)
      if (!created.Has(f)) plan.IniFiles.push_back(f);
    plan.RegistryValues = r.RegistryValues;
    for (auto k = r.RegistryKeys.rbegin(); k != r.RegistryKeys.rend(); ++k)
      if (!IsProtectedRegistryKey(k->Key)) plan.RegistryKeys.push_back(*k);
    plan.HasAutoexec = r.HasAutoexec;
    plan.Autoexec = r.Autoexec;
    plan.Environment = r.Environment;
  } else {
    for (const std::string& f : r.Folders) addFolder(f);
    addFolder(installDir);
    plan.UnrecordedRegistryKeys = r.Registry;
  }
  plan.Folders = DeepestFirst(folders);
  plan.RemoveUninstaller = r.Tracked ? created.Has(uninstaller) : seen.Has(uninstaller);
  return plan;
}

}  // namespace zub
