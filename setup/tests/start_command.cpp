// Starts a command line the way the Windows list of installed software starts
// an UninstallString: CreateProcess with no program name, so that Windows
// finds the program in the line itself (a path with blanks, quoted or not).
// Waits for it and exits with its exit code.
//
//   start_command.exe COMMAND_LINE_FILE    the command line, as the file's bytes
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: start_command COMMAND_LINE_FILE\n");
    return 125;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::fprintf(stderr, "start_command: cannot read %s\n", argv[1]);
    return 125;
  }
  std::string line;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) line.append(buffer, n);
  std::fclose(f);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "start_command: cannot start [%s] (error %lu)\n", line.c_str(), GetLastError());
    return 125;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 125;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
