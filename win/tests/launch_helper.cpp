// Writes the directory it was started in into the file named by its first
// argument. The file appears whole (written aside, then renamed), so a test
// that polls for it never reads half of it.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  char dir[MAX_PATH * 2];
  DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
  std::string target = argv[1];
  std::string temp = target + ".part";
  HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(h, dir, n, &written, nullptr);
  CloseHandle(h);
  return MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
