/*
 * Undoes what an install made: files, empty folders, INI keys, registry values and keys, and PATH
 * entries. Each call returns a RemovalResult whose outcome is Removed, Missing, NotEmpty,
 * MarkedForRestart or Failed, with a reason text for failures taken from SystemErrorText. A target
 * that is already gone counts as Missing, not Failed, so running the removal again reports no
 * failure for it. Attributes changed to let a file or folder be deleted are put back when the
 * delete fails. Registry keys are opened through the Key holder, which closes only the handles it
 * did open.
 */
#include "win/removal.h"

#include "script/uninstall_rules.h"
#include "win/routines.h"

namespace zub {

namespace {

// These bits are cleared before a delete and restored when it fails.
constexpr DWORD kAttributesInTheWay = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

RemovalResult Result(Removal outcome, const std::string& reason = "") { return {outcome, reason}; }

RemovalResult Failure(DWORD code) { return Result(Removal::Failed, SystemErrorText(static_cast<int>(code))); }

// Both codes count as gone: either the item or a folder on its path is missing.
bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// A file another program holds open, or a running program's image.
bool IsInUse(DWORD code) {
  // ERROR_ACCESS_DENIED is included because deleting a running program's image reports it; any
  // access denial is therefore retried and may be scheduled for restart.
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED ||
         code == ERROR_USER_MAPPED_FILE;
}

// Reads a zero-separated list that a profile function fills; read(buffer, size) returns its result.
template <typename Read>
std::vector<std::string> ProfileList(Read read) {
  std::vector<char> buffer(4096);
  for (;;) {
    DWORD n = read(buffer.data(), static_cast<DWORD>(buffer.size()));
    // The profile functions return the buffer size minus 2 when the result was cut; the buffer
    // then doubles until it reaches 64 MiB, after which the partial list is taken.
    if (n + 2 < buffer.size() || buffer.size() >= (1u << 26)) {
      std::vector<std::string> items;
      size_t start = 0;
      // Items are separated by zeros; empty ones, such as those from the closing double zero, are
      // skipped, and a last item without a zero still counts.
      for (size_t i = 0; i < n; ++i)
        if (buffer[i] == '\0') {
          if (i > start) items.emplace_back(buffer.data() + start, i - start);
          start = i + 1;
        }
      if (start < n) items.emplace_back(buffer.data() + start, n - start);
      return items;
    }
    buffer.assign(buffer.size() * 2, '\0');
  }
}

// result_ records whether the open worked, and the destructor closes the key only then; copying is
// deleted so that each handle is closed once.
class Key {
 public:
  Key(HKEY root, const std::string& path, REGSAM access) {
    result_ = RegOpenKeyExA(root, path.c_str(), 0, access, &key_);
  }
  ~Key() {
    if (result_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  LONG Result() const { return result_; }
  HKEY Handle() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LONG result_;
};

// Each sub-key's tree is deleted before the key itself; the inner block closes the read handle
// before RegDeleteKeyA runs.
LONG DeleteTree(HKEY root, const std::string& path) {
  {
    Key key(root, path, KEY_READ);
    if (key.Result() != ERROR_SUCCESS) return key.Result();
    // Sub-keys go first; the index stays 0 as each one is deleted.
    for (;;) {
      char name[256];
      DWORD size = sizeof name;
      if (RegEnumKeyExA(key.Handle(), 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      // size is the name's length as returned, without the zero.
      LONG r = DeleteTree(root, path + "\\" + std::string(name, size));
      // The first sub-tree that fails stops the whole delete, and its code is returned.
      if (r != ERROR_SUCCESS) return r;
    }
  }
  return RegDeleteKeyA(root, path.c_str());
}

}  // namespace

RemovalResult RemoveFile(const std::string& path, int retries, const std::function<void()>& wait) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Result(Removal::Missing);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Result(Removal::Failed, "a folder stands in its place");
  // An installed file goes whatever attributes it was given.
  if (attributes & kAttributesInTheWay) {
    // When no other bit remains, FILE_ATTRIBUTE_NORMAL is set, the value Windows uses for a file
    // with no attributes.
    DWORD plain = attributes & ~kAttributesInTheWay;
    SetFileAttributesA(path.c_str(), plain ? plain : FILE_ATTRIBUTE_NORMAL);
  }
  DWORD error = 0;
  // attempt counts from 0, so retries = 2 gives three delete attempts with wait called twice
  // between them.
  for (int attempt = 0;; ++attempt) {
    if (DeleteFileA(path.c_str())) return Result(Removal::Removed);
    error = GetLastError();
    // A file that vanished between the checks counts as missing.
    if (IsMissing(error)) return Result(Removal::Missing);
    if (!IsInUse(error) || attempt >= retries) break;
    if (wait) wait();
  }
  // Only a file in use is scheduled for deletion at restart; any other error, or a refused
  // schedule, restores the attributes and fails.
  if (IsInUse(error) && MarkForDeletionAtRestart(path))
    return Result(Removal::MarkedForRestart, "in use; it will be deleted when Windows restarts");
  if (attributes & kAttributesInTheWay) SetFileAttributesA(path.c_str(), attributes);
  return Failure(error);
}

RemovalResult RemoveEmptyFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Result(Removal::Missing);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Result(Removal::Failed, "a file stands in its place");
  // A read-only folder is made writable for the delete and restored on failure, so a folder that
  // is not empty keeps its attributes.
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (RemoveDirectoryA(path.c_str())) return Result(Removal::Removed);
  const DWORD error = GetLastError();
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), attributes);
  if (IsMissing(error)) return Result(Removal::Missing);
  if (error == ERROR_DIR_NOT_EMPTY) return Result(Removal::NotEmpty);
  return Failure(error);
}

// The delayed delete is recorded in the system's list of pending renames; when that cannot be
// written, false makes RemoveFile report a failure.
bool MarkForDeletionAtRestart(const std::string& path) {
  return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

RemovalResult RemoveIniKey(const std::string& file, const std::string& section, const std::string& key) {
  // The profile functions would create a missing file.
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return Result(Removal::Missing);
  // A null value deletes the key.
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str()))
    return Failure(GetLastError());
  const std::vector<std::string> left = ProfileList([&](char* buffer, DWORD size) {
    return GetPrivateProfileSectionA(section.c_str(), buffer, size, file.c_str());
  });
  // When the section has no key left, it is erased too, so no empty section header stays behind.
  if (left.empty()) WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
  return Result(Removal::Removed);
}

