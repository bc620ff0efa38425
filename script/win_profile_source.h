// The Windows profile-string functions as a ProfileSource (Windows builds only).
// Used inside install.exe; the differential test holds our reader against it.
#pragma once

#include <memory>
#include <string>

#include "script/profile_source.h"

namespace zub {

class WinProfileSource : public ProfileSource {
 public:
  // A relative path is made full first: the functions would otherwise look
  // for the file in the Windows directory.
  std::unique_ptr<ProfileFile> Open(const std::string& path) override;
};

}  // namespace zub
