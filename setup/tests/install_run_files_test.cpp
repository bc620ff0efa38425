// The install run up to the file phase: path macros, the setup files, the
// copies with their overwrite question and records, the workstation list,
// progress, the launch rule and a script without an install directory.
#include "setup/tests/install_run_fixture.h"
#include "win/tests/fault_fs.h"

namespace zub::testing {
namespace {

// Each directory item is a macro, "~" and a path. The <sub3> item comes before <INSTALLDIR> in the
// list, yet its folder is expected below the install directory. So the run has to learn the
// install directory before it resolves any other item. The lower-case macro is matched all the
// same, and the text after "~" in the <INSTALLDIR> item does not move the install directory.
TEST_F(InstallRunTest, DirectoriesAreCreatedAndSubItemsBeforeTheInstallDirKnowIt) {
  settings.DirectoryList = {"<sub3>~Data", "<INSTALLDIR>~ignored", "<SUB1><PROGRAMFILES>~Common", "<ALT1>~Games",
                            "Plain"};
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  FileSystem& fs = NativeFileSys();
  EXPECT_TRUE(fs.DirectoryExists(Install() + "\\Data"));
  EXPECT_TRUE(fs.DirectoryExists(root / "Program Files\\Common"));
  EXPECT_TRUE(fs.DirectoryExists(root / "Games"));
  // An item without "~" is its own macro and path.
  EXPECT_TRUE(fs.DirectoryExists(root / "Plain"));
  // The setup files go into the install directory in either install type.
  EXPECT_EQ(ReadFile(Install() + "\\install.exe"), "MZ setup");
  EXPECT_EQ(ReadFile(Install() + "\\install.cfg"), "[Setup - Main]\r\n");
  // The view's Close hook runs exactly once in a successful run.
  EXPECT_EQ(Closed, 1);
  EXPECT_TRUE(dialogs.Messages.empty());
}

// File items read "source~macro~flag". An item whose macro names no directory is skipped without
// any message.
TEST_F(InstallRunTest, FileWithUnknownMacroIsLeftOut) {
  settings.FileList = {"disk1\\a.txt~<NOWHERE>~", "b.txt~<installdir>~"};
  Payload("a.txt", "A");
  Payload("b.txt", "B");
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_FALSE(NativeFileSys().FileExists(Install() + "\\a.txt"));
  // A copied file leaves the work folder. a.txt was never copied, so it is still there.
  EXPECT_TRUE(InWork("a.txt"));
  EXPECT_EQ(ReadFile(Install() + "\\b.txt"), "B");
  EXPECT_FALSE(InWork("b.txt"));
  // One progress step is taken per file actually copied; the skipped item takes none.
  EXPECT_EQ(Positions, (std::vector<int>{1}));
  // UNINS always starts with the install directory's "*.*" and "Setup\*.*" lines, followed by one
  // line per copied file.
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "UNINS"),
            (std::vector<std::string>{Install() + "\\*.*=", Install() + "\\Setup\\*.*=", Install() + "\\b.txt="}));
}

