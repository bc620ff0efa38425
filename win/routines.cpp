/*
 * Wraps Win32 calls for the setup program: error text, short names, the Windows directory,
 * directory creation, attribute tests, copying, shell launching and emptying a folder. Only
 * CopyFileTo runs through the FileSys() seam; it writes a temporary file beside the target, which
 * MoveOver then puts in place. The other routines call the system directly.
 */
#include "win/routines.h"

#include <shellapi.h>

#include <vector>

#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"
#include "win/replace_file.h"

namespace zub {

std::string SystemErrorText(int code) {
  char* buffer = nullptr;
  // The system allocates the text and stores its address in buffer, hence the cast of &buffer and
  // the LocalFree. The trailing line end is trimmed, so "Access is denied.\r\n" comes back as
  // "Access is denied.".
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = n && buffer ? std::string(buffer, n) : "I/O error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string ShortPathOf(const std::string& path) {
  char buffer[255];
  DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  // n >= the buffer size means it did not fit (n is then the size needed).
  if (n == 0 || n >= sizeof buffer) return path;
  return std::string(buffer, n);
}

std::string GetWindowsDir() {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    UINT n = GetWindowsDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return std::string(buffer.data(), n);
    // When the buffer is too short, the call returns the size needed including the terminator, so
    // n + 1 is enough. The retry then returns the length without the terminator, which is below
    // the buffer size and ends the loop.
    buffer.resize(n + 1);
  }
}

static bool DirectoryExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CreatePath(const std::string& path) {
  if (path.empty()) throw ECreateDirectoryError();
  const std::string dir = ExcludeTrailingBackslash(path);
  // Walks up by recursion and creates folders on the way back: "C:\a\b" first calls
  // CreatePath("C:\a\"), so "C:\a" exists before "C:\a\b" is made.
  if (dir.size() < 3 || DirectoryExists(dir)) return;
  const std::string parent = ExtractFilePath(dir);
  if (parent == dir) return;
  // A relative name without a parent ("abc") has nothing above it to create.
  if (!parent.empty()) CreatePath(parent);
  CreateDirectoryA(dir.c_str(), nullptr);
}

bool HasAttributes(const std::string& path, uint16_t mask) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return (attributes & mask) == mask;
}

void CopyFileTo(const std::string& source, const std::string& destination) {
  FileSystem& fs = FileSys();
  std::string target = fs.ExpandFileName(destination);
  if ((fs.GetAttributes(target) & faDirectory) != 0) target = IncludeTrailingBackslash(target) + ExtractFileName(source);

  auto in = fs.OpenRead(source, ShareMode::DenyWrite);
  const int64_t expected = in->Size();
  const std::string temp = TempNameBeside(target);
  try {
    std::unique_ptr<FileStream> out;
    try {
      out = fs.Create(temp);
    } catch (const EFCreateError&) {
      throw EFCreateError::ForFile(target);
    }
    char buffer[8192];
    int64_t copied = 0;
    for (;;) {
      int32_t n = in->Read(buffer, sizeof buffer);
      if (n > 0) {
        out->WriteBuffer(buffer, n);
        copied += n;
      }
      // A read shorter than the buffer ends the loop. 20000 bytes arrive as 8192, 8192 and 3616,
      // while 16384 bytes need a third read that gives 0.
      if (n < static_cast<int32_t>(sizeof buffer)) break;
    }
    // A read that fails part-way looks like the end of the file; the source is
    // locked against writers, so its size tells.
    if (copied != expected) throw EReadError();
    // Both streams are released before MoveOver. A refused move still lands in the catch that
    // deletes the temporary file.
    out.reset();
    in.reset();
    if (!MoveOver(temp, target)) throw EFCreateError::ForFile(target);
  } catch (...) {
    fs.Delete(temp);
    throw;
  }
}

void LaunchFile(HWND owner, const std::string& file, const std::string& parameters, const std::string& directory,
                int show) {
  ShellExecuteA(owner, nullptr, file.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
                directory.empty() ? nullptr : directory.c_str(), show);
}

void EmptyFolder(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string path = folder + "\\" + data.cFileName;
      // The folder is the program's own: a read-only file in it goes too.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
          (data.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // DeleteFileA fails on directories, the "." and ".." entries included, so sub-folders stay.
      // RemoveDirectoryA below takes only an empty folder, so it then leaves the folder in place
      // as well.
      DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace zub
