/*
 * Implements both halves of self-removal with Win32 calls. StartSelfRemoval copies the running
 * module into the temporary folder under a name carrying the current process id, then starts the
 * copy windowless with the cleanup arguments; any failure falls back to marking everything for
 * deletion at restart. RunSelfRemoval runs in the copy: it checks where it runs and what it was
 * given, waits for the original to end, removes the uninstaller and the folders, and marks itself
 * for deletion at restart.
 */
#include "setup/self_removal.h"

#include <windows.h>

#include "base/ansi_string.h"
#include "base/path.h"
#include "win/removal.h"

namespace zub {

namespace {

std::string ModulePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A result equal to the buffer size means the path was cut off, so the buffer doubles (260,
    // 520, ...) until the whole path fits.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::string LongPath(const std::string& path) {
  char buffer[MAX_PATH * 4];
  DWORD n = GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
  // Short 8.3 names are expanded so the module's folder and the temporary folder compare alike; on
  // failure the path comes back as given.
  return (n > 0 && n < sizeof buffer) ? std::string(buffer, n) : path;
}

std::string TempFolder() {
  char buffer[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  // Returned without its trailing backslash, and empty when the temporary path cannot be read.
  return n > 0 && n < sizeof buffer ? LongPath(ExcludeTrailingBackslash(std::string(buffer, n))) : "";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool ReadWhole(const std::string& path, std::string& content) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // Files of 2^28 bytes (256 MiB) or more are refused; an empty file reads as success with empty
  // content.
  bool ok = GetFileSizeEx(f, &size) && size.QuadPart < (1 << 28);
  if (ok) {
    content.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    ok = content.empty() || (ReadFile(f, &content[0], static_cast<DWORD>(content.size()), &got, nullptr) &&
                             got == content.size());
  }
  CloseHandle(f);
  return ok;
}

void MarkAllForRestart(const std::string& uninstaller, const std::vector<std::string>& folders) {
  MarkForDeletionAtRestart(uninstaller);
  for (const std::string& folder : folders) MarkForDeletionAtRestart(folder);
}

}  // namespace

bool StartSelfRemoval(const std::string& uninstaller, const std::vector<std::string>& folders, std::string& reason) {
  const std::string temp = TempFolder();
  const std::string copy = temp + "\\~zub-uninstall-" + std::to_string(GetCurrentProcessId()) + ".exe";
  // With process id 4242, the command line is the quoted path ending in ~zub-uninstall-4242.exe,
  // then /CLEANUP=4242, then the quoted uninstaller and each quoted folder.
  std::string commandLine = Quoted(copy) + " /CLEANUP=" + std::to_string(GetCurrentProcessId()) + " " + Quoted(uninstaller);
  for (const std::string& folder : folders) commandLine += " " + Quoted(folder);
  if (temp.empty() || !CopyFileA(ModulePath().c_str(), copy.c_str(), FALSE)) {
    reason = "no copy could be made in the temporary folder";
    MarkAllForRestart(uninstaller, folders);
    return false;
  }
  // Attributes carried over from the module, such as read-only, are cleared so they cannot block
  // the copy's later deletion.
  SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Started in the temporary folder: a current directory inside the install
  // directory would keep it from being removed.
  if (!CreateProcessA(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, temp.c_str(),
                      &startup, &process)) {
    reason = "the copy in the temporary folder could not be started";
    DeleteFileA(copy.c_str());
    MarkAllForRestart(uninstaller, folders);
    return false;
  }
  // The copy is not waited for; both of its handles are closed at once.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

int RunSelfRemoval(unsigned long processId, const std::vector<std::string>& paths) {
  const std::string self = LongPath(ModulePath());
  // Anything other than a copy running from the temporary folder with at least one path does
  // nothing and exits 1.
  if (paths.empty() || !SameText(ExcludeTrailingBackslash(ExtractFilePath(self)), TempFolder())) return 1;
  // Only a file with this program's own bytes is ever deleted here.
  std::string mine, theirs;
  if (!ReadWhole(self, mine) || !ReadWhole(paths[0], theirs) || mine != theirs) {
    MarkForDeletionAtRestart(self);
    return 1;
  }
  // If the original has already ended, OpenProcess fails and there is nothing to wait for;
  // otherwise the wait lasts at most 60 seconds.
  if (HANDLE original = OpenProcess(SYNCHRONIZE, FALSE, processId)) {
    WaitForSingleObject(original, 60000);
    CloseHandle(original);
  }
  // The file may stay locked a moment after the process has ended.
  const RemovalResult removed = RemoveFile(paths[0], 50, [] { Sleep(200); });
  for (size_t i = 1; i < paths.size(); ++i) {
    // A folder that waits for the uninstaller, or that something holds open
    // (a command prompt in it), goes when Windows restarts.
    const Removal folder = RemoveEmptyFolder(paths[i]).Outcome;
    // A folder that could not be removed is marked. A non-empty one is marked only when the
    // uninstaller itself waits for restart, since the folder will be empty once that file goes.
    if (folder == Removal::Failed || (folder == Removal::NotEmpty && removed.Outcome == Removal::MarkedForRestart))
      MarkForDeletionAtRestart(paths[i]);
  }
  // Its own running file cannot be deleted now, so it is always marked for the next restart.
  MarkForDeletionAtRestart(self);
  return 0;
}

}  // namespace zub
