// The one seam between the portable core and the operating system. Paths are
// Windows paths with backslashes; the POSIX implementation turns them into host
// paths here and nowhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/stream.h"

namespace zub {

enum : uint32_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeID = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
  faAnyFile = 0x3F,
};
// What the attribute query gives for a path that does not exist: every bit set.
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

enum class ShareMode { Exclusive, DenyWrite, DenyNone };

// What a path names, links followed. Only regular files are ever read as files.
enum class FileKind { None, Regular, Directory, Fifo, Socket, Device, Other };
// "a directory", "a FIFO", "a socket", "a device" ..., for messages.
std::string FileKindText(FileKind kind);

struct FindEntry {
  std::string Name;  // the entry's name, no directory
  uint32_t Attributes = 0;
  int64_t Size = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing regular file for reading; never waits for a writer (a
  // FIFO, a device). Raises EFOpenError ("Cannot open file %s").
  virtual std::unique_ptr<FileStream> OpenRead(const std::string& path, ShareMode share) = 0;
  // Creates (or truncates) a file for reading and writing without sharing.
  // Raises EFCreateError ("Cannot create file %s").
  virtual std::unique_ptr<FileStream> Create(const std::string& path) = 0;

  virtual bool Delete(const std::string& path) = 0;
  // Renames a file; replaces an existing target when replace is true.
  virtual bool Rename(const std::string& from, const std::string& to, bool replace) = 0;
  virtual bool MakeDirectory(const std::string& path) = 0;
  virtual bool RemoveDir(const std::string& path) = 0;
  // Attributes of a file or directory, kInvalidFileAttributes when it does not exist.
  virtual uint32_t GetAttributes(const std::string& path) = 0;
  virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
  // The last-write time as DOS date and time (local); 0 when it cannot be read.
  virtual uint32_t GetDosFileTime(const std::string& path) = 0;
  virtual bool SetDosFileTime(const std::string& path, uint32_t dosDateTime) = 0;
  // Size of a file, -1 when it cannot be read.
  virtual int64_t FileSize(const std::string& path) = 0;
  // Free bytes on the volume that holds path (or its nearest existing parent); -1 on failure.
  virtual int64_t FreeSpace(const std::string& path) = 0;
  // Entries of a directory matching pattern ("dir\*.*", "dir\*.txt"); "." and ".." are left out.
  virtual std::vector<FindEntry> Enumerate(const std::string& pattern) = 0;
  // The system's error code of the last failed call (errno or GetLastError).
  virtual int LastError() = 0;
  // The system's words for such a code ("No such file or directory").
  virtual std::string ErrorText(int code);
  // What path names, links followed: None when nothing is there.
  virtual FileKind KindOf(const std::string& path);

  virtual std::string CurrentDirectory() = 0;
  virtual bool ChangeDirectory(const std::string& path) = 0;
  // A full path: relative paths are joined to the current directory.
  virtual std::string ExpandFileName(const std::string& path) = 0;

  bool FileExists(const std::string& path) {
    uint32_t a = GetAttributes(path);
    return a != kInvalidFileAttributes && (a & faDirectory) == 0;
  }
  bool DirectoryExists(const std::string& path) {
    uint32_t a = GetAttributes(path);
    return a != kInvalidFileAttributes && (a & faDirectory) != 0;
  }
};

// The process's file system: POSIX on Linux, Win32 on Windows, unless a test
// or the view of a one-file program has put another in its place.
FileSystem& FileSys();
// Replaces the process's file system (tests, fault injection); nullptr restores the default.
void SetFileSys(FileSystem* fs);

// Puts a file system in place of the process's for the scope's lifetime, then
// the one that was there before.
class ScopedFileSys {
 public:
  explicit ScopedFileSys(FileSystem& fs);
  ~ScopedFileSys();
  ScopedFileSys(const ScopedFileSys&) = delete;
  ScopedFileSys& operator=(const ScopedFileSys&) = delete;

 private:
  FileSystem* previous_;
};

// The platform's own implementation.
FileSystem& NativeFileSys();

// True for the system's error codes that mean the volume has no room left
// (ENOSPC, EDQUOT; ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL).
bool IsDiskFullError(int code);

#ifndef _WIN32
// Host path of a core path on POSIX: backslashes become slashes, a drive
// ("C:") is dropped unless a host directory has been mapped for it.
std::string HostPath(const std::string& corePath);
// Core path of a host path: slashes become backslashes.
std::string CorePath(const std::string& hostPath);
// Maps a drive letter to a host directory (tests use it for "C:\...").
void MapDrive(char letter, const std::string& hostDirectory);
// The kind of a file of this st_mode.
FileKind KindOfMode(unsigned mode);
// A stream over an open descriptor, which it closes; name is for messages.
std::unique_ptr<FileStream> StreamOfDescriptor(int fd, const std::string& name);
#endif

}  // namespace zub
