/*
 * Implements the file-system seam on Windows through the ANSI Win32 calls. Win32FileSystem turns a
 * path into a handle with CreateFileA and wraps the handle in a Win32FileStream, which owns it and
 * closes it when destroyed. A failed open or create throws EFOpenError or EFCreateError naming the
 * path. The other path operations report failure as false, -1, 0 or an empty list. A failed write
 * keeps its system code in the stream, so Stream::WriteBuffer can ask LastWriteError and
 * IsDiskFullError whether the volume is full; NativeFileSys hands out one shared static instance.
 */
#ifdef _WIN32

#include <windows.h>

#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"

namespace zub {

namespace {

class Win32FileStream : public FileStream {
 public:
  // Takes over h: the destructor closes it, so a handle given to two streams would be closed
  // twice.
  Win32FileStream(HANDLE h, std::string name) : h_(h), name_(std::move(name)) {}
  ~Win32FileStream() override { CloseHandle(h_); }
  int32_t Read(void* buffer, int32_t count) override {
    DWORD n = 0;
    // A non-positive count and a failed ReadFile both return 0, so an error looks like the end of
    // the file; Stream::ReadBuffer raises EReadError for either.
    if (count <= 0 || !ReadFile(h_, buffer, static_cast<DWORD>(count), &n, nullptr)) return 0;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    // A write that comes short is tried again for the rest: a full disk takes
    // what fits first and only the next call tells why.
    const char* p = static_cast<const char*>(buffer);
    int32_t done = 0;
    while (done < count) {
      DWORD n = 0;
      if (!WriteFile(h_, p + done, static_cast<DWORD>(count - done), &n, nullptr)) {
        // Only a failure sets the code and a later success does not clear it, so it stays until
        // the next failing write replaces it.
        lastWriteError_ = static_cast<int>(GetLastError());
        break;
      }
      // A call that succeeds but moves no bytes would otherwise loop forever.
      if (n == 0) break;
      done += static_cast<int32_t>(n);
    }
    return done;
  }
  int LastWriteError() const override { return lastWriteError_; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
    // On failure the current position is queried, so the caller gets where the file still stands
    // rather than an unset result.
    if (!SetFilePointerEx(h_, distance, &result, method)) {
      distance.QuadPart = 0;
      SetFilePointerEx(h_, distance, &result, FILE_CURRENT);
    }
    return result.QuadPart;
  }
  int64_t Size() override {
    LARGE_INTEGER size;
    // A size that cannot be read is reported as 0.
    return GetFileSizeEx(h_, &size) ? size.QuadPart : 0;
  }
  bool SetDosFileTime(uint32_t dosDateTime) override {
    FILETIME local, utc;
    // The high 16 bits hold the date and the low 16 the time, the same packing GetDosFileTime
    // returns. The DOS value is local time, so it is turned into UTC first. Only the last-write
    // time is set; creation and access times pass null and stay as they are.
    if (!DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local)) return false;
    if (!LocalFileTimeToFileTime(&local, &utc)) return false;
    return SetFileTime(h_, nullptr, nullptr, &utc) != 0;
  }
  std::string FileName() const override { return name_; }