// <DATA> is defined by two directory items, so every file sent to <DATA> goes into both One and
// Two.
TEST_F(InstallRunTest, SameMacroTwiceCopiesIntoBothAndRecordsBoth) {
  settings.DirectoryList = {"<INSTALLDIR>~", "<DATA>~One", "<DATA>~Two"};
  settings.FileList = {"a.txt~<DATA>~", "b.txt~<DATA>~", "b.txt~<INSTALLDIR>~"};
  Payload("a.txt", "A");
  Payload("b.txt", "B");
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  // a.txt is named once: the first copy takes the source, the second finds none.
  EXPECT_EQ(ReadFile(root / "One\\a.txt"), "A");
  EXPECT_FALSE(NativeFileSys().FileExists(root / "Two\\a.txt"));
  // b.txt is named twice: its source stays for every copy.
  EXPECT_EQ(ReadFile(Install() + "\\b.txt"), "B");
  EXPECT_EQ(ReadFile(root / "One\\b.txt"), "B");
  EXPECT_EQ(ReadFile(root / "Two\\b.txt"), "B");
  EXPECT_TRUE(InWork("b.txt"));
  // There are five copies in all: b.txt to the install directory, then a.txt and b.txt to each
  // <DATA> folder. The failed second a.txt still takes its progress step.
  EXPECT_EQ(Positions, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(SectionLines(ReadSections(UninstallCfg()), "UNINS"),
            (std::vector<std::string>{Install() + "\\*.*=", Install() + "\\Setup\\*.*=", Install() + "\\b.txt=",
                                      root / "One\\a.txt=", root / "One\\b.txt=", root / "Two\\a.txt=",
                                      root / "Two\\b.txt="}));
  // Copies run per directory item, in list order: install directory, One, then Two. Each
  // destination opens with "Ready to Install" and then names every file of that item in FileList
  // order, including the a.txt whose source is already gone.
  EXPECT_EQ(Statuses, (std::vector<std::string>{"Preparing Directory Structure", "Ready to Install", "b.txt",
                                                "Ready to Install", "a.txt", "b.txt", "Ready to Install", "a.txt",
                                                "b.txt", "Creating Icons and Folders",
                                                "Creating Uninstall Information"}));
  EXPECT_EQ(Dests, (std::vector<std::string>{Install(), root / "One", root / "One", root / "Two", root / "Two"}));
}

// The flag "X" makes the run ask before replacing an existing file. An empty flag or a lower-case
// "x" replaces it without asking, and a missing target never causes a question.
TEST_F(InstallRunTest, OverwriteFlagAndTheAnswer) {
  struct Case {
    const char* name;
    const char* flag;
    bool existing;
    bool answer;
    bool asked;
    const char* result;
  } cases[] = {
      {"yes", "X", true, true, true, "new"},
      {"no", "X", true, false, true, "old"},
      {"none", "X", false, true, false, "new"},
      {"silent", "", true, true, false, "new"},
      {"lower", "x", true, false, false, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new destination, so a file left by the previous case cannot count as
    // existing.
    TempDir other;
    choices.Destination = other / "Dest";
    settings = InstallSettings();
    settings.DirectoryList = {"<INSTALLDIR>"};
    settings.FileList = {std::string("f.dat~<INSTALLDIR>~") + c.flag};
    Payload("f.dat", "new");
    if (c.existing) {
      CreatePath(choices.Destination);
      WriteFile(choices.Destination + "\\f.dat", "old");
    }
    // The recorder is replaced so that Questions holds only this case's question and Answers holds
    // only its reply.
    dialogs = RecordingDialogs();
    dialogs.Answers = {c.answer};
    ASSERT_EQ(Run(), InstallOutcome::Installed);
    EXPECT_EQ(ReadFile(choices.Destination + "\\f.dat"), c.result);
    EXPECT_EQ(dialogs.Questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(dialogs.Questions[0], "File Already Exists (f.dat). Overwrite?");
    }
    // Kept in the work folder exactly when nothing was copied.
    EXPECT_EQ(InWork("f.dat"), std::string(c.result) == "old");
    const IniSections cfg = ReadSections(choices.Destination + "\\uninstall.cfg");
    EXPECT_EQ(SectionLines(cfg, "UNINS").back(), choices.Destination + "\\f.dat=");
    // A file that was there before is no file the install created, whatever the answer.
    const auto created = SectionLines(cfg, "Uninstall - Created");
    // Created entries are numbered keys, so only the "=path" end of a line is compared.
    const bool recorded = std::any_of(created.begin(), created.end(), [&](const std::string& line) {
      return EndsText("=" + choices.Destination + "\\f.dat", line);
    });
    EXPECT_EQ(recorded, !c.existing);
  }
}

// A name counts as used elsewhere when it occurs, regardless of case, anywhere inside another
// whole item; the item at the given index is skipped. Here "a.dll" is found in
// "data.dll~<SUB1>~X".
TEST(IsUsedElsewhereTest, SubstringOfAnyOtherWholeItem) {
  const std::vector<std::string> list = {"A.DLL~<INSTALLDIR>~", "data.dll~<SUB1>~X", "readme~<INSTALLDIR>~",
                                         "tool.exe~<X>~"};
  EXPECT_TRUE(IsUsedElsewhere("a.dll", 0, list));     // inside "data.dll"
  EXPECT_FALSE(IsUsedElsewhere("data.dll", 1, list));  // only its own item
  EXPECT_TRUE(IsUsedElsewhere("INSTALLDIR", 2, list));  // a macro field counts too
  EXPECT_TRUE(IsUsedElsewhere("X", 3, list));          // so does a flag field
  // An empty name never counts as used elsewhere.
  EXPECT_FALSE(IsUsedElsewhere("", 0, list));
  EXPECT_FALSE(IsUsedElsewhere("tool.exe", 3, list));
}

// Because "A.DLL" is a substring of the DATA.DLL item, A.DLL's source stays in the work folder
// after its copy. DATA.DLL has no such match, so it is moved out.
TEST_F(InstallRunTest, FileNamedInsideAnotherItemKeepsItsSource) {
  settings.FileList = {"src\\A.DLL~<INSTALLDIR>~", "DATA.DLL~<INSTALLDIR>~"};
  Payload("A.DLL", "a");
  Payload("DATA.DLL", "d");
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_EQ(ReadFile(Install() + "\\A.DLL"), "a");
  EXPECT_EQ(ReadFile(Install() + "\\DATA.DLL"), "d");
  EXPECT_TRUE(InWork("A.DLL"));
  EXPECT_FALSE(InWork("DATA.DLL"));
}

// A source missing from the work folder produces no message and does not fail the run, but the
// target is still written to UNINS.
TEST_F(InstallRunTest, MissingSourceFailsQuietlyButIsRecorded) {
  settings.FileList = {"gone.txt~<INSTALLDIR>~", "here.txt~<INSTALLDIR>~"};
  Payload("here.txt", "h");
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_TRUE(dialogs.Messages.empty());
  EXPECT_EQ(ReadFile(Install() + "\\here.txt"), "h");
  const auto unins = SectionLines(ReadSections(UninstallCfg()), "UNINS");
  EXPECT_NE(std::find(unins.begin(), unins.end(), Install() + "\\gone.txt="), unins.end());
}

// The read-only target makes its copy fail. The copies after it still run, and the run ends as
// Failed with a single message listing every failed file, separated by "\r".
TEST_F(InstallRunTest, FileThatCannotBeWrittenFailsTheRunAfterTheRest) {
  settings.FileList = {"locked.txt~<INSTALLDIR>~", "after.txt~<INSTALLDIR>~"};
  Payload("locked.txt", "new");
  Payload("after.txt", "a");
  CreatePath(Install());
  WriteFile(Install() + "\\locked.txt", "old");
  FileSys().SetAttributes(Install() + "\\locked.txt", faReadOnly);
  EXPECT_EQ(Run(), InstallOutcome::Failed);
  // The read-only attribute is cleared again before the old contents are read back.
  FileSys().SetAttributes(Install() + "\\locked.txt", faArchive);
  EXPECT_EQ(ReadFile(Install() + "\\locked.txt"), "old");
  EXPECT_EQ(ReadFile(Install() + "\\after.txt"), "a");
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0],
            "These files could not be installed:\rlocked.txt: Cannot create file " + Install() + "\\locked.txt");
  EXPECT_TRUE(InWork("locked.txt"));
}

