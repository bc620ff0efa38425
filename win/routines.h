// File, path and shell routines of the setup program on the Win32 API.
// Strings are 8-bit ANSI text; none of the routines keeps state between calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace zub {

// The system's text for an error code (GetLastError), without the line end;
// "I/O error n" when the system has none.
std::string SystemErrorText(int code);

// The short (8.3) form of path; path unchanged when Windows cannot give one
// (a missing path) or the short form would take 255 characters or more.
std::string ShortPathOf(const std::string& path);

// The Windows directory, however long; no trailing "\" unless it is a drive root.
std::string GetWindowsDir();

// Creates path with every missing parent, top down. Failures to create are not
// reported (callers find out when they use the directory); an empty path raises
// ECreateDirectoryError. Stops at a drive: "C:" and "C:\" are left alone.
void CreatePath(const std::string& path);

// True when every bit of mask is set in the attributes of path. A missing path
// has all bits set, so it answers true for any mask.
bool HasAttributes(const std::string& path, uint16_t mask);

// Copies source to destination, which is a file or a directory (a missing
// destination counts as a directory, so the copy then fails instead of making a
// file with the directory's name). The copy is written beside the target and
// takes its place only when complete: a failure leaves an existing target as it
// was and no temporary file behind. Raises EFOpenError ("Cannot open file %s",
// source), EFCreateError ("Cannot create file %s", the full target path),
// EWriteError on a short write (a full disk) and EReadError when the source
// cannot be read to its end. Runs on the file system seam (FileSys()).
void CopyFileTo(const std::string& source, const std::string& destination);

// Asks the shell to open file (default verb) with parameters in directory, owned
// by owner (may be null). Strings of any length reach the shell whole. The
// outcome is not looked at: a file that cannot be started produces nothing.
void LaunchFile(HWND owner, const std::string& file, const std::string& parameters, const std::string& directory,
                int show);

// Deletes the files of folder (no trailing "\"), whatever their attributes, then
// removes folder if it is now empty. Not recursive: a sub-folder keeps itself and
// the folder alive, and so does a file in use. Never raises.
void EmptyFolder(const std::string& folder);

}  // namespace zub