 private:
  HANDLE h_;
  std::string name_;
  int lastWriteError_ = 0;
};

class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<FileStream> OpenRead(const std::string& path, ShareMode share) override {
    // Exclusive shares nothing, DenyWrite lets others only read, and any other mode lets them read
    // and write.
    DWORD shareFlags = share == ShareMode::Exclusive ? 0
                       : share == ShareMode::DenyWrite ? FILE_SHARE_READ
                                                       : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, shareFlags, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) throw EFOpenError::ForFile(path);
    return std::make_unique<Win32FileStream>(h, path);
  }
  std::unique_ptr<FileStream> Create(const std::string& path) override {
    // CREATE_ALWAYS empties an existing file, and share mode 0 keeps other openers out while this
    // handle lives.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw EFCreateError::ForFile(path);
    return std::make_unique<Win32FileStream>(h, path);
  }
  bool Delete(const std::string& path) override { return ::DeleteFileA(path.c_str()) != 0; }
  bool Rename(const std::string& from, const std::string& to, bool replace) override {
    return MoveFileExA(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
  }
  bool MakeDirectory(const std::string& path) override { return ::CreateDirectoryA(path.c_str(), nullptr) != 0; }
  bool RemoveDir(const std::string& path) override { return ::RemoveDirectoryA(path.c_str()) != 0; }
  // For a missing path this passes on the all-bits failure value unchanged, which the tests
  // compare with kInvalidFileAttributes.
  uint32_t GetAttributes(const std::string& path) override { return GetFileAttributesA(path.c_str()); }
  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    return SetFileAttributesA(path.c_str(), attributes) != 0;
  }
  uint32_t GetDosFileTime(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time))
      return 0;
    // Date in the high half, time in the low half; for example date 0x2ACF and time 0x6A2F give
    // 0x2ACF6A2F. Any failure above gives 0.
    return (uint32_t(date) << 16) | time;
  }
  bool SetDosFileTime(const std::string& path, uint32_t dosDateTime) override {
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime, and FILE_FLAG_BACKUP_SEMANTICS lets the
    // same call open a directory; the local stream closes the handle when it leaves scope.
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    Win32FileStream file(h, path);
    return file.SetDosFileTime(dosDateTime);
  }
  int64_t FileSize(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // A directory is reported like a missing path, as -1.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  int64_t FreeSpace(const std::string& path) override {
    std::string root;
    // Only a drive-letter path such as "C:\x" yields the root "C:\"; any other path passes null,
    // which asks about the current directory's volume.
    if (path.size() >= 2 && path[1] == ':') root = path.substr(0, 2) + "\\";
    ULARGE_INTEGER available, total, free;
    if (!GetDiskFreeSpaceExA(root.empty() ? nullptr : root.c_str(), &available, &total, &free)) return -1;
    // The bytes available to the caller, which can be fewer than the volume's free bytes.
    return static_cast<int64_t>(available.QuadPart);
  }
  std::vector<FindEntry> Enumerate(const std::string& pattern) override {
    std::vector<FindEntry> entries;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return entries;
    do {
      std::string name = data.cFileName;
      // In a do-while loop, continue jumps to the condition, so FindNextFileA still advances past
      // "." and "..".
      if (name == "." || name == "..") continue;
      FindEntry entry;
      entry.Name = name;
      entry.Attributes = data.dwFileAttributes;
      entry.Size = (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      entries.push_back(entry);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return entries;
  }
  int LastError() override { return static_cast<int>(GetLastError()); }
  std::string ErrorText(int code) override {
    char* buffer = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate buffer, which LocalFree releases.
    // Codes without a system text fall back to the base class text.
    std::string text = n && buffer ? std::string(buffer, n) : FileSystem::ErrorText(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }
  std::string CurrentDirectory() override {
    // Asked with size 0, the call returns the length including the terminating null. The second
    // call returns it without the null, so resize drops that byte.
    DWORD n = GetCurrentDirectoryA(0, nullptr);
    std::string dir(n, '\0');
    n = GetCurrentDirectoryA(n, &dir[0]);
    dir.resize(n);
    return dir;
  }
  bool ChangeDirectory(const std::string& path) override { return SetCurrentDirectoryA(path.c_str()) != 0; }
  std::string ExpandFileName(const std::string& path) override {
    DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    // Same two-call pattern; 0 means the path could not be expanded, and the path is then returned
    // as given.
    if (n == 0) return path;
    std::string full(n, '\0');
    n = GetFullPathNameA(path.c_str(), n, &full[0], nullptr);
    full.resize(n);
    return full;
  }
};

}  // namespace

// The two codes that mean a full volume; Stream::WriteBuffer uses this test to set
// EWriteError::DiskFull.
bool IsDiskFullError(int code) { return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL; }

FileSystem& NativeFileSys() {
  // Built on the first call, with thread-safe initialisation since C++11; every caller shares this
  // one instance.
  static Win32FileSystem fs;
  return fs;
}

}  // namespace zub

#endif  // _WIN32
