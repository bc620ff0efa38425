// The folder a command writes into, held open by descriptor: every directory
// and file below it is reached step by step from it, and no link found inside
// it is ever followed, so that nothing outside it can be written through one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "base/stream.h"

namespace zub {

// A file the folder will not write: a link on the way, a directory in its
// place, a file of the distribution being read ... (the message says which).
class EOutputRefused : public Exception {
 public:
  using Exception::Exception;
};

class OutputFolder {
 public:
  // Opens the folder of this host path, creating it and its missing parents.
  // The path itself may be or pass through a link: the user named it.
  explicit OutputFolder(const std::string& hostPath);
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::string& HostPath() const { return host_; }

  // A file that is never to be replaced (one of the distribution being read):
  // it is known by its device and inode, so another name for it is caught too.
  void Protect(const std::string& hostPath);

  // Writes the file at dirs/name below the folder (host names): the missing
  // directories are made, an existing one is found whatever its letter case.
  // write fills the new file; it is made under a passing name and put in
  // place only when write returns true, so that a failed file leaves what was
  // there before. A link, a FIFO or another non-directory of that name is
  // replaced, never opened (replaced says so). readOnly drops the write bits;
  // time is set as the last-write time. Raises EOutputRefused; write's own
  // exceptions pass through after the passing file is removed.
  struct Written {
    bool Done = false;        // false when write returned false: nothing was changed
    std::string Replaced;     // what stood there before and was not a regular file ("a link" ...), or ""
  };
  Written WriteFile(const std::vector<std::string>& dirs, const std::string& name,
                    const std::function<bool(Stream&)>& write, int64_t unixTime, bool readOnly);

  // The host path of dirs/name below the folder, for messages.
  std::string PathOf(const std::vector<std::string>& dirs, const std::string& name) const;

 private:
  int OpenDirectory(const std::vector<std::string>& dirs);

  std::string host_;
  int fd_ = -1;
  std::set<std::pair<dev_t, ino_t>> protected_;
  // The directory last written into, kept open: members of one archive share it.
  std::vector<std::string> lastDirs_;
  int lastFd_ = -1;
  // Directories found without regard to letter case: folded path -> names on disk.
  std::map<std::string, std::vector<std::string>> found_;
  uint64_t passing_ = 0;
};

}  // namespace zub
