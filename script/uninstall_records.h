// uninstall.cfg: what an install leaves behind for its removal. The sections
// the install run has always written ("Program", "UNINS", "Folders",
// "Registry") stay as they are, so any reader of them still finds them; what
// the uninstaller needs beyond them goes into sections of its own, one record
// per numbered key (1=..., 2=...) in the order the install made the change,
// the fields of a record separated by "~".
#pragma once

#include <string>
#include <vector>

#include "script/profile_source.h"

namespace zub {

inline constexpr char kUninstallFileName[] = "uninstall.cfg";

inline constexpr char kProgramSection[] = "Program";
inline constexpr char kTitleKey[] = "Title";
inline constexpr char kUninsSection[] = "UNINS";
inline constexpr char kFoldersSection[] = "Folders";
inline constexpr char kRegistrySection[] = "Registry";

// Files and directories the install created (they did not exist before it);
// directories end with "\".
inline constexpr char kCreatedSection[] = "Uninstall - Created";
// file ~ section ~ key of every INI key the install wrote.
inline constexpr char kIniKeysSection[] = "Uninstall - INI";
// INI files that did not exist before the install.
inline constexpr char kIniFilesSection[] = "Uninstall - INI Files";
// root ~ key ~ value name of every registry value written (root HKCU or HKLM).
inline constexpr char kRegistryValuesSection[] = "Uninstall - Registry";
// root ~ key of every registry key the install created, parents before children.
inline constexpr char kRegistryKeysSection[] = "Uninstall - Registry Keys";
// File=, Created=1, Backup=, Line1=, Line2=, ...: the block appended to AUTOEXEC.BAT.
inline constexpr char kUninstallAutoexecSection[] = "Uninstall - AUTOEXEC";
// scope ~ variable ~ entry: an entry the install appended to PATH (scope HKLM or HKCU).
inline constexpr char kEnvironmentSection[] = "Uninstall - Environment";

inline constexpr char kRootCurrentUser[] = "HKCU";
inline constexpr char kRootLocalMachine[] = "HKLM";

// A field that may itself hold "~" (a path, such as C:\PROGRA~1\x.ini) is the
// one that takes what the other fields leave: the others never hold one.
struct IniKeyRecord {
  std::string File, Section, Key;
  std::string Text() const;
  // file ~ section ~ key: the last two "~" end the file name.
  static IniKeyRecord Parse(const std::string& text);
};

struct RegistryValueRecord {
  std::string Root, Key, Name;
  std::string Text() const;
  static RegistryValueRecord Parse(const std::string& text);
};

struct RegistryKeyRecord {
  std::string Root, Key;
  std::string Text() const;
  static RegistryKeyRecord Parse(const std::string& text);
};

struct EnvironmentRecord {
  std::string Scope, Variable, Entry;
  std::string Text() const;
  static EnvironmentRecord Parse(const std::string& text);
};

// The AUTOEXEC.BAT block. A second install appends a second block; its lines
// follow the first block's (every block begins with the same REM line).
struct AutoexecRecord {
  std::string File;
  bool Created = false;    // the install created AUTOEXEC.BAT
  std::string Backup;      // the backup the install made, when it was not there before
  std::vector<std::string> Lines;
};
inline constexpr char kAutoexecFileKey[] = "File";
inline constexpr char kAutoexecCreatedKey[] = "Created";
inline constexpr char kAutoexecBackupKey[] = "Backup";
inline constexpr char kAutoexecLineKey[] = "Line";  // Line1, Line2, ...

struct UninstallRecords {
  std::string Title;
  // The classic sections' keys, in file order.
  std::vector<std::string> Unins, Folders, Registry;
  // True when the install recorded what it created (any section of its own
  // is there). Without them only the classic sections are known.
  bool Tracked = false;
  std::vector<std::string> Created;
  std::vector<IniKeyRecord> IniKeys;
  std::vector<std::string> IniFiles;
  std::vector<RegistryValueRecord> RegistryValues;
  std::vector<RegistryKeyRecord> RegistryKeys;
  bool HasAutoexec = false;
  AutoexecRecord Autoexec;
  std::vector<EnvironmentRecord> Environment;
};

// The values of a section's numbered keys, ordered by number (keys that are
// not numbers are left out).
std::vector<std::string> ReadNumberedRecords(ProfileFile& file, const std::string& section);
// The highest number among the section's numbered keys, 0 when there is none.
int HighestRecordNumber(ProfileFile& file, const std::string& section);

UninstallRecords ReadUninstallRecords(ProfileFile& file);
// The AUTOEXEC section alone; false when it is not there.
bool ReadAutoexecRecord(ProfileFile& file, AutoexecRecord& record);

// Whether a title given on the command line names the recorded one: letter
// case is not looked at, nor blanks around it, nor a pair of quotes around it.
bool TitlesMatch(const std::string& given, const std::string& recorded);
// The title as given, without blanks and a pair of quotes around it.
std::string CleanTitle(const std::string& given);

}  // namespace zub
