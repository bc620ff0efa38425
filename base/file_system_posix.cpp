/*
 * Implements the file system on POSIX hosts. Backslash core paths become host paths, drive letters
 * can be mapped to host directories, and a path that does not exist as written is looked up
 * component by component without regard to letter case. PosixFileSystem routes most calls through
 * OnHost or Host, records each failure in lastError_, and keeps Windows rules such as refusing to
 * delete a read-only file. Attributes are built from st_mode and from the name. Streams are
 * PosixFileStream objects that own their descriptors.
 */
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "base/ansi_string.h"
#include "base/dos_time.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"

namespace zub {

namespace {

// A function-local static exists before the first MapDrive call, whatever the order of static
// initialisation. Its keys are upper-case letters.
std::map<char, std::string>& DriveMap() {
  static std::map<char, std::string> map;
  return map;
}

std::string ResolveMissing(const std::string& host);

// Looks for each missing component of a host path without regard to letter
// case, since the core names files as Windows would (disk.001 or DISK.001).
std::string ResolveCase(const std::string& host) {
  struct stat st;
  // An empty path, or one that lstat finds (a dangling link included), is returned as is without
  // scanning any directory.
  if (host.empty() || lstat(host.c_str(), &st) == 0) return host;
  return ResolveMissing(host);
}

// ResolveCase for a path already known not to exist as written.
std::string ResolveMissing(const std::string& host) {
  size_t slash = host.find_last_of('/');
  // Splits off the last name: "/a/b" gives "/a" and "b", "/b" gives "/" and "b", and "b" gives "."
  // and "b".
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  // A trailing slash leaves no name to look for.
  if (name.empty()) return host;
  // The directory is resolved first, which recurses up to the first component that exists. A bare
  // name is looked for in "." as is.
  std::string realDir = slash == std::string::npos ? dir : ResolveCase(dir);
  DIR* d = opendir(realDir.c_str());
  if (!d) return host;
  std::string found;
  while (dirent* e = readdir(d)) {
    // The first entry equal under ASCII folding wins, so readdir order decides between names that
    // differ only in case.
    if (SameText(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  // With no match, the resolved directory is still kept and only the last name stays as given.
  if (found.empty()) {
    if (slash == std::string::npos) return host;
    // Avoids a double slash under the root: "/" and "x" give "/x".
    return (realDir == "/" ? "" : realDir) + "/" + name;
  }
  if (slash == std::string::npos) return found;
  return (realDir == "/" ? "" : realDir) + "/" + found;
}

std::string Host(const std::string& core) { return ResolveCase(HostPath(core)); }

// For a path about to be created: the existing directories are found whatever
// their letter case, the new name is taken as given. Looking the new name up
// would read the whole directory for every file written into it.
std::string HostForNew(const std::string& core) {
  std::string host = HostPath(core);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0) return host;
  size_t slash = host.find_last_of('/');
  // A bare name, or one directly under the root, has no directory part to resolve.
  if (slash == std::string::npos || slash == 0) return host;
  return ResolveCase(host.substr(0, slash)) + host.substr(slash);
}

// Runs op on the host path as written and, only when that path does not exist,
// once more on the path found without regard to letter case: the common case
// costs one system call instead of a look-up before each. host is left naming
// the path op last ran on.
template <typename Op>
bool OnHost(const std::string& core, std::string& host, Op op, bool forNew = false) {
  host = HostPath(core);
  if (op(host)) return true;
  // Only a missing path is worth a second try. Other errors, such as EACCES, return with errno as
  // op left it.
  if (errno != ENOENT || host.empty()) return false;
  std::string resolved = forNew ? HostForNew(core) : ResolveMissing(host);
  // An unchanged path means case folding found nothing else. errno is set back to ENOENT because
  // the directory scan may have changed it.
  if (resolved == host) {
    errno = ENOENT;
    return false;
  }
  host = resolved;
  return op(host);
}

// With follow false, lstat examines a link itself rather than its target, which is what Delete
// uses.
bool StatHost(const std::string& core, std::string& host, struct stat& st, bool follow = true) {
  return OnHost(core, host, [&](const std::string& h) {
    return (follow ? ::stat(h.c_str(), &st) : lstat(h.c_str(), &st)) == 0;
  });
}

}  // namespace

FileKind KindOfMode(unsigned mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  // Character and block devices both count as Device.
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  return FileKind::Other;
}

namespace {

class PosixFileStream : public FileStream {
 public:
  // Owns fd and closes it in the destructor. name is the core path given at open, reported by
  // FileName.
  PosixFileStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixFileStream() override { close(fd_); }
  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    for (;;) {
      // A single read may return fewer than count bytes. EINTR is retried, and any other error
      // reads as 0 bytes, the same as end of file.
      ssize_t n = ::read(fd_, buffer, static_cast<size_t>(count));
      if (n < 0 && errno == EINTR) continue;
      return n < 0 ? 0 : static_cast<int32_t>(n);
    }
  }
  int32_t Write(const void* buffer, int32_t count) override {
    const char* p = static_cast<const char*>(buffer);
    int32_t done = 0;
    // Loops because write may take only part of the buffer. It stops at the first error or
    // zero-byte write and returns what was written so far. The errno is kept so that callers can
    // tell a full disk through IsDiskFullError.
    while (done < count) {
      ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) lastWriteError_ = errno;
      if (n <= 0) break;
      done += static_cast<int32_t>(n);
    }
    return done;
  }
  int LastWriteError() const override { return lastWriteError_; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t r = lseek(fd_, static_cast<off_t>(offset), whence);
    // On a failed seek it reports the current position instead.
    if (r < 0) r = lseek(fd_, 0, SEEK_CUR);
    return static_cast<int64_t>(r);
  }
  int64_t Size() override {
    struct stat st;
    // Returns 0 when fstat fails.
    return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  }
  bool SetDosFileTime(uint32_t dosDateTime) override {
    struct timespec times[2];
    // Access and modification times are both set from the local-time reading of the DOS value,
    // with zero nanoseconds.
    times[0].tv_sec = times[1].tv_sec = DosDateTimeToUnix(dosDateTime);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return futimens(fd_, times) == 0;
  }
  std::string FileName() const override { return name_; }

 private:
  int fd_;
  std::string name_;
  int lastWriteError_ = 0;
};

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<FileStream> OpenRead(const std::string& path, ShareMode) override {
    std::string host;
    int fd = -1;
    // Without O_NONBLOCK opening a FIFO would wait for a writer; a regular file ignores it.
    OnHost(path, host,
           [&](const std::string& h) { return (fd = ::open(h.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; });
    struct stat st;
    // Only a regular file is accepted once opened. A directory gives EISDIR; a FIFO, device or
    // socket gives EINVAL.
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      const bool directory = S_ISDIR(st.st_mode);
      close(fd);
      fd = -1;
      errno = directory ? EISDIR : EINVAL;
    }
    // Clears O_NONBLOCK again so that later reads block normally.
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (fd < 0) {
      // errno from open or from the refusal above becomes LastError.
      lastError_ = errno;
      throw EFOpenError::ForFile(path);
    }
    return std::make_unique<PosixFileStream>(fd, path);
  }
  std::unique_ptr<FileStream> Create(const std::string& path) override {
    std::string host;
    int fd = -1;
    // With forNew true, existing directories are found by case-insensitive lookup and the new name
    // is created as given. Mode 0644 is then reduced by the umask.
    OnHost(
        path, host,
        [&](const std::string& h) { return (fd = ::open(h.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) >= 0; },
        true);
    if (fd < 0) {
      lastError_ = errno;
      throw EFCreateError::ForFile(path);
    }
    return std::make_unique<PosixFileStream>(fd, path);
  }
  bool Delete(const std::string& path) override {
    std::string host;
    struct stat st;
    // Uses lstat, so a symbolic link is removed itself rather than its target.
    if (!StatHost(path, host, st, false)) return Fail(errno);
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    // A read-only file cannot be deleted on Windows; keep that rule here.
    if ((st.st_mode & S_IWUSR) == 0) return Fail(EACCES);
    return Check(::unlink(host.c_str()) == 0);
  }
  bool Rename(const std::string& from, const std::string& to, bool replace) override {
    std::string hostTo = HostForNew(to);
    struct stat st;
    // Without replace, any existing target, a dangling link included, fails with EEXIST. rename
    // itself would overwrite it.
    if (!replace && lstat(hostTo.c_str(), &st) == 0) return Fail(EEXIST);
    return Check(::rename(Host(from).c_str(), hostTo.c_str()) == 0);
  }
  bool MakeDirectory(const std::string& path) override {
    std::string host;
    return Check(OnHost(path, host, [](const std::string& h) { return ::mkdir(h.c_str(), 0755) == 0; }, true));
  }
  bool RemoveDir(const std::string& path) override { return Check(::rmdir(Host(path).c_str()) == 0); }
  uint32_t GetAttributes(const std::string& path) override {
    struct stat st;
    std::string host;
    // An empty path counts as missing.
    if (path.empty() || !StatHost(path, host, st)) {
      lastError_ = errno;
      return kInvalidFileAttributes;
    }
    uint32_t a = 0;
    // Every non-directory is marked archive, so a read-only file gives faArchive | faReadOnly.
    if (S_ISDIR(st.st_mode)) a |= faDirectory;
    else a |= faArchive;
    if ((st.st_mode & S_IWUSR) == 0) a |= faReadOnly;
    std::string name = ExtractFileName(ExcludeTrailingBackslash(path));
    // A leading dot marks a name hidden: ".profile" gets faHidden, "." and ".." do not. The name
    // comes from the core path after dropping a trailing backslash.
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= faHidden;
    return a;
  }
  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    std::string host;
    struct stat st;
    if (!StatHost(path, host, st)) return Fail(errno);
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, but clearing it restores only the owner's
    // write bit. Other attribute bits are ignored.
    if (attributes & faReadOnly) mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    return Check(::chmod(host.c_str(), mode) == 0);
  }
  uint32_t GetDosFileTime(const std::string& path) override {
    struct stat st;
    std::string host;
    if (!StatHost(path, host, st)) return 0;
    return UnixToDosDateTime(st.st_mtime);
  }
  bool SetDosFileTime(const std::string& path, uint32_t dosDateTime) override {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = DosDateTimeToUnix(dosDateTime);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    std::string host;
    // A flags value of 0 follows links, so the target's times change.
    return Check(OnHost(path, host, [&](const std::string& h) { return utimensat(AT_FDCWD, h.c_str(), times, 0) == 0; }));
  }
  int64_t FileSize(const std::string& path) override {
    struct stat st;
    std::string host;
    // Returns -1 for a directory as well as for a missing path.
    if (!StatHost(path, host, st) || S_ISDIR(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
  }
  int64_t FreeSpace(const std::string& path) override {
    std::string host = Host(path);
    // Walks up until statvfs succeeds: "/mnt/new/dir" tries itself, then "/mnt/new", then "/mnt".
    // The result is the bytes available to unprivileged users, f_bavail times f_frsize.
    for (;;) {
      struct statvfs vfs;
      if (::statvfs(host.empty() ? "." : host.c_str(), &vfs) == 0)
        return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
      size_t slash = host.find_last_of('/');
      if (slash == std::string::npos || host == "/") return -1;
      host = slash == 0 ? "/" : host.substr(0, slash);
    }
  }
  std::vector<FindEntry> Enumerate(const std::string& pattern) override {
    std::vector<FindEntry> entries;
    std::string dir = ExtractFilePath(pattern);
    std::string mask = ExtractFileName(pattern);
    // On Windows "*.*" also matches names without a dot, so here it becomes "*".
    if (mask == "*.*") mask = "*";
    // The directory part keeps its trailing backslash, which is dropped before resolving. An empty
    // host directory is then taken as the root.
    std::string hostDir = dir.empty() ? "." : Host(ExcludeTrailingBackslash(dir));
    if (hostDir.empty()) hostDir = "/";
    DIR* d = opendir(hostDir.c_str());
    if (!d) {
      lastError_ = errno;
      return entries;
    }
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // Both sides are upper-cased, so "*.TXT" finds "a.txt" as it would on Windows.
      if (fnmatch(UpperCase(mask).c_str(), UpperCase(name).c_str(), 0) != 0) continue;
      FindEntry entry;
      entry.Name = name;
      // Each entry is looked up again through its core path, costing two stats per entry. A
      // directory's size of -1 is stored as 0.
      entry.Attributes = GetAttributes(dir + name);
      entry.Size = FileSize(dir + name);
      if (entry.Size < 0) entry.Size = 0;
      entries.push_back(entry);
    }
    closedir(d);
    return entries;
  }
  int LastError() override { return lastError_; }
  std::string ErrorText(int code) override { return std::strerror(code); }
  FileKind KindOf(const std::string& path) override {
    struct stat st;
    std::string host;
    if (path.empty() || !StatHost(path, host, st)) {
      lastError_ = errno;
      return FileKind::None;
    }
    return KindOfMode(st.st_mode);
  }
  std::string CurrentDirectory() override {
    char buf[4096];
    // When getcwd fails, for example on a path longer than the buffer, the root is reported.
    if (!getcwd(buf, sizeof buf)) return "\\";
    return CorePath(buf);
  }
  bool ChangeDirectory(const std::string& path) override { return Check(::chdir(Host(path).c_str()) == 0); }
  std::string ExpandFileName(const std::string& path) override {
    // A path starting with a backslash or a drive is returned unchanged. "a\b" with current
    // directory "/home" gives "\home\a\b".
    if (!path.empty() && path[0] == '\\') return path;
    if (path.size() >= 2 && path[1] == ':') return path;
    return IncludeTrailingBackslash(CurrentDirectory()) + path;
  }

 private:
  bool Check(bool ok) {
    if (!ok) lastError_ = errno;
    return ok;
  }
  // Sets both errno and lastError_, so OnHost-style checks and LastError agree.
  bool Fail(int code) {
    lastError_ = code;
    errno = code;
    return false;
  }
  // Shared by every call on the one instance and holds the code of the latest failure recorded.
  int lastError_ = 0;
};

}  // namespace

// The stream takes over fd and closes it when destroyed.
std::unique_ptr<FileStream> StreamOfDescriptor(int fd, const std::string& name) {
  return std::make_unique<PosixFileStream>(fd, name);
}

std::string HostPath(const std::string& corePath) {
  std::string path = corePath;
  std::string prefix;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    // Folding with & ~0x20 makes "c:" and "C:" find the same mapping.
    char letter = static_cast<char>(path[0] & ~0x20);
    auto it = DriveMap().find(letter);
    if (it != DriveMap().end()) prefix = it->second;
    path = path.substr(2);
    // "C:" on its own becomes the root.
    if (path.empty()) path = "\\";
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (!prefix.empty()) {
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // With C mapped to "/srv/c/", "C:\tmp\x" gives "/srv/c/tmp/x". An unmapped drive gives
    // "/tmp/x".
    return prefix + (path[0] == '/' ? path : "/" + path);
  }
  return path;
}

std::string CorePath(const std::string& hostPath) {
  std::string path = hostPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void MapDrive(char letter, const std::string& hostDirectory) {
  DriveMap()[static_cast<char>(letter & ~0x20)] = hostDirectory;
}

// EDQUOT, an exhausted user quota, is treated like a full volume.
bool IsDiskFullError(int code) { return code == ENOSPC || code == EDQUOT; }

FileSystem& NativeFileSys() {
  // One instance lives for the whole process, so every caller shares its lastError_.
  static PosixFileSystem fs;
  return fs;
}

}  // namespace zub

#endif  // !_WIN32
