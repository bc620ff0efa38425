// The uninstaller program on the headless backend: records that are missing
// or belong to another product are refused before anything is touched, the
// question decides, the closing message and the log tell what happened.
#include "setup/uninstaller.h"

#include <gtest/gtest.h>

#include "base/ansi_string.h"
#include "testing/temp_dir.h"
#include "ui/application.h"
#include "ui/headless_backend.h"

namespace zub::testing {
namespace {

// Each test gets a fresh headless backend. Its boxes record every message and take their answers
// from answers. The install folder lives in a temporary directory and holds uninstaller.exe and
// demo.exe, and the RemoveSelf seam only records its arguments, so the running uninstaller is
// never really handed over.
class UninstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    // The boxes pointer is taken before the backend is moved into the application, because after
    // the move the unique_ptr no longer points at it.
    boxes = &backend->Boxes();
    ui::App().SetBackend(std::move(backend));
    boxes->SetAnswerSource(&answers);
    NativeFileSys().MakeDirectory(install);
    WriteFile(install + "\\uninstaller.exe", "MZ");
    WriteFile(install + "\\demo.exe", "MZ demo");
    seams.Uninstaller = install + "\\uninstaller.exe";
    // RemoveSelf receives the uninstaller's own path and the folders to go after it. The tests
    // check these two captures to see that the uninstaller is handed over last, and that nothing
    // is handed over on a refusal.
    seams.RemoveSelf = [this](const std::string& self, const std::vector<std::string>& folders) {
      removedSelf = self;
      selfFolders = folders;
    };
    logFile = dir / "un.log";
    log.Open(logFile);
  }
  void TearDown() override { ui::App().DestroyForms(); }

  // Writes uninstall.cfg as the install records. The Title line is written only for a non-empty
  // title, so Records("") gives a [Program] section without Title. The created list names the
  // folder, demo.exe, the uninstaller and the cfg itself, so a removal also takes the records
  // away.
  void Records(const std::string& title) {
    WriteFile(cfg, "[Program]\r\n" + (title.empty() ? std::string() : "Title=" + title + "\r\n") +
                       "[UNINS]\r\n" + install + "\\*.*=\r\n"
                       "[Uninstall - Created]\r\n1=" + install + "\\\r\n2=" + install + "\\demo.exe\r\n3=" + install +
                       "\\uninstaller.exe\r\n4=" + cfg + "\r\n");
  }

  // The given title goes in as it stands, quotes and case included, and the return value is the
  // uninstaller's exit code.
  int Run(const std::string& givenTitle) {
    UninstallCommandLine c;
    c.Title = givenTitle;
    c.Silent = true;
    return RunUninstaller(c, seams, log);
  }

  // The boxes shown since the last call.
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    const std::vector<ui::BoxRecord>& shown = boxes->Record();
    // Starts at boxesSeen, so each call returns only the boxes shown since the previous call, each
    // as "kind: text", for example "confirm: Remove Demo Tool 1.0 and all of its components?".
    for (size_t i = boxesSeen; i < shown.size(); ++i)
      texts.push_back(ui::BoxKindName(shown[i].Kind) + (": " + shown[i].Text));
    boxesSeen = shown.size();
    return texts;
  }

  std::string LogText() {
    log.Open(dir / "other.log");  // flushes and lets go of the file
    return ReadFile(logFile);
  }

  TempDir dir;
  // Declared after dir because members are initialised in declaration order, and install and cfg
  // are built from dir's path.
  const std::string install = dir / "Demo Tool";
  const std::string cfg = install + "\\uninstall.cfg";
  ui::HeadlessDialogs* boxes = nullptr;
  size_t boxesSeen = 0;
  ui::ScriptedAnswers answers;
  UninstallerSeams seams;
  RunLog log;
  std::string logFile;
  std::string removedSelf;
  std::vector<std::string> selfFolders;
};

