// The install run's records of what it changed, beyond the classic sections
// of uninstall.cfg: the files and directories it created, the INI keys and
// registry values it wrote, the INI files and registry keys it created and
// its AUTOEXEC.BAT block (sections and formats: script/uninstall_records.h).
//
// The records are gathered while the run goes and written by Flush, after the
// classic sections, so that the file keeps those first. Records of an earlier
// install into the same directory stay, and this install's follow them: what
// the earlier one created is still this product's to remove.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "script/uninstall_records.h"
#include "win/profile_writer.h"

namespace zub {

class UninstallRecorder {
 public:
  // Reads what an earlier install recorded in file. Records may be made
  // before (directories are created before the place of uninstall.cfg is known).
  void Attach(TUninstallFile& file);
  bool Attached() const { return file_ != nullptr; }

  void CreatedFile(const std::string& path);
  void CreatedDirectory(const std::string& path);
  void IniKey(const IniKeyRecord& record);
  void CreatedIniFile(const std::string& path);
  void RegistryValue(const RegistryValueRecord& record);
  void CreatedRegistryKey(const RegistryKeyRecord& record);
  // A block appended to AUTOEXEC.BAT (created: the install made the file;
  // backup: the backup it made, empty when one was there before).
  void AutoexecBlock(const std::string& file, bool created, const std::string& backup,
                     const std::vector<std::string>& lines);

  // Writes every section anew (the earlier install's records first). Raises
  // EIniFileError when the file refuses a write. Does nothing before Attach.
  void Flush();

 private:
  struct Records {
    const char* Section;
    std::vector<std::string> Values;
  };
  Records& Of(const char* section);
  // Appends value unless it is recorded already (letter case not looked at).
  void Add(const char* section, const std::string& value);

  TUninstallFile* file_ = nullptr;
  std::vector<Records> records_{{kCreatedSection, {}},         {kIniKeysSection, {}},
                                {kIniFilesSection, {}},        {kRegistryValuesSection, {}},
                                {kRegistryKeysSection, {}}};
  bool hasAutoexec_ = false;
  AutoexecRecord autoexec_;
};

// Finds out which links and program folders a shortcut item's links made:
// while it lives it hears the item's records (patterns such as
// "Folder\Name.*" and program folders), NoteBefore looks at what is there
// before the links are written and RecordCreated records what is new after.
class CreatedLinksWatch {
 public:
  explicit CreatedLinksWatch(TUninstallFile& file);
  ~CreatedLinksWatch();
  CreatedLinksWatch(const CreatedLinksWatch&) = delete;
  CreatedLinksWatch& operator=(const CreatedLinksWatch&) = delete;

  void NoteBefore();
  void RecordCreated(UninstallRecorder& recorder);

 private:
  std::vector<std::string> Files() const;
  TUninstallFile& file_;
  std::vector<std::string> patterns_, folders_, filesBefore_, missingFolders_;
};

// The directories of path, top down, that do not exist yet (path itself
// included), as full paths: what creating it will make.
std::vector<std::string> MissingDirectories(const std::string& path);

// The keys of keyPath below root, top down, that do not exist yet (keyPath
// itself included), as paths below root.
std::vector<std::string> MissingRegistryKeys(HKEY root, const std::string& keyPath);

}  // namespace zub
