// The silent mode: the command line, the answers file, the rule by which
// boxes are answered, and whole silent runs whose exit code is their outcome.
#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <memory>

#include "archive/arc_writer.h"
#include "base/file_system.h"
#include "segment/seg_writer.h"
#include "setup/main_screen.h"
#include "setup/silent_mode.h"
#include "setup/tests/setup_fixture.h"
#include "setup/wizard.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"
#include "ui/application.h"
#include "win/autoexec.h"

namespace zub::testing {
namespace {

// Tests the silent mode of setup. ParseSetupCommandLine splits options from program arguments.
// SilentAnswerSource answers each box by a fixed rule, and LoggedDialogs writes each box with its
// answer to the RunLog. SilentRunTest builds a small distribution in a temporary folder for each
// run and drives RunSilentSetup through it. It then checks the exit code, the log's last line and
// the installed files for every way a run can end.
TEST(SilentCommandLine, SplitsOptionsFromTheSourceDirectory) {
  // Option names match in any case, an option's value keeps its blanks, and options may come after
  // the source directory; every argument that is not an option stays in ProgramArgs, in order.
  SetupCommandLine c = ParseSetupCommandLine({"/silent", "/ANSWERS=C:\\a b\\answers.ini", "D:\\dist", "/Log=x.log", "extra"});
  EXPECT_TRUE(c.Silent);
  EXPECT_TRUE(c.HasAnswers);
  EXPECT_EQ(c.AnswersFile, "C:\\a b\\answers.ini");
  EXPECT_TRUE(c.HasLog);
  EXPECT_EQ(c.LogFile, "x.log");
  EXPECT_EQ(c.ProgramArgs, (std::vector<std::string>{"D:\\dist", "extra"}));

  SetupCommandLine none = ParseSetupCommandLine({});
  EXPECT_FALSE(none.Silent);
  EXPECT_TRUE(none.ProgramArgs.empty());
}

TEST(SilentCommandLine, RefusesAnUnknownOptionByName) {
  // Each of these comes close to a known option without being one: /ANSWERS lacks its "=",
  // /LOGFILE=x is not /LOG=, and a bare "/" has no name.
  for (const char* bad : {"/QUIET", "/SILENTLY", "/ANSWERS", "/LOGFILE=x", "/"}) {
    try {
      ParseSetupCommandLine({"/SILENT", bad, "C:\\dist"});
      ADD_FAILURE() << bad << " was accepted";
    } catch (const EUnknownOption& e) {
      // The message names the option and follows it with a blank, so "/ANSWERS" cannot pass by
      // matching the start of "/ANSWERS=...".
      EXPECT_NE(std::string(e.what()).find(std::string("Unknown option ") + bad + " "), std::string::npos) << e.what();
    }
  }
}

// A request for the usage is never a source folder, and an unknown option
// beside it does not hide the usage.
TEST(SilentCommandLine, AHelpRequestWinsOverEverythingElse) {
  // Each case gives the arguments and whether /SILENT should still be seen; the last shows that
  // the unknown /QUIET neither throws nor counts as silent once a help request is present.
  const struct {
    std::vector<std::string> args;
    bool silent;
  } cases[] = {
      {{"/?"}, false},
      {{"/help"}, false},
      {{"--help"}, false},
      {{"C:\\dist", "/Help"}, false},
      {{"/SILENT", "/?"}, true},
      {{"/QUIET", "--HELP"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    SetupCommandLine line = ParseSetupCommandLine(c.args);
    EXPECT_TRUE(line.Help);
    EXPECT_EQ(line.Silent, c.silent);
    EXPECT_TRUE(line.ProgramArgs.empty());
  }
  // A source path that merely contains the word help is not a help request.
  EXPECT_FALSE(ParseSetupCommandLine({"C:\\help"}).Help);
  EXPECT_NE(SetupUsage().find("[/SILENT] [/ANSWERS=file] [/LOG=file] [SourceDir]"), std::string::npos);
}

struct BoxCase {
  ui::BoxKind Kind;
  std::string Text;
  bool OverwriteQuestion;  // the install run said the box asks whether a file is replaced
  bool Overwrite;          // Overwrite= of the answers file
  ui::BoxAnswer Expected;
};

// An overwrite question takes its answer from Overwrite=; every other confirm gets Yes, a message
// or exception gets OK, and errors, input boxes and the abort warning take the choice that does
// not go on.
TEST(SilentBoxes, AnswersEveryBoxByTheRule) {
  const BoxCase cases[] = {
      {ui::BoxKind::Confirm, "File Already Exists (a.txt). Overwrite?", true, true, ui::BoxAnswer::Yes},
      {ui::BoxKind::Confirm, "File Already Exists (a.txt). Overwrite?", true, false, ui::BoxAnswer::No},
      // The question is known by what asks it, not by its words.
      {ui::BoxKind::Confirm, "Replace a.txt?", true, false, ui::BoxAnswer::No},
      {ui::BoxKind::Confirm, "File Already Exists (a.txt). Overwrite?", false, false, ui::BoxAnswer::Yes},
      {ui::BoxKind::Confirm, "Create New Directory for Installation [C:\\x] ?", false, false, ui::BoxAnswer::Yes},
      {ui::BoxKind::Message, "Please Insert Disk #2 into Floppy Drive.", false, true, ui::BoxAnswer::Ok},
      {ui::BoxKind::ErrorOkCancel, "Unable to locate \"disk.002\" on this segment!", false, true,
       ui::BoxAnswer::Cancel},
      {ui::BoxKind::InputBox, "Directory Path:", false, true, ui::BoxAnswer::Cancel},
      {ui::BoxKind::WarningNoAbort, "Abort Setup Process ?", false, true, ui::BoxAnswer::No},
      {ui::BoxKind::Exception, "Input/output error", false, true, ui::BoxAnswer::Ok},
  };
  for (const BoxCase& c : cases) {
    // A fresh source and log for each case, so one case's overwrite expectation cannot carry into
    // the next.
    SilentAnswers answers;
    answers.Overwrite = c.Overwrite;
    RunLog log;
    SilentAnswerSource source(answers, log);
    if (c.OverwriteQuestion) source.ExpectOverwriteQuestion();
    ui::BoxRecord box;
    box.Kind = c.Kind;
    box.Text = c.Text;
    std::string value;
    EXPECT_EQ(source.Answer(box, value), c.Expected) << c.Text;
    // The expectation covers one box only.
    if (c.Kind == ui::BoxKind::Confirm) {
      // The first Answer used up the expectation, so the same confirm now falls under the general
      // rule and gets Yes even when Overwrite is false.
      EXPECT_EQ(source.Answer(box, value), ui::BoxAnswer::Yes) << c.Text;
    }
  }
}

// A run with windows logs each box with the answer the person gave, in the
// words a silent run uses.
TEST(RunLogTest, LoggedDialogsWriteEveryBoxWithItsAnswer) {
  TempDir root;
  const std::string path = root / "run.log";
  // The scripted person answers the boxes in the order they are shown: OK, No, Cancel, Abort, then
  // OK with the value "D:\".
  ui::HeadlessDialogs shown([] { return std::string("Zub - Setup"); });
  ui::ScriptedAnswers person;
  person.Push(ui::BoxAnswer::Ok);
  person.Push(ui::BoxAnswer::No);
  person.Push(ui::BoxAnswer::Cancel);
  person.Push(ui::BoxAnswer::Abort);
  person.PushInput(ui::BoxAnswer::Ok, "D:\\");
  shown.SetAnswerSource(&person);
  {
    RunLog log;
    ASSERT_TRUE(log.Open(path));
    LoggedDialogs boxes(shown, log);
    boxes.ShowMessage("Done.\r\rBye.");
    // Confirm returns true only for Yes, so the scripted No gives false.
    EXPECT_FALSE(boxes.Confirm("File Already Exists (a.txt). Overwrite?"));
    EXPECT_FALSE(boxes.ErrorOkCancel("Unable to locate \"disk.002\" on this segment!"));
    // WarningNoAbort returns true when the answer is Abort.
    EXPECT_TRUE(boxes.WarningNoAbort("Abort Setup Process ?"));
    std::string value = "A:\\";
    EXPECT_TRUE(boxes.InputBox("Zub - Setup", "Directory Path:", value));
    EXPECT_EQ(value, "D:\\");
    // The exception box takes no scripted answer and is still logged as OK.
    boxes.ShowException("Input/output error");
  }
  // The log is read only after the inner scope has closed it. Each carriage return in a box's text
  // is written as " | ", so "Done.\r\rBye." becomes "Done. |  | Bye.".
  EXPECT_EQ(SplitTextLines(ReadFile(path)),
            (std::vector<std::string>{
                "box message \"Done. |  | Bye.\" -> OK",
                "box confirm \"File Already Exists (a.txt). Overwrite?\" -> No",
                "box error \"Unable to locate \"disk.002\" on this segment!\" -> Cancel",
                "box warning \"Abort Setup Process ?\" -> Abort",
                "box input \"Directory Path:\" -> OK (value \"D:\\\")",
                "box exception \"Input/output error\" -> OK",
            }));
  // LoggedDialogs passes every box on to the dialogs it wraps, so all six were shown as well as
  // logged.
  EXPECT_EQ(shown.Record().size(), 6u);
}

// Whole silent runs of small distributions made here.
class SilentRunTest : public ::testing::Test {
 public:  // the endings below play on it
  // Declared first, because the paths below are built from it in declaration order.
  TempDir root;
  std::string windowsDir = root / "win";
  std::string sourceDir = root / "src";
  std::string destination = root / "dest";
  std::string logFile = root / "run.log";
  std::string answersFile = root / "answers.ini";

  void SetUp() override {
    // Every run needs COM on this thread; TearDown balances this call for each test.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    NativeFileSys().MakeDirectory(windowsDir);
  }
  void TearDown() override { CoUninitialize(); }

  // install.exe, install.cfg and the segment set (a run removes them from
  // the directory it was given, so every run writes them again).
  std::vector<std::string> WriteDistribution(const std::string& script, const std::vector<PayloadFile>& files,
                                             const TSegLayout& layout = {}) {
    // The source folder is created only once; later runs just write their files into it again.
    if (!NativeFileSys().DirectoryExists(sourceDir)) NativeFileSys().MakeDirectory(sourceDir);
    WriteFile(sourceDir + "\\install.exe", "MZ setup program stand-in");
    WriteFile(sourceDir + "\\install.cfg", script);
    TSegSetArchive a;
    a.Template = "c:\\app\\*.*";
    for (const PayloadFile& f : files) a.ScanNames.push_back(f.Name);
    a.ArchiveData = CodedArchive(files);
    // Returns the paths of the segment files written, so a test can delete one of them.
    return WriteSegmentSet(sourceDir, "disk", {a}, layout);
  }

  struct Result {
    int Code;
    std::vector<std::string> Log;  // lines, without their ends
  };
  // answers: the [Answers] lines; configure runs before the silent mode's own hooks.
  Result Run(const std::string& answers = "", std::vector<std::string> args = {"<source>"},
             const std::function<void(MainScreen&)>& configure = nullptr) {
    SetupCommandLine c;
    c.Silent = true;
    c.HasLog = true;
    c.LogFile = logFile;
    c.HasAnswers = true;
    c.AnswersFile = answersFile;
    WriteFile(answersFile, "[Answers]\r\n" + answers);
    // "<source>" stands for the distribution folder; any other argument, such as a folder that
    // does not exist, is passed as it is.
    for (std::string& a : args)
      if (a == "<source>") a = sourceDir;
    c.ProgramArgs = args;
    // Deletes the previous run's log, so the lines returned belong to this run alone.
    if (NativeFileSys().FileExists(logFile)) NativeFileSys().Delete(logFile);
    // Saves the current directory, because a run may change it and the next run in the same test
    // must start from the same place.
    std::string saved = FileSys().CurrentDirectory();
    Result r;
    r.Code = RunSilentSetup(c, [&](MainScreen& m) {
      m.WindowsDir = [this] { return windowsDir; };
      // Counts restarts instead of restarting Windows; ExitCodeIsTheOutcomes expects one restart
      // across all its endings.
      m.RequestRestart = [this] { ++restarts; };
      if (configure) configure(m);
    });
    // Destroys the forms this run created, so the next run in the same test starts with new ones.
    ui::App().DestroyForms();
    FileSys().ChangeDirectory(saved);
    r.Log = SplitTextLines(ReadFile(logFile));
    return r;
  }

  // Only the installed_with_restart ending asks for a restart, through Finish=reboot together with
  // the script's Show Re-Boot=1.
  int restarts = 0;
};

// Installs both payload files into the one install directory; big.bin, at 30000 bytes, is what the
// disk-full test cuts short.
const char kScript[] =
    "[Setup - Main]\r\nHeader=Silent Test\r\nInstall Dir=SilentTest\r\nShow Re-Boot=1\r\nFolder=\r\n"
    "[Directories]\r\n1=<INSTALLDIR>~\r\n"
    "[Files]\r\n1=readme.txt~<INSTALLDIR>\r\n2=big.bin~<INSTALLDIR>\r\n";

std::vector<PayloadFile> Payload() { return {{"readme.txt", "read me"}, {"big.bin", Filler(30000, 7)}}; }

// One way a run can end; Start writes the distribution and returns the run.
struct Ending {
  const char* Name;
  SetupResult Result;
  std::function<SilentRunTest::Result(SilentRunTest&, const std::function<void(MainScreen&)>&)> Start;
};

// Each ending writes its own distribution and answers, then passes the caller's configure hook on
// to the run.
std::vector<Ending> Endings() {
  using R = SilentRunTest::Result;
  using Configure = std::function<void(MainScreen&)>;
  return {
      {"installed", SetupResult::Installed,
       [](SilentRunTest& t, const Configure& c) -> R {
         t.WriteDistribution(kScript, Payload());
         return t.Run("Destination=" + t.destination + "\r\n", {"<source>"}, c);
       }},
      {"installed_with_restart", SetupResult::Installed,
       [](SilentRunTest& t, const Configure& c) -> R {
         t.WriteDistribution(kScript, Payload());
         return t.Run("Destination=" + t.destination + "\r\nFinish=reboot\r\n", {"<source>"}, c);
       }},
      {"licence_declined", SetupResult::Cancelled,
       [](SilentRunTest& t, const Configure& c) -> R {
         // With a license.txt in the payload, the silent run declines the licence and the run ends
         // as cancelled.
         std::vector<PayloadFile> files = Payload();
         files.push_back({"license.txt", "Terms\r\nMore terms\r\n"});
         t.WriteDistribution(kScript, files);
         return t.Run("Destination=" + t.destination + "\r\n", {"<source>"}, c);
       }},
      {"no_install_directory", SetupResult::Cancelled,
       [](SilentRunTest& t, const Configure& c) -> R {
         // This script has no Install Dir line.
         t.WriteDistribution("[Setup - Main]\r\nHeader=Silent Test\r\n[Files]\r\n1=readme.txt~<INSTALLDIR>\r\n",
                             Payload());
         return t.Run("Destination=" + t.destination + "\r\n", {"<source>"}, c);
       }},
      {"expansion_failed", SetupResult::Failed,
       [](SilentRunTest& t, const Configure& c) -> R {
         t.WriteDistribution(kScript, Payload());
         // Without install.cfg the expansion fails, so no answers are needed.
         NativeFileSys().Delete(t.sourceDir + "\\install.cfg");
         return t.Run("", {"<source>"}, c);
       }},
      {"disk_missing", SetupResult::Failed,
       [](SilentRunTest& t, const Configure& c) -> R {
         // The source's last segment is deleted, so the run cannot find it.
         std::vector<std::string> segments = t.WriteDistribution(kScript, Payload(), {0, {200}});
         NativeFileSys().Delete(segments.back());
         return t.Run("", {"<source>"}, c);
       }},
      {"install_failed", SetupResult::Failed,
       [](SilentRunTest& t, const Configure& c) -> R {
         t.WriteDistribution(kScript, Payload());
         // Replaces the install step with one that reports an error and fails. The caller's hook
         // runs afterwards, so a change it makes to the texts still applies.
         return t.Run("Destination=" + t.destination + "\r\n", {"<source>"}, [&c](MainScreen& m) {
           CurrentWizardForms()->Wizard->Runner = [](InstallSettings&, const WizardChoices&, const InstallPaths&,
                                                     const std::string&, const InstallView& view, zub::Dialogs&,
                                                     zub::Application&) {
             view.ShowError("Failed to create key \\Software\\Silent Test");
             return InstallOutcome::Failed;
           };
           if (c) c(m);
         });
       }},
      {"start_failed", SetupResult::Failed,
       [](SilentRunTest& t, const Configure& c) -> R {
         t.WriteDistribution(kScript, Payload());
         // The source directory does not exist, so the run fails before any install step.
         return t.Run("", {t.root / "no such directory"}, c);
       }},
  };
}

TEST_F(SilentRunTest, ExitCodeIsTheOutcomes) {
  for (const Ending& e : Endings()) {
    SCOPED_TRACE(e.Name);
    // No configure hook is given here, so each run uses its default texts.
    Result r = e.Start(*this, nullptr);
    EXPECT_EQ(r.Code, ExitCodeOf(e.Result));
    ASSERT_FALSE(r.Log.empty());
    // Every run ends its log with the exit code and the outcome's name.
    EXPECT_EQ(r.Log.back(), "exit " + std::to_string(ExitCodeOf(e.Result)) + " (" + ResultName(e.Result) + ")");
    bool installed = NativeFileSys().FileExists(destination + "\\readme.txt");
    EXPECT_EQ(installed, e.Result == SetupResult::Installed);
    // Deletes readme.txt so that the next ending's check sees only what that run installed.
    if (installed) NativeFileSys().Delete(destination + "\\readme.txt");
  }
  EXPECT_EQ(restarts, 1);
}

// Only Finish=launch starts the program the script names, preselected or not;
// a setup program named there, which would otherwise always run, neither.
TEST_F(SilentRunTest, StartsTheProgramOnlyWithFinishLaunch) {
  const struct {
    const char* launch;
    const char* finish;
    bool started;
  } cases[] = {
      {"<INSTALLDIR>readme.txt", "", false},
      {"<INSTALLDIR>readme.txt", "Finish=return\r\n", false},
      {"<INSTALLDIR>readme.txt", "Finish=launch\r\n", true},
      {"<INSTALLDIR>setup.exe", "", false},
      {"<INSTALLDIR>setup.exe", "Finish=launch\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.launch) + " " + c.finish);
    std::string script = kScript;
    // Puts the Launch= line into [Setup - Main], just before [Directories].
    script.insert(script.find("[Directories]"), std::string("Launch=") + c.launch + "\r\n");
    WriteDistribution(script, Payload());
    std::vector<std::string> started;
    Result r = Run("Destination=" + destination + "\r\n" + c.finish, {"<source>"}, [&](MainScreen&) {
      // Wraps the real install step and changes only its Launch, so a launch is recorded in
      // `started` instead of starting a program.
      auto run = CurrentWizardForms()->Wizard->Runner;
      CurrentWizardForms()->Wizard->Runner = [&started, run](InstallSettings& s, const WizardChoices& choices,
                                                             const InstallPaths& paths, const std::string& title,
                                                             const InstallView& view, zub::Dialogs& dialogs,
                                                             zub::Application& app) {
        InstallView recorded = view;
        recorded.Launch = [&started](const std::string& file, const std::string&) { started.push_back(file); };
        return run(s, choices, paths, title, recorded, dialogs, app);
      };
    });
    EXPECT_EQ(r.Code, kExitInstalled);
    EXPECT_EQ(started.size(), c.started ? 1u : 0u);
    bool toldWhy = std::find(r.Log.begin(), r.Log.end(),
                             "launch program not started (a silent run starts it only with Finish=launch)") != r.Log.end();
    // Each launch that is skipped is explained in the log, and a launch that happens is not.
    EXPECT_EQ(toldWhy, !c.started);
    // Removes the installed file so the next case's install starts from the same state.
    NativeFileSys().Delete(destination + "\\readme.txt");
  }
}

// Each text that ends a run, changed in a copy: the exit codes stay.
TEST_F(SilentRunTest, ExitCodesDoNotHangOnTheWordsOfABox) {
  const std::pair<const char*, std::function<void(EndingTexts&)>> changes[] = {
      {"Cancelled", [](EndingTexts& t) { t.Cancelled = "Setup stopped."; }},
      {"CompletedBefore", [](EndingTexts& t) { t.CompletedBefore = "Installed: "; }},
      {"CompletedAfter", [](EndingTexts& t) { t.CompletedAfter = " is ready."; }},
      {"Restart", [](EndingTexts& t) { t.Restart = "Windows restarts now."; }},
      {"ExpansionFailed", [](EndingTexts& t) { t.ExpansionFailed = "The files could not be unpacked."; }},
  };
  // Every change is tried against every ending: five texts times eight endings.
  for (const auto& [field, change] : changes) {
    for (const Ending& e : Endings()) {
      SCOPED_TRACE(std::string(field) + ", " + e.Name);
      std::string shown;
      // The init-capture copies `change`, because C++17 lambdas cannot capture a structured
      // binding.
      Result r = e.Start(*this, [&, change = change](MainScreen& m) {
        EndingTexts copy = m.Texts;
        change(copy);
        // Stops the case if the change left every text as it was, since such a case would prove
        // nothing.
        ASSERT_FALSE(copy.Cancelled == m.Texts.Cancelled && copy.CompletedBefore == m.Texts.CompletedBefore &&
                     copy.CompletedAfter == m.Texts.CompletedAfter && copy.Restart == m.Texts.Restart &&
                     copy.ExpansionFailed == m.Texts.ExpansionFailed);
        m.Texts = copy;
      });
      EXPECT_EQ(r.Code, ExitCodeOf(e.Result));
      if (NativeFileSys().FileExists(destination + "\\readme.txt"))
        NativeFileSys().Delete(destination + "\\readme.txt");
    }
  }
}

// The log tells why the expansion failed on its own line after the box.
std::string LineAfterTheExpansionBox(const std::vector<std::string>& lines) {
  auto box = std::find(lines.begin(), lines.end(), "box message \"Error Expanding Files!!\" -> OK");
  if (box == lines.end() || box + 1 == lines.end()) {
    ADD_FAILURE() << "no line after the expansion's error box";
    return "";
  }
  return *(box + 1);
}

TEST_F(SilentRunTest, AMissingOrUnreadableScriptIsNamed) {
  for (bool asDirectory : {false, true}) {
    SCOPED_TRACE(asDirectory ? "install.cfg is a directory" : "install.cfg is missing");
    WriteDistribution(kScript, Payload());
    std::string cfg = sourceDir + "\\install.cfg";
    NativeFileSys().Delete(cfg);
    // A directory with the script's name cannot be opened as a file, and it fails with the same
    // line as a missing script.
    if (asDirectory) NativeFileSys().MakeDirectory(cfg);
    Result r = Run();
    EXPECT_EQ(r.Code, kExitFailed);
    EXPECT_EQ("expansion failed: Cannot open file " + cfg, LineAfterTheExpansionBox(r.Log));
  }
}

TEST_F(SilentRunTest, AFullDiskSaysSoAndNamesTheFile) {
  WriteDistribution(kScript, Payload());
  // big.bin takes 1000 bytes, then the system says the disk is full.
  FailingWritesFileSystem fs("big.bin", 1000, kDiskFullCode);
  Result r;
  {
    // The failing file system is used only for this run and is put back before the scope closes.
    ScopedFileSys scoped(&fs);
    r = Run();
  }
  EXPECT_EQ(r.Code, kExitFailed);
  // The file named is the copy being expanded under the Windows directory's Temp folder, not the
  // one in the source.
  EXPECT_EQ("expansion failed: Not enough disk space to expand " + windowsDir + "\\Temp\\z\\big.bin",
            LineAfterTheExpansionBox(r.Log));
}

}  // namespace
}  // namespace zub::testing
