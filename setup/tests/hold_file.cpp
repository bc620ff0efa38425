// Holds a file open the way a running program holds its data: read access,
// no sharing, so that nobody can delete or change it. Creates the ready file
// once it holds it; ends when the release file appears (or after a minute).
//
//   hold_file.exe FILE READY_FILE RELEASE_FILE
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: hold_file FILE READY_FILE RELEASE_FILE\n");
    return 2;
  }
  HANDLE f = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_file: cannot open %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  CloseHandle(CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  for (int i = 0; i < 600 && GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  CloseHandle(f);
  return 0;
}
