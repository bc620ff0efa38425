// Prints what the shell of this system answers, for the end-to-end tests to
// compare an installation with (never our own choice of folders):
//
//   shell_folder_paths.exe   one line NAME=VALUE each: the user's and the
//                            all-users desktop, Start Menu and Programs folder
//                            (empty where the shell has none), Program Files,
//                            Administrator (1 or 0) and this process's PATH
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

namespace {

void PrintFolder(const char* name, int folder) {
  char path[MAX_PATH + 1] = {};
  if (SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) path[0] = 0;
  std::printf("%s=%s\n", name, path);
}

}  // namespace

int main() {
  PrintFolder("Desktop", CSIDL_DESKTOPDIRECTORY);
  PrintFolder("StartMenu", CSIDL_STARTMENU);
  PrintFolder("Programs", CSIDL_PROGRAMS);
  PrintFolder("CommonDesktop", CSIDL_COMMON_DESKTOPDIRECTORY);
  PrintFolder("CommonStartMenu", CSIDL_COMMON_STARTMENU);
  PrintFolder("CommonPrograms", CSIDL_COMMON_PROGRAMS);
  PrintFolder("ProgramFiles", CSIDL_PROGRAM_FILES);
  std::printf("Administrator=%d\n", IsUserAnAdmin() ? 1 : 0);
  const char* path = std::getenv("PATH");
  std::printf("PATH=%s\n", path ? path : "");
  return 0;
}