// The destination drive fills while the setup program copies itself: a full
// disk is named as such after the write error, any other write error is shown
// as it is; the run stops there and leaves no part of the copy.
TEST_F(InstallRunTest, SetupProgramCopyOnAFullDiskSaysSoAndNamesTheFile) {
  struct Case {
    int code;
    std::string message;
  } cases[] = {
      {kDiskFullCode, "Stream write error\r" + DiskFullLine(Install() + "\\install.exe")},
      {kOtherWriteErrorCode, "Stream write error"},
  };
  settings.FileList = {"a.txt~<INSTALLDIR>~"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The fixture's recorder is shared across the loop, so messages from the previous case are
    // cleared first.
    dialogs.Messages.clear();
    Payload("a.txt", "a");
    {
      ShortWriteFileSystem fullDisk(4, c.code);  // less than "MZ setup"
      ScopedFileSys scope(&fullDisk);
      EXPECT_EQ(Run(), InstallOutcome::Failed);
    }
    EXPECT_EQ(dialogs.Messages, std::vector<std::string>{c.message});
    // The failed run may leave only uninstall.cfg behind, with no partial install.exe.
    for (const FindEntry& e : NativeFileSys().Enumerate(Install() + "\\*.*"))
      EXPECT_EQ(e.Name, "uninstall.cfg") << "left in the install directory";
    EXPECT_TRUE(InWork("a.txt"));
  }
  // DiskFullLine's exact wording, checked against a fixed path.
  EXPECT_EQ("The disk is full: there is not enough space to write C:\\x\\install.exe", DiskFullLine("C:\\x\\install.exe"));
}

