// Functions of Windows that not every version has, looked up when first
// needed instead of being linked: a program linked against a missing function
// does not start at all. Every such lookup lives here.
//
// The pointer types are declared WINAPI: the system's functions clean their
// own arguments off the stack, and a pointer of the wrong convention leaves
// the 32-bit program's stack out of step after each call, which the 64-bit
// build (one convention only) can never show.
#pragma once

#include <windows.h>

#include <vector>

namespace zub {

// SHGetFolderPathA: shell32 from Windows 2000 on; shfolder.dll before.
using SHGetFolderPathAFunction = HRESULT(WINAPI*)(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
// SHGetSpecialFolderPathA: shell32 of Internet Explorer 4 and later.
using SHGetSpecialFolderPathAFunction = BOOL(WINAPI*)(HWND owner, LPSTR path, int folder, BOOL create);
// CheckTokenMembership: advapi32 from Windows 2000 on.
using CheckTokenMembershipFunction = BOOL(WINAPI*)(HANDLE token, PSID sid, PBOOL isMember);

// The looked-up functions; a member is null where the system lacks it.
struct SystemFunctions {
  SHGetFolderPathAFunction SHGetFolderPathA = nullptr;
  SHGetSpecialFolderPathAFunction SHGetSpecialFolderPathA = nullptr;
  CheckTokenMembershipFunction CheckTokenMembership = nullptr;
};

// Looked up once per process.
const SystemFunctions& Functions();

// One row per lookup: where it is looked for and whether it was found (for
// the test that each one resolves on today's systems).
struct SystemFunctionLookup {
  const char* Name;
  const char* Modules;  // the libraries tried, in order, separated by ";"
  bool Found;
};
std::vector<SystemFunctionLookup> FunctionLookups();

// True when the process runs with administrator rights: its token holds the
// Administrators group, enabled (on Windows with user account control only
// once the program was started elevated). False where the system cannot tell.
bool RunningAsAdministrator();

}  // namespace zub
