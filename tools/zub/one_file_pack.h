// zub pack --one-file: the distribution is packed into a work folder beside
// the output as usual, then bound into one program (the setup program, the
// script and the segments, then the trailer), which takes the output's place
// only when it is complete and reads back as a whole set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zub {

class OneFileOutput {
 public:
  // outArg: the program to write, as given; setupExe: the setup program,
  // which must be a plain Windows program. Raises EUsage for either, and
  // EDistError when the work folder cannot be made.
  OneFileOutput(const std::string& outArg, const std::string& setupExe);
  // Removes the work folder and everything in it.
  ~OneFileOutput();
  OneFileOutput(const OneFileOutput&) = delete;
  OneFileOutput& operator=(const OneFileOutput&) = delete;

  // Where the distribution is packed first (core path).
  const std::string& WorkDir() const { return workDir_; }
  // The program (core path).
  const std::string& Path() const { return out_; }
  // Binds install.exe, install.cfg and the segments (core paths, in order)
  // of the work folder into the program. Returns its size.
  int64_t Bind(const std::vector<std::string>& segments);

 private:
  std::string out_;
  std::string workDir_;
};

}  // namespace zub