// The 100-byte limit fits the 8-byte install.exe, the 16-byte install.cfg and the 1-byte
// small.txt, but not the 1000 bytes of big.bin. The full disk is then reported per file in the
// failure list.
TEST_F(InstallRunTest, PayloadFileOnAFullDiskIsListedAsSuch) {
  settings.FileList = {"small.txt~<INSTALLDIR>~", "big.bin~<INSTALLDIR>~"};
  Payload("small.txt", "s");
  Payload("big.bin", std::string(1000, 'b'));
  {
    // Room for the setup files and small.txt, not for big.bin.
    ShortWriteFileSystem fullDisk(100, kDiskFullCode);
    ScopedFileSys scope(&fullDisk);
    EXPECT_EQ(Run(), InstallOutcome::Failed);
  }
  EXPECT_EQ(ReadFile(Install() + "\\small.txt"), "s");
  EXPECT_FALSE(NativeFileSys().FileExists(Install() + "\\big.bin"));
  EXPECT_EQ(dialogs.Messages, std::vector<std::string>{"These files could not be installed:\r"
                                                       "big.bin: Stream write error (the disk is full)"});
}

TEST_F(InstallRunTest, WorkstationInstallCopiesTheOtherListAndCountsBoth) {
  settings.FileList = {"full.exe~<INSTALLDIR>~", "common.dll~<INSTALLDIR>~X"};
  settings.WorkStationList = {"net.exe~<INSTALLDIR>", "common.dll~<INSTALLDIR>~X"};
  settings.ShortcutList = {"Tool~<NONE>net.exe~~~~F"};
  settings.RegIniList = {};
  Payload("full.exe", "f");
  Payload("net.exe", "n");
  Payload("common.dll", "c");
  CreatePath(Install());
  WriteFile(Install() + "\\common.dll", "old");
  choices.WorkStation = true;
  dialogs.Answers = {false};
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_EQ(ReadFile(Install() + "\\net.exe"), "n");
  EXPECT_FALSE(NativeFileSys().FileExists(Install() + "\\full.exe"));
  EXPECT_EQ(ReadFile(Install() + "\\common.dll"), "old");
  EXPECT_EQ(dialogs.Questions, (std::vector<std::string>{"File Already Exists (common.dll). Overwrite?"}));
  // The setup files come along in a workstation install too.
  EXPECT_TRUE(NativeFileSys().FileExists(Install() + "\\install.exe"));
  // The bar's maximum holds both lists and the shortcut; only two steps are taken.
  EXPECT_EQ(ProgressMax, 5);
  EXPECT_EQ(Positions, (std::vector<int>{1, 2}));
}

