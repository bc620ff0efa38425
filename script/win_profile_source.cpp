/*
 * Reads INI files through the Windows private profile functions behind the ProfileFile interface.
 * WinProfileSource::Open makes the path full and gives it to a WinProfileFile, which passes it to
 * every call. List reads go through ReadWholeList, which doubles the buffer until the list fits,
 * and then through SplitZeroList, which cuts the returned characters at each zero.
 */
#include "script/win_profile_source.h"

#include <windows.h>

#include <vector>

namespace zub {

namespace {

// Splits the zero-separated list the functions return; count is their result.
std::vector<std::string> SplitZeroList(const std::vector<char>& buffer, DWORD count) {
  std::vector<std::string> items;
  size_t start = 0;
  // Only the first count characters are looked at, so the zeros ending the list produce no empty
  // items; a last item without a zero is still kept.
  for (size_t i = 0; i < count; ++i) {
    if (buffer[i] == '\0') {
      items.emplace_back(buffer.data() + start, i - start);
      start = i + 1;
    }
  }
  if (start < count) items.emplace_back(buffer.data() + start, count - start);
  return items;
}

// Both list functions return size - 2 when the buffer was too small; the list is
// read again into a larger buffer until it fits.
template <typename Read>
std::vector<std::string> ReadWholeList(Read read) {
  std::vector<char> buffer(8192);
  for (;;) {
    DWORD n = read(buffer.data(), static_cast<DWORD>(buffer.size()));
    // n + 2 below the size means the list fit. At 1 << 30 bytes the doubling stops and whatever
    // was returned is split.
    if (n + 2 < buffer.size() || buffer.size() >= (1u << 30)) return SplitZeroList(buffer, n);
    buffer.assign(buffer.size() * 2, '\0');
  }
}

class WinProfileFile : public ProfileFile {
 public:
  explicit WinProfileFile(std::string path) : path_(std::move(path)) {}

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) override {
    char buffer[kProfileValueBufferSize];
    // n leaves out the closing zero, and a value longer than the buffer comes back cut to fit it.
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                       sizeof buffer, path_.c_str());
    return std::string(buffer, n);
  }

  std::vector<std::string> ReadKeyNames(const std::string& section) override {
    return ReadWholeList([&](char* buffer, DWORD size) {
      // A null key asks for the names of the section's keys instead of one value.
      return GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer, size, path_.c_str());
    });
  }

  std::vector<std::string> ReadSectionLines(const std::string& section) override {
    return ReadWholeList([&](char* buffer, DWORD size) {
      return GetPrivateProfileSectionA(section.c_str(), buffer, size, path_.c_str());
    });
  }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<ProfileFile> WinProfileSource::Open(const std::string& path) {
  char full[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // n is 0 when the call fails, and at least the buffer size when the full path would not fit;
  // either way the path is kept as given.
  std::string fullPath = (n > 0 && n < sizeof full) ? std::string(full, n) : path;
  return std::make_unique<WinProfileFile>(fullPath);
}

}  // namespace zub