// True as soon as any section holds a key; a file with only empty sections, or with none, counts
// as holding no keys.
bool IniFileHoldsKeys(const std::string& file) {
  const std::vector<std::string> sections = ProfileList([&](char* buffer, DWORD size) {
    return GetPrivateProfileSectionNamesA(buffer, size, file.c_str());
  });
  for (const std::string& section : sections) {
    const std::vector<std::string> keys = ProfileList([&](char* buffer, DWORD size) {
      // A null key name makes the function list the section's key names.
      return GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer, size, file.c_str());
    });
    if (!keys.empty()) return true;
  }
  return false;
}

// The match on the record's scope text is exact and case-sensitive; any other text gives null.
HKEY RegistryRootOf(const std::string& root) {
  if (root == "HKCU") return HKEY_CURRENT_USER;
  if (root == "HKLM") return HKEY_LOCAL_MACHINE;
  return nullptr;
}

RemovalResult RemoveRegistryValue(HKEY root, const std::string& key, const std::string& name) {
  Key k(root, key, KEY_SET_VALUE);
  if (IsMissing(static_cast<DWORD>(k.Result()))) return Result(Removal::Missing);
  if (k.Result() != ERROR_SUCCESS) return Failure(static_cast<DWORD>(k.Result()));
  const LONG r = RegDeleteValueA(k.Handle(), name.c_str());
  if (r == ERROR_SUCCESS) return Result(Removal::Removed);
  if (IsMissing(static_cast<DWORD>(r))) return Result(Removal::Missing);
  return Failure(static_cast<DWORD>(r));
}

// The key counts as empty when it has no sub-keys and no values; leaving the block closes the read
// handle before the delete.
RemovalResult RemoveRegistryKeyIfEmpty(HKEY root, const std::string& key) {
  {
    Key k(root, key, KEY_READ);
    if (IsMissing(static_cast<DWORD>(k.Result()))) return Result(Removal::Missing);
    if (k.Result() != ERROR_SUCCESS) return Failure(static_cast<DWORD>(k.Result()));
    DWORD keys = 0, values = 0;
    const LONG r = RegQueryInfoKeyA(k.Handle(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                                    nullptr, nullptr, nullptr);
    if (r != ERROR_SUCCESS) return Failure(static_cast<DWORD>(r));
    if (keys || values) return Result(Removal::NotEmpty);
  }
  const LONG r = RegDeleteKeyA(root, key.c_str());
  if (r == ERROR_SUCCESS) return Result(Removal::Removed);
  return Failure(static_cast<DWORD>(r));
}

RemovalResult RemoveRegistryTree(HKEY root, const std::string& key) {
  const LONG r = DeleteTree(root, key);
  if (r == ERROR_SUCCESS) return Result(Removal::Removed);
  if (IsMissing(static_cast<DWORD>(r))) return Result(Removal::Missing);
  return Failure(static_cast<DWORD>(r));
}

RemovalResult RemoveEnvironmentEntries(const PathEnvironment& environment, const std::string& variable,
                                       const std::vector<std::string>& entries, std::vector<std::string>& notFound) {
  if (!environment.Root) return Result(Removal::Failed, "no such environment");
  Key key(environment.Root, environment.Key, KEY_QUERY_VALUE | KEY_SET_VALUE);
  if (key.Result() != ERROR_SUCCESS) {
    // When the environment key cannot be opened, or the value is missing or is not text, every
    // entry is reported as not found.
    notFound = entries;
    return IsMissing(static_cast<DWORD>(key.Result())) ? Result(Removal::Missing) : Failure(key.Result());
  }
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueExA(key.Handle(), variable.c_str(), nullptr, &type, nullptr, &size);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    notFound = entries;
    return Result(Removal::Missing);
  }
  // size is in bytes and includes the terminator.
  std::string value(size, '\0');
  r = RegQueryValueExA(key.Handle(), variable.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size);
  if (r != ERROR_SUCCESS) return Failure(static_cast<DWORD>(r));
  // Trailing zeros are cut, so the comparison with changed below is on the text alone.
  value.resize(size);
  while (!value.empty() && value.back() == '\0') value.pop_back();
  const std::string changed = RemovePathEntries(value, entries, &notFound);
  // When nothing was removed, there is no write and the outcome is Missing.
  if (changed == value) return Result(Removal::Missing);
  // When no entries remain, the variable is deleted rather than left empty; otherwise it is
  // rewritten with its original type.
  if (changed.empty())
    r = RegDeleteValueA(key.Handle(), variable.c_str());
  else
    r = RegSetValueExA(key.Handle(), variable.c_str(), 0, type, reinterpret_cast<const BYTE*>(changed.c_str()),
                       static_cast<DWORD>(changed.size() + 1));
  return r == ERROR_SUCCESS ? Result(Removal::Removed) : Failure(static_cast<DWORD>(r));
}

}  // namespace zub
