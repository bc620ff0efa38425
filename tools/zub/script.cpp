// zub script: an install script (or an answers file) as the setup program
// reads it, and every place where it reads it differently from what it says.
#include <cstdio>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/install_rules.h"
#include "script/install_settings.h"
#include "script/profile_reader.h"
#include "script/script_items.h"
#include "script/script_lint.h"
#include "tools/zub/cli_common.h"
#include "tools/zub/dist_reader.h"

namespace zub {

// Documentation path for install scripts; kScriptHelp names the same file in its text.
const char* const kScriptReference = "docs/install-script.md";

namespace {

const char* const kScriptHelp =
    "usage: zub script FILE [--destination DIR] [--strict]\n"
    "       zub script --answers FILE [--strict]\n"
    "\n"
    "Prints an install script as the setup program reads it: the settings, the\n"
    "lists, the destination the wizard proposes and the directories resolved\n"
    "for it (on C:\\ with Windows in C:\\WINDOWS), the program started at the\n"
    "end and where every INI and registry entry goes. Then every place where\n"
    "the setup program reads the script differently from what it seems to say,\n"
    "as FILE:LINE: LEVEL: what it does instead:\n"
    "\n"
    "  error     the installation cannot do it (a macro that names no\n"
    "            directory, no <INSTALLDIR> directory)\n"
    "  warning   the setup program does something other than the text says\n"
    "            (a misspelled section or key, yes for 1, a registry root in\n"
    "            front of a key, a doubled backslash, ...)\n"
    "  note      read as meant, but worth knowing\n"
    "\n"
    "  --destination DIR  resolve the directories for DIR\n"
    "  --answers          FILE is an answers file for install.exe /SILENT\n"
    "  --strict           warnings count as failures too\n"
    "\n"
    "Exit status 1 when there are errors, or with --strict warnings; 0\n"
    "otherwise. 'zub pack' refuses a script with errors, and one with warnings\n"
    "unless --force. Sections, keys, items and macros are described in\n"
    "docs/install-script.md.\n";

// Prints a section header with its item count, using "item" for exactly one, then each item
// numbered from 1.
void PrintList(const char* section, const std::vector<std::string>& items) {
  std::printf("\n[%s] %zu item%s\n", section, items.size(), items.size() == 1 ? "" : "s");
  for (size_t i = 0; i < items.size(); ++i) std::printf("  %2zu  %s\n", i + 1, Printable(items[i]).c_str());
}

// Prints the parsed settings, then the lists, then the directory table resolved for destination.
// The launch program and each INI or registry item are resolved through that table.
void PrintScript(const InstallScript& script, const std::string& destination, const InstallPlaces& places) {
  const InstallSettings& s = script.Settings;
  auto yn = [](bool b) { return b ? "yes" : "no"; };
  std::printf("[Setup - Main]\n");
  std::printf("  Install Disks         %d\n", s.InstallDisks);
  std::printf("  Install Dir           %s\n", Printable(s.InstallDir).c_str());
  std::printf("  Launch                %s\n", Printable(s.LaunchProgram).c_str());
  std::printf("  Folder                %s\n", Printable(s.ProgramFolder).c_str());
  std::printf("  Add to Program Files  %s\n", yn(s.AddToProgramFiles));
  std::printf("  Show Warning Screen   %s\n", yn(s.ShowWarningScreen));
  std::printf("  Show Re-Boot          %s\n", yn(s.ShowReBoot));
  std::printf("  Work Station Prompt   %s\n", yn(s.WorkStationPrompt));
  std::printf("  Bitmap File           %s\n", Printable(s.BitmapFile).c_str());
  // AlignCenter takes precedence over AlignLeft; when neither is set, the alignment is shown as
  // right.
  std::printf("  Align                 %s\n", s.AlignCenter ? "center" : s.AlignLeft ? "left" : "right");
  std::printf("  Version               %s\n", Printable(s.Version).c_str());
  std::printf("  Publisher             %s\n", Printable(s.Publisher).c_str());
  std::printf("  Header                %s (%s %d)\n", Printable(script.Screen.Header.Caption).c_str(),
              Printable(script.Screen.Header.FontName).c_str(), script.Screen.Header.FontSize);
  std::printf("  Header2               %s (%s %d)\n", Printable(script.Screen.Header2.Caption).c_str(),
              Printable(script.Screen.Header2.FontName).c_str(), script.Screen.Header2.FontSize);
  // Each dither colour is printed as six hex digits after '$'; for example 255 prints as $0000FF.
  std::printf("  Dither                $%06X to $%06X\n", script.Screen.DitherFrom, script.Screen.DitherTo);
  const FinishingChoice& f = script.Finish;
  // Launch wins over restart; when neither is selected the choice shown is return, and a disabled
  // launch is flagged after it.
  std::printf("  finishing choice      %s%s\n", f.LaunchSelected ? "launch" : f.RebootSelected ? "restart" : "return",
              f.LaunchEnabled ? "" : " (launch disabled)");
  PrintList(kDirectoriesSection, s.DirectoryList);
  PrintList(kFilesSection, s.FileList);
  PrintList(kDesktopSection, s.ShortcutList);
  PrintList(kIniSetupSection, s.RegIniList);
  PrintList(kWorkStationSection, s.WorkStationList);
  PrintList(kAutoexecSection, s.AutoexecList);

  // The same table feeds the launch program and every INI and registry entry below, so all of them
  // are shown for the chosen destination.
  const std::vector<ResolvedDirectory> table = ResolveDirectories(s.DirectoryList, places, destination);
  std::printf("\ndirectory table for %s (Windows in %s)\n", Printable(destination).c_str(),
              Printable(places.WindowsDir).c_str());
  for (const ResolvedDirectory& d : table)
    std::printf("  %-24s %s\n", Printable(d.Macro).c_str(), Printable(d.Path).c_str());
  if (!s.LaunchProgram.empty())
    std::printf("\nlaunch program           %s\n", Printable(ResolveLaunchProgram(s.LaunchProgram, table)).c_str());
  if (!s.RegIniList.empty()) std::printf("\nINI and registry entries\n");
  for (const std::string& item : s.RegIniList) {
    const RegIniItem r = ResolveRegIniItem(ParseRegIniItem(item), table);
    // The target decides the kind of entry: INI targets are resolved to a file against the Windows
    // directory, and all other targets are shown as keys under HKEY_CURRENT_USER.
    if (IsIniTarget(r.Target))
      std::printf("  INI       %s [%s] %s=%s\n", Printable(IniFileOfTarget(r.Target, places.WindowsDir)).c_str(),
                  Printable(r.Section).c_str(), Printable(r.Key).c_str(), Printable(r.Value).c_str());
    else
      std::printf("  registry  HKEY_CURRENT_USER\\%s\\%s: %s=%s\n", Printable(RegistryKeyOfTarget(r.Target)).c_str(),
                  Printable(r.Section).c_str(), Printable(r.Key).c_str(), Printable(r.Value).c_str());
  }
}

// A command-line text (UTF-8) in the setup program's code page.
std::string AnsiArgument(const std::string& utf8, const std::string& what) {
  std::string ansi;
  // Any character missing from Windows-1252 makes the conversion fail, and the argument is then
  // rejected rather than passed on with a substitute.
  if (!Utf8ToCp1252(utf8, ansi, '?'))
    throw EUsage(what + " " + PrintableHost(utf8) + ": a character the setup program's code page (Windows-1252) lacks");
  return ansi;
}

}  // namespace

// Writes each listed finding as FILE:LINE: LEVEL: text, or without the line when it is not
// positive. When more findings were counted than listed, one closing line gives how many were left
// out.
void PrintFindings(std::FILE* out, const std::string& file, const ScriptFindings& findings) {
  const std::string shownFile = PrintableHost(file);
  for (const ScriptFinding& f : findings.Listed) {
    if (f.Line > 0)
      std::fprintf(out, "%s:%d: %s: %s\n", shownFile.c_str(), f.Line, FindingLevelName(f.Level),
                   Printable(f.Text).c_str());
    else
      std::fprintf(out, "%s: %s: %s\n", shownFile.c_str(), FindingLevelName(f.Level), Printable(f.Text).c_str());
  }
  if (findings.Count() > findings.Listed.size())
    std::fprintf(out, "%s: %zu more findings, after line %d, are not listed\n", shownFile.c_str(),
                 findings.Count() - findings.Listed.size(), findings.Listed.back().Line);
}

std::string ReadScriptText(const std::string& core, const std::string& shownName) {
  // The kind is checked before reading so that a missing path or a directory gets its own message
  // instead of a read failure.
  const FileKind kind = FileSys().KindOf(core);
  if (kind == FileKind::None) throw EDistError(shownName + ": no such file");
  if (kind != FileKind::Regular) throw EDistError(shownName + " is " + FileKindText(kind) + ", not a file");
  try {
    return ReadWholeFile(core);
  } catch (const EFileTooLarge& e) {
    throw EDistError(shownName + ": " + e.Message());
  }
}

namespace {

int Report(const std::string& file, const ScriptFindings& findings, bool strict) {
  PrintFindings(stdout, file, findings);
  std::printf("%s\n", findings.Summary().c_str());
  // The && binds tighter than ||, so errors always fail, and warnings fail only under --strict;
  // for example 0 errors and 2 warnings give kExitOk without --strict and kExitBadData with it.
  return findings.Errors || (strict && findings.Warnings) ? kExitBadData : kExitOk;
}

}  // namespace

int RunScript(const std::vector<std::string>& argv) {
  // --destination takes a value, while the other options are plain flags.
  Args a = ParseArgs(argv, {"--destination"}, {"--answers", "--strict", "--help", "-h"});
  if (a.Has("--help") || a.Has("-h")) {
    std::fputs(kScriptHelp, stdout);
    return kExitOk;
  }
  if (a.Positional.size() != 1) throw EUsage("script takes one install script");
  if (a.Has("--answers") && a.Has("--destination")) throw EUsage("--answers and --destination exclude each other");
  const std::string& name = a.Positional[0];
  // The expanded core path is used for reading, while messages use the printable form of the name
  // as typed.
  const std::string core = FileSys().ExpandFileName(CorePath(name));
  const std::string content = ReadScriptText(core, PrintableHost(name));
  const bool strict = a.Has("--strict");
  // An answers file is only linted: nothing is parsed or printed before its findings.
  if (a.Has("--answers")) return Report(name, LintAnswersFile(content), strict);

  ProfileReader reader(content);
  const InstallScript script = ReadInstallScript(reader);
  const InstallPlaces places = TypicalPlaces();
  // A given destination is converted to the setup program's code page; without one, the
  // destination the wizard would propose on the typical places is used.
  const std::string destination =
      a.Has("--destination") ? AnsiArgument(a.Value("--destination"), "--destination")
                             : ProposedDestination(script.Settings, places);
  PrintScript(script, destination, places);
  std::printf("\n");
  // The lint runs on the raw text rather than on the parsed script, so it can report what parsing
  // silently changed.
  return Report(name, LintInstallScript(content), strict);
}

}  // namespace zub
