// zub script: an install script as the setup program reads it.
#include <cstdio>

#include "base/file_system.h"
#include "base/path.h"
#include "script/install_settings.h"
#include "script/profile_reader.h"
#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"
#include "tools/zub/script_check.h"

namespace zub {

namespace {

const char* const kScriptHelp =
    "usage: zub script FILE [--destination DIR]\n"
    "\n"
    "Prints the settings and lists of an install script as the setup program\n"
    "reads them, the directory table resolved for the destination (default: the\n"
    "one the wizard proposes, on C:\\ with Windows in C:\\WINDOWS), and warnings:\n"
    "file items whose macro matches no directory, shortcut or entry macros cut\n"
    "from compound directory macros, items with missing fields.\n";

void PrintList(const char* section, const std::vector<std::string>& items) {
  std::printf("\n[%s] %zu item%s\n", section, items.size(), items.size() == 1 ? "" : "s");
  for (size_t i = 0; i < items.size(); ++i) std::printf("  %2zu  %s\n", i + 1, items[i].c_str());
}

}  // namespace

int RunScript(const std::vector<std::string>& argv) {
  Args a = ParseArgs(argv, {"--destination"}, {"--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kScriptHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("script takes one install script");
  const std::string core = FileSys().ExpandFileName(CorePath(a.Positional[0]));
  if (!FileSys().FileExists(core)) throw EDistError(a.Positional[0] + ": no such file");
  ProfileReaderSource source;
  InstallScript script = LoadInstallScript(source, core);
  const InstallSettings& s = script.Settings;
  InstallPlaces places;
  places.RootDir = "C:\\";
  places.WindowsDir = "C:\\WINDOWS";
  places.ProgramFilesDir = "C:\\Program Files";
  std::string destination = a.Has("--destination") ? a.Value("--destination") : ProposedDestination(s, places);

  auto yn = [](bool b) { return b ? "yes" : "no"; };
  std::printf("[Setup - Main]\n");
  std::printf("  Install Disks         %d\n", s.InstallDisks);
  std::printf("  Install Dir           %s\n", s.InstallDir.c_str());
  std::printf("  Launch                %s\n", s.LaunchProgram.c_str());
  std::printf("  Folder                %s\n", s.ProgramFolder.c_str());
  std::printf("  Add to Program Files  %s\n", yn(s.AddToProgramFiles));
  std::printf("  Show Warning Screen   %s\n", yn(s.ShowWarningScreen));
  std::printf("  Show Re-Boot          %s\n", yn(s.ShowReBoot));
  std::printf("  Work Station Prompt   %s\n", yn(s.WorkStationPrompt));
  std::printf("  Bitmap File           %s\n", s.BitmapFile.c_str());
  std::printf("  Align                 %s\n", s.AlignCenter ? "center" : s.AlignLeft ? "left" : "right");
  std::printf("  Header                %s (%s %d)\n", script.Screen.Header.Caption.c_str(),
              script.Screen.Header.FontName.c_str(), script.Screen.Header.FontSize);
  std::printf("  Header2               %s (%s %d)\n", script.Screen.Header2.Caption.c_str(),
              script.Screen.Header2.FontName.c_str(), script.Screen.Header2.FontSize);
  std::printf("  Dither                $%06X to $%06X\n", script.Screen.DitherFrom, script.Screen.DitherTo);
  const FinishingChoice& f = script.Finish;
  std::printf("  finishing choice      %s%s\n",
              f.LaunchSelected ? "launch" : f.RebootSelected ? "restart" : "return",
              f.LaunchEnabled ? "" : " (launch disabled)");
  PrintList("Directories", s.DirectoryList);
  PrintList("Files", s.FileList);
  PrintList("Desktop", s.ShortcutList);
  PrintList("INI - Setup", s.RegIniList);
  PrintList("WorkStation", s.WorkStationList);
  PrintList("AUTOEXEC.BAT", s.AutoexecList);

  std::printf("\ndirectory table for %s (Windows in %s)\n", destination.c_str(), places.WindowsDir.c_str());
  for (const ResolvedDirectory& d : ResolveDirectories(s.DirectoryList, places, destination))
    std::printf("  %-24s %s\n", d.Macro.c_str(), d.Path.c_str());

  ScriptFindings found = CheckScript(s, nullptr);
  size_t n = found.Problems.size() + found.Warnings.size();
  std::printf("\n%zu warning%s\n", n, n == 1 ? "" : "s");
  for (const std::string& p : found.Problems) std::printf("  %s\n", p.c_str());
  for (const std::string& w : found.Warnings) std::printf("  %s\n", w.c_str());
  return kExitOk;
}

}  // namespace zub
