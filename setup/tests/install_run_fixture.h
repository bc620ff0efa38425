// A small PC for the install run: a root directory standing for the Windows
// drive, a Windows directory with its shell folders, a work folder holding the
// expanded payload, and recorders for what the run shows and asks.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "setup/install_run.h"
#include "testing/temp_dir.h"
#include "win/autoexec.h"
#include "win/routines.h"

namespace zub::testing {

// Confirm takes replies from the Answers queue and says Yes once the queue is empty. The other
// boxes always return fixed replies: ErrorOkCancel true, WarningNoAbort false and InputBox false.
class RecordingDialogs : public Dialogs {
 public:
  std::vector<std::string> Messages;
  std::vector<std::string> Questions;
  std::deque<bool> Answers;  // for Confirm; Yes when empty

  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string& text) override {
    Questions.push_back(text);
    if (Answers.empty()) return true;
    bool a = Answers.front();
    Answers.pop_front();
    return a;
  }
  bool ErrorOkCancel(const std::string&) override { return true; }
  bool WarningNoAbort(const std::string&) override { return false; }
  bool InputBox(const std::string&, const std::string&, std::string&) override { return false; }
};

// Counts calls to ProcessMessages without dispatching anything, so tests can check how often the
// run yields.
class CountingApp : public Application {
 public:
  int Pumps = 0;
  void ProcessMessages() override { ++Pumps; }
};

// The sections of an INI file in file order, each with its lines (blank lines dropped).
using IniSections = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A line wrapped in brackets opens a new section. Any other line joins the latest section. A line
// before the first section fails the test and is dropped.
inline IniSections ReadSections(const std::string& path) {
  IniSections sections;
  for (const std::string& line : SplitTextLines(ReadFile(path))) {
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({line.substr(1, line.size() - 2), {}});
    } else if (!sections.empty()) {
      sections.back().second.push_back(line);
    } else {
      ADD_FAILURE() << "line outside a section: " << line;
    }
  }
  return sections;
}

// Returns the lines of the first section with exactly this name, or an empty list. An absent
// section and an empty one therefore look the same.
inline std::vector<std::string> SectionLines(const IniSections& sections, const std::string& name) {
  for (const auto& s : sections)
    if (s.first == name) return s.second;
  return {};
}

// Returns "<missing>" when the value is absent, and values are cut at 1023 characters.
// GetPrivateProfileString looks up a file given without a path in the Windows directory.
inline std::string ReadIniValue(const std::string& file, const std::string& section, const std::string& key) {
  char buffer[1024] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "<missing>", buffer, sizeof buffer, file.c_str());
  return buffer;
}

// The string value name in HKEY root\key, or "<missing>".
inline std::string ReadRegString(HKEY root, const std::string& key, const std::string& name) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
  char buffer[1024] = {};
  DWORD size = sizeof buffer, type = 0;
  LONG r = RegQueryValueExA(h, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  // Values of any type other than REG_SZ read as "<missing>".
  if (r != ERROR_SUCCESS || type != REG_SZ) return "<missing>";
  return buffer;
}

// Shell folders as the oldest systems keep them, below the Windows directory;
// made on disk.
inline ShellFolders ShellFoldersBelow(const std::string& windowsDir) {
  // Creating Programs also creates its parent Start Menu, so all three folders exist.
  ShellFolders shell{windowsDir + "\\Desktop", windowsDir + "\\Start Menu", windowsDir + "\\Start Menu\\Programs"};
  CreatePath(shell.Desktop);
  CreatePath(shell.Programs);
  return shell;
}

class InstallRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run and ReadLink create shell-link COM objects on this thread.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // RootDir ends in a backslash, so tests append file names such as "autoexec.bat" directly.
    paths.RootDir = root.Path() + "\\";
    paths.WindowsDir = root / "Windows";
    paths.WorkDir = paths.WindowsDir + "\\Temp\\z";
    paths.SourceDir = root.Path() + "\\Disk\\";
    paths.Shell = ShellFoldersBelow(paths.WindowsDir);
    CreatePath(paths.WorkDir);
    // These two setup files are copied into every install. Their 8 and 16 bytes also count toward
    // EstimatedSize.
    Payload("install.exe", "MZ setup");
    Payload("install.cfg", "[Setup - Main]\r\n");
    choices.Destination = root / "Apps\\Demo Tool";
    // Without an <INSTALLDIR> item the run is cancelled, so every test starts with one.
    settings.DirectoryList = {"<INSTALLDIR>~"};

    // Each view hook only records what it is given. Launch stores "dir|file" for the launch tests.
    view.ShowStrip = [this] { Shown.push_back("strip"); };
    view.SetStatus = [this](const std::string& t) { Statuses.push_back(t); };
    view.SetDest = [this](const std::string& t) { Dests.push_back(t); };
    view.SetProgressMax = [this](int m) { ProgressMax = m; };
    view.SetProgressPosition = [this](int p) { Positions.push_back(p); };
    view.Close = [this] { ++Closed; };
    view.Launch = [this](const std::string& file, const std::string& dir) { Launched.push_back(dir + "|" + file); };
  }
  void TearDown() override { CoUninitialize(); }

  void Payload(const std::string& name, const std::string& content) { WriteFile(paths.WorkDir + "\\" + name, content); }
  bool InWork(const std::string& name) { return NativeFileSys().FileExists(paths.WorkDir + "\\" + name); }
  std::string Install() const { return choices.Destination; }
  std::string UninstallCfg() const { return choices.Destination + "\\uninstall.cfg"; }

  // Fixture members persist between Run calls in one test, so looping tests reset what they check
  // before each call.
  InstallOutcome Run() {
    return RunInstall(settings, choices, paths, title, view, dialogs, app);
  }

  TempDir root;
  InstallSettings settings;
  WizardChoices choices;
  InstallPaths paths;
  std::string title = "Demo Tool 1.0";
  InstallView view;
  RecordingDialogs dialogs;
  CountingApp app;

  std::vector<std::string> Shown, Statuses, Dests, Launched;
  std::vector<int> Positions;
  // -1 shows that SetProgressMax was never called.
  int ProgressMax = -1;
  int Closed = 0;
};

}  // namespace zub::testing
