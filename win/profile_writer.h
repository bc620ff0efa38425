// INI files through the profile functions of Windows, and the records of the
// uninstall information file "uninstall.cfg".
#pragma once

#include <functional>
#include <string>

#include "base/exceptions.h"

namespace zub {

// "Unable to write to %s": the profile functions refused a write.
ZUB_DECLARE_EXCEPTION(EIniFileError, Exception);

// Writes key=value into section of the INI file. A bare file name lands in the
// Windows directory, as the profile functions place it. Raises EIniFileError
// naming file when the write is refused.
void WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);

// Erases a whole section of the INI file; a missing section or file is no error.
void EraseIniSection(const std::string& file, const std::string& section);

// The uninstall information file. A record is a path written as a key with an
// empty value; writing the same path again leaves one line.
class TUninstallFile {
 public:
  explicit TUninstallFile(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }

  // Records path in section ("UNINS", "Folders", "Registry"). Raises EIniFileError.
  void Record(const std::string& section, const std::string& path) {
    WriteString(section, path, "");
    if (OnRecord) OnRecord(section, path);
  }
  // Told of every record after it was written (the install run learns where
  // the links of a shortcut go).
  std::function<void(const std::string& section, const std::string& path)> OnRecord;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteIniString(fileName_, section, key, value);
  }
  void EraseSection(const std::string& section) { EraseIniSection(fileName_, section); }

 private:
  std::string fileName_;
};

}  // namespace zub
