// The stored files of a one-file program as a read-only directory on the
// file-system seam, so that the readers of a distribution folder read them
// unchanged. The directory is the program's own path with a backslash
// ("C:\Downloads\setup.exe\install.cfg"), which no real file can shadow; the
// setup program itself is there as install.exe, without what follows it.
// Every other path goes to the inner file system.
#pragma once

#include <memory>
#include <string>

#include "base/file_system.h"
#include "segment/one_file.h"

namespace zub {

class OneFileView : public FileSystem {
 public:
  // programPath: full core path of the program; directory: what
  // InspectProgram read from it.
  OneFileView(FileSystem& inner, std::string programPath, OneFileDirectory directory);

  // The directory that holds the stored files, with its trailing backslash.
  const std::string& Dir() const { return dir_; }
  const std::string& ProgramPath() const { return programPath_; }
  const OneFileDirectory& Directory() const { return directory_; }

  // Stored files open for reading in any share mode (the program file is
  // opened denying writers); everything that would change them fails.
  std::unique_ptr<FileStream> OpenRead(const std::string& path, ShareMode share) override;
  std::unique_ptr<FileStream> Create(const std::string& path) override;
  bool Delete(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to, bool replace) override;
  bool MakeDirectory(const std::string& path) override;
  bool RemoveDir(const std::string& path) override;
  uint32_t GetAttributes(const std::string& path) override;
  FileKind KindOf(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  uint32_t GetDosFileTime(const std::string& path) override;
  bool SetDosFileTime(const std::string& path, uint32_t dosDateTime) override;
  int64_t FileSize(const std::string& path) override;
  int64_t FreeSpace(const std::string& path) override;
  std::vector<FindEntry> Enumerate(const std::string& pattern) override;
  int LastError() override;
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  bool ChangeDirectory(const std::string& path) override;
  std::string ExpandFileName(const std::string& path) override { return inner_.ExpandFileName(path); }

 private:
  enum class Where { Outside, Directory, Stored, Missing };
  // Where path lies; for a stored file, which one.
  Where Locate(const std::string& path, const StoredFile** file) const;
  bool Refuse();
  bool Fail(int code);

  FileSystem& inner_;
  std::string programPath_;
  std::string dir_;
  OneFileDirectory directory_;
  StoredFile program_;  // the setup program as install.exe
  bool lastErrorOwn_ = false;  // the last failure was the view's own
  int ownError_ = 0;
};

// The result of looking at a file that may be a one-file program.
struct OneFileProgram {
  ProgramKind Kind = ProgramKind::NotAProgram;
  std::unique_ptr<OneFileView> View;  // for a one-file program
};

// Opens path on fs and reads its trailer. Raises EOneFileError for a damaged
// one-file program, and what fs raises when the file cannot be opened.
OneFileProgram OpenOneFileProgram(FileSystem& fs, const std::string& path);

}  // namespace zub
