// A distribution made at test time (install.exe stand-in, install.cfg and a
// segment set of coded archives) and a run of the whole program on the
// headless backend.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "archive/arc_writer.h"
#include "base/ansi_string.h"
#include "base/path.h"
#include "base/file_system.h"
#include "base/stream.h"
#include "segment/seg_records.h"
#include "segment/seg_writer.h"
#include "setup/main_screen.h"
#include "setup/program.h"
#include "setup/preparing_window.h"
#include "setup/wizard_hook.h"
#include "testing/temp_dir.h"
#include "ui/application.h"
#include "ui/headless_backend.h"
#include "ui/tests/picture_files.h"

namespace zub::testing {

struct PayloadFile {
  std::string Name;  // stored name, may hold directories
  std::string Content;
};

struct PayloadArchive {
  std::string TemplateDir;  // e.g. "c:\app\data"
  std::vector<PayloadFile> Files;
};

inline std::vector<uint8_t> CodedArchive(const std::vector<PayloadFile>& files) {
  MemoryStream out;
  TArcWriter writer(out, "LH5");
  for (const PayloadFile& f : files) {
    TArcMemberDef def;
    def.Name = f.Name;
    def.Method = coLZH5;
    def.FileDate = 0x5A210000;
    writer.AddBytes(def, f.Content);
  }
  writer.Finish();
  return out.Data();
}

inline std::string Filler(size_t size, int seed) {
  std::string s(size, '\0');
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Text-like, so it codes to something smaller but not trivially small.
    s[i] = static_cast<char>('a' + (x % 19));
  }
  return s;
}

// The wizard's part for the tests: records that it was shown and what the
// work folder held then.
class FakeWizard : public WizardHook {
 public:
  explicit FakeWizard(MainScreen*& main) : main_(main) {}
  void ApplyScript(const InstallScript& script) override {
    reboot = script.Finish.RebootSelected;
    applied = true;
  }
  void ShowWizard() override {
    ++shown;
    for (const FindEntry& e : FileSys().Enumerate(main_->WorkDir + "\\*.*")) workFolder[LowerCase(e.Name)] = e.Attributes & faDirectory ? "<dir>" : testing::ReadFile(main_->WorkDir + "\\" + e.Name);
    if (selectReboot) reboot = true;
    if (cancel)
      main_->Cancel();
    else
      main_->Installed();
  }
  bool RebootSelected() const override { return reboot; }
  void ClearReboot() override { reboot = false; }

  bool applied = false;
  bool reboot = false;
  bool cancel = false;
  bool selectReboot = false;
  int shown = 0;
  std::map<std::string, std::string> workFolder;

 private:
  MainScreen*& main_;
};

class SetupRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDir_ = FileSys().CurrentDirectory();
    NewBackend();
    windowsDir = root / "win";
    sourceDir = root / "src";
    NativeFileSys().MakeDirectory(windowsDir);
    NativeFileSys().MakeDirectory(sourceDir);
  }
  void TearDown() override {
    ui::App().DestroyForms();
    FileSys().ChangeDirectory(savedDir_);
  }

  // A backend of its own for each run of a test: a run ends its loop for good.
  void NewBackend() {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    backend_ = backend.get();
    ui::App().SetBackend(std::move(backend));
    backend_->Boxes().SetAnswerSource(&answers);
  }

  std::string WorkDir() const { return windowsDir + "\\Temp\\z"; }

  // Writes install.exe, install.cfg and the segment set into sourceDir (a run
  // with it as argument removed it).
  std::vector<std::string> WriteDistribution(const std::string& script, const std::vector<PayloadArchive>& archives,
                                             const TSegLayout& layout = {}) {
    if (!NativeFileSys().DirectoryExists(sourceDir)) NativeFileSys().MakeDirectory(sourceDir);
    WriteFile(sourceDir + "\\install.exe", "MZ setup program stand-in");
    WriteFile(sourceDir + "\\install.cfg", script);
    std::vector<TSegSetArchive> set;
    for (const PayloadArchive& a : archives) {
      TSegSetArchive s;
      s.Template = a.TemplateDir + "\\*.*";
      for (const PayloadFile& f : a.Files) s.ScanNames.push_back(f.Name);
      s.ArchiveData = CodedArchive(a.Files);
      set.push_back(std::move(s));
    }
    return WriteSegmentSet(sourceDir, "disk", set, layout);
  }

  // Runs the program with sourceDir as its argument (or args when given).
  SetupOutcome Run(std::vector<std::string> args = {"<source>"}) {
    for (std::string& a : args)
      if (a == "<source>") a = sourceDir;
    SetupOutcome outcome = RunSetupProgram(args, [&](MainScreen& m) {
      main = &m;
      preparing = m.Preparing;
      m.Wizard = &wizard;
      m.WindowsDir = [this] { return windowsDir; };
      m.RequestRestart = [this] { ++restarts; };
      if (configure) configure(m);
    });
    main = nullptr;
    preparing = nullptr;
    return outcome;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ui::BoxRecord& b : backend_->Boxes().Record()) texts.push_back(b.Text);
    return texts;
  }
  const std::vector<ui::BoxRecord>& Boxes() const { return backend_->Boxes().Record(); }

  TempDir root;
  std::string windowsDir, sourceDir;
  ui::HeadlessBackend* backend_ = nullptr;
  ui::ScriptedAnswers answers;
  MainScreen* main = nullptr;
  PreparingWindow* preparing = nullptr;
  FakeWizard wizard{main};
  int restarts = 0;
  std::function<void(MainScreen&)> configure;

 private:
  std::string savedDir_;
};

// A script for the distribution of ThreeFiles: three files in two archives
// and a program to launch (so that no restart is preselected).
inline const char kScript[] =
    "[Setup - Main]\r\n"
    "Header=My Product\r\n"
    "Install Dir=MyApp\r\n"
    "Launch=<INSTALLDIR>app.exe\r\n"
    "[Files]\r\n"
    "1=readme.txt~<INSTALLDIR>\r\n"
    "2=app.exe~<INSTALLDIR>\r\n"
    "3=data.bin~<INSTALLDIR>\r\n";

inline std::vector<PayloadArchive> ThreeFiles() {
  return {{"c:\\app", {{"readme.txt", "read me"}, {"app.exe", Filler(30000, 1)}}},
          {"c:\\app\\data", {{"data.bin", Filler(5000, 2)}}}};
}

inline const char kCompleted[] =
    "Your installation of \rMy Product\rhas be completed.\r\rPlease Remove any floppies from drive.";
inline const char kCanceled[] = "Your installation was canceled!";

}  // namespace zub::testing