// The cases run in one fixture, so each one deletes the previous case's records first. Every
// refusal must show exactly one message and no question, leave demo.exe in place and never call
// RemoveSelf.
TEST_F(UninstallerTest, RefusedRecordsRemoveNothing) {
  struct Case {
    const char* name;
    const char* recordedTitle;  // nullptr: no uninstall.cfg
    const char* givenTitle;
    std::string message;
  } cases[] = {
      {"no records", nullptr, "Demo Tool 1.0",
       "Cannot remove \"Demo Tool 1.0\": its uninstall information " + cfg +
           " cannot be read (it does not exist).\rNothing was removed."},
      {"another product's records", "Other Tool 2.0", "Demo Tool 1.0",
       "The uninstall information " + cfg + " belongs to \"Other Tool 2.0\", not to \"Demo Tool 1.0\".\rNothing was removed."},
      {"records without a title", "", "Demo Tool 1.0",
       "The file " + cfg + " names no product (its [Program] section has no Title), so nothing tells what to remove." +
           "\rNothing was removed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deleting a file that is not there fails without effect, which leaves the first case with no
    // records at all.
    DeleteFileA(cfg.c_str());
    if (c.recordedTitle) Records(c.recordedTitle);
    EXPECT_EQ(Run(c.givenTitle), kUninstallRefused);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"message: " + c.message}));
    EXPECT_TRUE(NativeFileSys().FileExists(install + "\\demo.exe"));
    EXPECT_TRUE(removedSelf.empty());
  }
  // The log holds all three runs, so this holds when any of them logged the refusal.
  EXPECT_NE(LogText().find("exit 1 (refused)"), std::string::npos);
}

// Answering No gives the same exit code as a refusal, but the log names it a cancellation. The
// records file stays as well as the program.
TEST_F(UninstallerTest, NoToTheQuestionRemovesNothing) {
  Records("Demo Tool 1.0");
  answers.Push(ui::BoxAnswer::No);
  EXPECT_EQ(Run("Demo Tool 1.0"), kUninstallRefused);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"confirm: Remove Demo Tool 1.0 and all of its components?"}));
  EXPECT_TRUE(NativeFileSys().FileExists(install + "\\demo.exe"));
  EXPECT_TRUE(NativeFileSys().FileExists(cfg));
  EXPECT_NE(LogText().find("exit 1 (cancelled)"), std::string::npos);
}

TEST_F(UninstallerTest, TheTitleInAnyCaseRemovesAndTheUninstallerGoesLast) {
  Records("Demo Tool 1.0");
  // The quotes and the different case still match the recorded "Demo Tool 1.0". The messages use
  // the recorded spelling.
  EXPECT_EQ(Run("\"demo TOOL 1.0\""), kUninstallRemoved);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"confirm: Remove Demo Tool 1.0 and all of its components?",
                                                  "message: Demo Tool 1.0 was removed from your computer."}));
  EXPECT_FALSE(NativeFileSys().FileExists(install + "\\demo.exe"));
  EXPECT_FALSE(NativeFileSys().FileExists(cfg));
  // The uninstaller is not deleted directly. It goes to RemoveSelf together with the install
  // folder, which can only go once the uninstaller itself is gone.
  EXPECT_EQ(removedSelf, install + "\\uninstaller.exe");
  EXPECT_EQ(selfFolders, (std::vector<std::string>{install}));
  const std::string logged = LogText();
  for (const std::string& line : {"removed file " + install + "\\demo.exe\r\n", "removed file " + cfg + "\r\n",
                                  std::string("exit 0 (removed)\r\n")})
    EXPECT_NE(logged.find(line), std::string::npos) << line;
}

TEST_F(UninstallerTest, StartedByHandWithoutATitle) {
  Records("Demo Tool 1.0");
  // With no title given, the recorded title is used and the removal goes ahead. No answer is
  // pushed for the question.
  EXPECT_EQ(Run(""), kUninstallRemoved);
  EXPECT_FALSE(NativeFileSys().FileExists(install + "\\demo.exe"));
}

}  // namespace
}  // namespace zub::testing
