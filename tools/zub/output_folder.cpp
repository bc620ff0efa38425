/*
 * Writes files below a folder held open by descriptor, reaching each subdirectory with openat from
 * the one above and refusing links on the way. OpenDirectory keeps the last directory chain open
 * and maps case-folded paths to the names found on disk, so later files in the same directory, or
 * in one named with other letter case, reuse them. WriteFile gets its directory there, writes into
 * a new or passing file, and renames that into place only when the write callback asks to keep it.
 * Files recorded by Protect, by device and inode, are never overwritten.
 */
#include "tools/zub/output_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ansi_string.h"
#include "base/file_system.h"

namespace zub {

namespace {

std::string SystemReason(int code) { return std::strerror(code); }

std::string Join(const std::string& base, const std::vector<std::string>& parts, size_t count) {
  std::string path = base;
  for (size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path;
}

// What a non-directory, non-regular entry is, for messages.
std::string KindText(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  return FileKindText(KindOfMode(mode));
}

// The entry of dir whose name matches name without regard to letter case, or "".
std::string FindFolded(int dirFd, const std::string& name) {
  // dirFd is duplicated by opening "." because closedir closes the descriptor that fdopendir took,
  // and the caller's descriptor must stay open. When several entries differ only in case, the
  // first in readdir order wins.
  int copy = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return "";
  DIR* d = fdopendir(copy);
  if (!d) {
    close(copy);
    return "";
  }
  std::string found;
  while (dirent* e = readdir(d))
    if (SameText(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  closedir(d);
  return found;
}

}  // namespace

OutputFolder::OutputFolder(const std::string& hostPath) : host_(hostPath) {
  while (host_.size() > 1 && host_.back() == '/') host_.pop_back();
  // Each prefix up to the next slash is created if missing, searching from index 1 so that a
  // leading slash is no step of its own: "/a/b" gives "/a" then "/a/b". stat follows links here,
  // and EEXIST from a race is accepted.
  for (size_t slash = host_.find('/', 1);; slash = host_.find('/', slash + 1)) {
    const std::string step = host_.substr(0, slash);
    struct stat st;
    if (!step.empty() && ::stat(step.c_str(), &st) != 0) {
      if (errno != ENOENT || (::mkdir(step.c_str(), 0755) != 0 && errno != EEXIST))
        throw EOutputRefused("cannot create directory " + step + ": " + SystemReason(errno));
    }
    if (slash == std::string::npos) break;
  }
  // This is the only open that follows links; everything below is reached from fd_.
  fd_ = ::open(host_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw EOutputRefused("cannot open directory " + host_ + ": " + SystemReason(errno));
}

OutputFolder::~OutputFolder() {
  if (lastFd_ >= 0) close(lastFd_);
  if (fd_ >= 0) close(fd_);
}

void OutputFolder::Protect(const std::string& hostPath) {
  struct stat st;
  // Only a regular file that exists now is recorded; a missing or other path is ignored without a
  // message.
  if (::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) protected_.insert({st.st_dev, st.st_ino});
}

std::string OutputFolder::PathOf(const std::vector<std::string>& dirs, const std::string& name) const {
  return Join(host_, dirs, dirs.size()) + "/" + name;
}

int OutputFolder::OpenDirectory(const std::vector<std::string>& dirs) {
  // fd_ stays owned by the folder; callers never close what is returned.
  if (dirs.empty()) return fd_;
  // The chain is reused only when dirs match exactly, letter case included; any other path closes
  // it, so at most one subdirectory descriptor stays open.
  if (lastFd_ >= 0 && dirs == lastDirs_) return lastFd_;
  if (lastFd_ >= 0) close(lastFd_);
  lastFd_ = -1;
  int at = fd_;
  std::string folded;
  std::vector<std::string> onDisk;
  for (size_t i = 0; i < dirs.size(); ++i) {
    // folded is the upper-cased path so far, e.g. "/FOO/BAR" for {"foo","Bar"}; found_ keeps the
    // on-disk name of every step, so the last element belongs to this step.
    folded += "/" + UpperCase(dirs[i]);
    std::string name = dirs[i];
    auto known = found_.find(folded);
    if (known != found_.end()) {
      name = known->second.back();
    } else {
      struct stat st;
      // The directory is searched for a case-insensitive match only when the name as given is
      // absent; an exact name, even a link or a file, is kept and judged below.
      if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const std::string other = FindFolded(at, name);
        if (!other.empty()) name = other;
      }
    }
    onDisk.push_back(name);
    const std::string shown = Join(host_, onDisk, onDisk.size());
    struct stat st;
    if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || (mkdirat(at, name.c_str(), 0755) != 0 && errno != EEXIST)) {
        // errno is saved before the intermediate descriptor is closed; fd_ itself is never closed
        // on these throws.
        const int code = errno;
        if (at != fd_) close(at);
        throw EOutputRefused("cannot create directory " + shown + ": " + SystemReason(code));
      }
    } else if (S_ISLNK(st.st_mode)) {
      if (at != fd_) close(at);
      throw EOutputRefused(shown + " is a link; links inside the target are not followed");
    } else if (!S_ISDIR(st.st_mode)) {
      if (at != fd_) close(at);
      throw EOutputRefused(shown + " is " + KindText(st.st_mode) + ", not a directory");
    }
    // O_NOFOLLOW: a link put in its place since the look above is not followed either.
    const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int code = errno;
    if (at != fd_) close(at);
    if (next < 0) throw EOutputRefused("cannot open directory " + shown + ": " + SystemReason(code));
    at = next;
    // A path is remembered only once every step so far has opened.
    found_[folded] = onDisk;
  }
  lastDirs_ = dirs;
  lastFd_ = at;
  return at;
}

OutputFolder::Written OutputFolder::WriteFile(const std::vector<std::string>& dirs, const std::string& name,
                                              const std::function<bool(Stream&)>& write, int64_t unixTime,
                                              bool readOnly) {
  const int dir = OpenDirectory(dirs);
  const std::string shown = PathOf(dirs, name);
  Written result;
  struct stat st;
  // lstat-style test: a link at name is seen as the link itself and reported in Replaced, never
  // opened.
  const bool exists = fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) throw EOutputRefused(shown + " is a directory");
    if (S_ISREG(st.st_mode) && protected_.count({st.st_dev, st.st_ino}))
      throw EOutputRefused(shown + " is a file of the distribution being read");
    if (!S_ISREG(st.st_mode)) result.Replaced = KindText(st.st_mode);
  }
  // A new name is made at once; an existing one is replaced by a file made
  // beside it, so that the old file stays whole until the new one is.
  std::string made = name;
  int fd = -1;
  // O_EXCL with O_NOFOLLOW makes only a new name. If the name existed, or creating it failed, a
  // passing name unique to this process and call is made instead and renamed over name later.
  if (!exists) fd = openat(dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    made = ".zub-" + std::to_string(getpid()) + "-" + std::to_string(++passing_) + ".part";
    fd = openat(dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  if (fd < 0) throw EOutputRefused("cannot create " + shown + ": " + SystemReason(errno));
  std::unique_ptr<FileStream> file = StreamOfDescriptor(fd, shown);
  bool keep = false;
  try {
    // If write throws, the partial file is closed and removed before the exception passes on.
    keep = write(*file);
  } catch (...) {
    file.reset();
    unlinkat(dir, made.c_str(), 0);
    throw;
  }
  if (keep) {
    struct timespec times[2];
    // Access and modification times are both set to unixTime in whole seconds; errors of futimens
    // and fchmod are not checked.
    times[0].tv_sec = times[1].tv_sec = unixTime;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    futimens(fd, times);
    // Masking with 07555 clears the three write bits and keeps the rest: 0644 becomes 0444.
    if (readOnly && fstat(fd, &st) == 0) fchmod(fd, st.st_mode & 07555);
  }
  file.reset();
  // When write returns false, what was made is removed, so a new name stays absent and an existing
  // file untouched, and Done stays false.
  if (!keep) {
    unlinkat(dir, made.c_str(), 0);
    return result;
  }
  // rename replaces the old file in one step; if it fails, the passing file is removed and the old
  // one is left.
  if (made != name && renameat(dir, made.c_str(), dir, name.c_str()) != 0) {
    const int code = errno;
    unlinkat(dir, made.c_str(), 0);
    throw EOutputRefused("cannot replace " + shown + ": " + SystemReason(code));
  }
  result.Done = true;
  return result;
}

}  // namespace zub