// "started" holds the launch hook's "dir|file", with "@" standing for the install directory.
// Setup.exe and Install.Exe start even when launching is not selected, matched without regard to
// case; setupx.exe does not. LaunchAllowed false starts nothing at all.
TEST_F(InstallRunTest, LaunchRule) {
  struct Case {
    const char* launch;
    bool selected;
    const char* started;  // directory|file, or empty
    bool allowed = true;
  } cases[] = {
      {"<INSTALLDIR>bin\\app.exe", true, "@\\bin\\|app.exe"},
      {"<INSTALLDIR>bin\\app.exe", false, ""},
      {"<installdir>Setup.exe", false, "@\\|Setup.exe"},
      {"<INSTALLDIR>Install.Exe", false, "@\\|Install.Exe"},
      {"<INSTALLDIR>setupx.exe", false, ""},
      {"C:\\Other\\tool.exe", true, "C:\\Other\\|tool.exe"},
      {"", false, ""},
      // Barred, nothing starts, a setup program neither.
      {"<INSTALLDIR>bin\\app.exe", true, "", false},
      {"<INSTALLDIR>Setup.exe", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.launch);
    settings.LaunchProgram = c.launch;
    choices.LaunchSelected = c.selected;
    choices.LaunchAllowed = c.allowed;
    Launched.clear();
    ASSERT_EQ(Run(), InstallOutcome::Installed);
    std::string expected = c.started;
    // Replaces the "@" placeholder with the install directory for this case.
    if (!expected.empty() && expected[0] == '@') expected = Install() + expected.substr(1);
    EXPECT_EQ(Launched, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
  }
  // The script's launch text keeps the full path after the run.
  settings.LaunchProgram = "<INSTALLDIR>bin\\app.exe";
  Run();
  // After a run, settings.LaunchProgram holds the resolved path, so the macro is gone from the
  // script text.
  EXPECT_EQ(settings.LaunchProgram, Install() + "\\bin\\app.exe");
}

// Both lists lack an <INSTALLDIR> item: one is empty, the other has only other macros. Either way
// the run is Cancelled with one message, closes the view once, and shows, copies or creates
// nothing.
TEST_F(InstallRunTest, NoInstallDirStartsNothing) {
  for (const auto& list : {std::vector<std::string>{}, std::vector<std::string>{"<SUB1>~Data", "<WINDOWS>"}}) {
    settings.DirectoryList = list;
    settings.FileList = {"a.txt~<WINDOWS>~"};
    Payload("a.txt", "A");
    dialogs = RecordingDialogs();
    // Closed is reset because the fixture keeps counting across iterations.
    Closed = 0;
    EXPECT_EQ(Run(), InstallOutcome::Cancelled);
    EXPECT_EQ(dialogs.Messages, (std::vector<std::string>{kNoInstallDirMessage}));
    EXPECT_EQ(Closed, 1);
    EXPECT_TRUE(Shown.empty());
    EXPECT_TRUE(Statuses.empty());
    EXPECT_FALSE(NativeFileSys().FileExists(paths.WindowsDir + "\\a.txt"));
    EXPECT_FALSE(NativeFileSys().DirectoryExists(Install()));
  }
}

TEST_F(InstallRunTest, StartShowsTheStripAndTheMaximumBeforeAnyStatus) {
  settings.FileList = {"a~<INSTALLDIR>~", "b~<INSTALLDIR>~"};
  settings.ShortcutList = {"s~<X>a~~~~f"};
  settings.WorkStationList = {"c~<INSTALLDIR>"};
  ASSERT_EQ(Run(), InstallOutcome::Installed);
  EXPECT_EQ(Shown, (std::vector<std::string>{"strip"}));
  // The maximum is 4: two files, one shortcut and one workstation item. The workstation list
  // counts even in a normal install.
  EXPECT_EQ(ProgressMax, 4);
  // Messages are pumped at least six times during this short run.
  EXPECT_GE(app.Pumps, 6);
}

}  // namespace
}  // namespace zub::testing
