// The shell's folders: the functions looked up at run time, the fallback
// chain on answers put in by the test, and the answers of this system.
#include "win/shell_folders.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <map>

#include "win/routines.h"
#include "win/system_functions.h"

namespace zub {
namespace {

// Expects exactly three lookups and every one of them found; the streamed name and modules show
// which one failed. The three pointers in the table from Functions must then be set, so the next
// test can call through them without checking for null.
TEST(SystemFunctions, EachLookupResolvesOnTodaysWindows) {
  const std::vector<SystemFunctionLookup> lookups = FunctionLookups();
  EXPECT_EQ(lookups.size(), 3u);
  for (const SystemFunctionLookup& l : lookups) EXPECT_TRUE(l.Found) << l.Name << " in " << l.Modules;
  const SystemFunctions& f = Functions();
  EXPECT_NE(f.SHGetFolderPathA, nullptr);
  EXPECT_NE(f.SHGetSpecialFolderPathA, nullptr);
  EXPECT_NE(f.CheckTokenMembership, nullptr);
}

// Compares each pointer in the table with the function this binary links directly. The pointers
// must give the same folder path for three folders and the same membership answer for the builtin
// Users group.
TEST(SystemFunctions, CallsThroughThePointersAnswerAsTheLinkedFunctions) {
  const SystemFunctions& f = Functions();
  // Many calls in a row: a pointer of the wrong calling convention would
  // leave the stack a little further out of step with each one.
  for (int i = 0; i < 200; ++i) {
    // Covers one per-user folder, one all-users folder and Program Files.
    for (int folder : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU, CSIDL_PROGRAM_FILES}) {
      char viaPointer[MAX_PATH + 1] = {}, linked[MAX_PATH + 1] = {};
      ASSERT_EQ(f.SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, viaPointer), S_OK) << folder;
      ASSERT_EQ(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, linked), S_OK) << folder;
      ASSERT_STREQ(viaPointer, linked);
      char special[MAX_PATH + 1] = {};
      // FALSE asks the function not to create the folder; its answer must equal the linked
      // SHGetFolderPathA path.
      ASSERT_TRUE(f.SHGetSpecialFolderPathA(nullptr, special, folder, FALSE)) << folder;
      ASSERT_STREQ(special, linked);
    }
  }
  BOOL linkedAnswer = FALSE, pointerAnswer = FALSE;
  // Builds the SID of the builtin Users group from two sub-authorities, the builtin domain RID and
  // then the users alias RID; the remaining six are unused zeros.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID users = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0,
                                       &users));
  // A null token asks about the calling thread's own identity, so both calls judge the same
  // account.
  ASSERT_TRUE(CheckTokenMembership(nullptr, users, &linkedAnswer));
  ASSERT_TRUE(f.CheckTokenMembership(nullptr, users, &pointerAnswer));
  FreeSid(users);
  EXPECT_EQ(pointerAnswer, linkedAnswer);
}

// A shell whose answers the test gives; a missing answer is no folder.
struct Shell {
  // When false, Answers leaves FolderPath unset, so ChooseShellFolders sees a system without
  // SHGetFolderPathA; hasSpecialFolderPath does the same for SpecialFolderPath.
  bool hasFolderPath = true;
  bool hasSpecialFolderPath = true;
  // Answers keyed by CSIDL value; a folder absent from the map comes back as nullopt.
  std::map<int, std::string> folderPath;
  std::map<int, std::string> specialFolderPath;
  std::string programFilesDir;  // empty: no such registry value
  bool administrator = false;

  // Each lambda captures its map or string by value, so the ShellAnswers it returns stays valid
  // after this Shell is gone.
  ShellAnswers Answers() const {
    ShellAnswers a;
    auto from = [](const std::map<int, std::string>& answers) {
      return [answers](int folder) -> std::optional<std::string> {
        auto it = answers.find(folder);
        if (it == answers.end()) return std::nullopt;
        return it->second;
      };
    };
    if (hasFolderPath) a.FolderPath = from(folderPath);
    if (hasSpecialFolderPath) a.SpecialFolderPath = from(specialFolderPath);
    const std::string value = programFilesDir;
    a.ProgramFilesDirValue = [value]() -> std::optional<std::string> {
      if (value.empty()) return std::nullopt;
      return value;
    };
    a.Administrator = administrator;
    // A fixed Windows directory makes the last fallbacks predictable: kBelowWindows for the shell
    // folders and "D:\Program Files" for Program Files.
    a.WindowsDir = "D:\\WINNT";
    return a;
  }
};

// What a present-day system answers; most cases give it to both shell functions.
const std::map<int, std::string> kToday = {
    {CSIDL_DESKTOPDIRECTORY, "C:\\Users\\ann\\Desktop"},
    {CSIDL_STARTMENU, "C:\\Users\\ann\\Start Menu"},
    {CSIDL_PROGRAMS, "C:\\Users\\ann\\Start Menu\\Programs"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, "C:\\Users\\Public\\Desktop"},
    {CSIDL_COMMON_STARTMENU, "C:\\ProgramData\\Start Menu"},
    {CSIDL_COMMON_PROGRAMS, "C:\\ProgramData\\Start Menu\\Programs"},
    {CSIDL_PROGRAM_FILES, "C:\\Program Files (x86)"},
};
// Per-user folders of kToday, in the order Desktop, StartMenu, Programs in which the tests compare
// them.
const ShellFolders kUsers = {"C:\\Users\\ann\\Desktop", "C:\\Users\\ann\\Start Menu",
                             "C:\\Users\\ann\\Start Menu\\Programs"};
const ShellFolders kAllUsers = {"C:\\Users\\Public\\Desktop", "C:\\ProgramData\\Start Menu",
                                "C:\\ProgramData\\Start Menu\\Programs"};
const ShellFolders kBelowWindows = {"D:\\WINNT\\Desktop", "D:\\WINNT\\Start Menu", "D:\\WINNT\\Start Menu\\Programs"};

// Takes the map by value, so kToday itself stays whole; erasing a folder that is not there changes
// nothing.
std::map<int, std::string> Without(std::map<int, std::string> answers, std::initializer_list<int> folders) {
  for (int f : folders) answers.erase(f);
  return answers;
}

// Shell aggregates list hasFolderPath, hasSpecialFolderPath, folderPath, specialFolderPath,
// programFilesDir, administrator. The all-users set is taken only for an administrator and only
// when all three folders are answered; with one missing, every folder falls back to the user's. If
// SHGetFolderPathA lacks a folder, SHGetSpecialFolderPathA is asked for that folder alone, e.g.
// StartMenu becomes "E:\Menu". A folder neither answers, or answers with "", goes below the
// Windows directory. A trailing backslash is dropped: "C:\Desk\" becomes "C:\Desk".
TEST(ChooseShellFolders, FallbackChain) {
  const std::map<int, std::string> userOnly =
      Without(kToday, {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS});
  struct Case {
    const char* what;
    Shell shell;
    ShellFolders expected;
  } cases[] = {
      {"administrator: the all-users folders", {true, true, kToday, kToday, "", true}, kAllUsers},
      {"no administrator rights: the user's", {true, true, kToday, kToday, "", false}, kUsers},
      {"administrator, no all-users folders", {true, true, userOnly, userOnly, "", true}, kUsers},
      // Half of them would put the links in two worlds.
      {"administrator, one all-users folder missing",
       {true, true, Without(kToday, {CSIDL_COMMON_PROGRAMS}), {}, "", true},
       kUsers},
      {"all-users folder only from the older function",
       {true, true, userOnly, {{CSIDL_COMMON_PROGRAMS, "X:\\P"}, {CSIDL_COMMON_STARTMENU, "X:\\S"},
                               {CSIDL_COMMON_DESKTOPDIRECTORY, "X:\\D"}}, "", true},
       {"X:\\D", "X:\\S", "X:\\P"}},
      {"no SHGetFolderPathA: SHGetSpecialFolderPathA", {false, true, {}, kToday, "", false}, kUsers},
      {"SHGetFolderPathA without an answer for one folder",
       {true, true, Without(kToday, {CSIDL_STARTMENU}), {{CSIDL_STARTMENU, "E:\\Menu"}}, "", false},
       {kUsers.Desktop, "E:\\Menu", kUsers.Programs}},
      {"no shell function: below the Windows directory", {false, false, kToday, kToday, "", true}, kBelowWindows},
      {"functions without answers", {true, true, {}, {}, "", true}, kBelowWindows},
      {"only the desktop answered",
       {true, false, {{CSIDL_DESKTOPDIRECTORY, "C:\\Desk\\"}}, {}, "", false},
       {"C:\\Desk", kBelowWindows.StartMenu, kBelowWindows.Programs}},
      {"an empty answer is none", {true, true, {{CSIDL_DESKTOPDIRECTORY, ""}}, {}, "", false}, kBelowWindows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh ShellAnswers is built for each case, so no answer carries over.
    const ShellFolders got = ChooseShellFolders(c.shell.Answers());
    EXPECT_EQ(got.Desktop, c.expected.Desktop);
    EXPECT_EQ(got.StartMenu, c.expected.StartMenu);
    EXPECT_EQ(got.Programs, c.expected.Programs);
  }
}

// The cases show the chain: SHGetFolderPathA, then SHGetSpecialFolderPathA, then the registry
// value, then "Program Files" on the Windows drive. A shell answer wins over a registry value. A
// trailing backslash is removed, except from a drive root such as "G:\".
TEST(ChooseProgramFilesFolder, FallbackChain) {
  struct Case {
    const char* what;
    Shell shell;
    std::string expected;
  } cases[] = {
      {"the shell's folder", {true, true, kToday, {}, "C:\\Registry Programs", false}, "C:\\Program Files (x86)"},
      {"a localised name", {true, true, {{CSIDL_PROGRAM_FILES, "C:\\Programme\\"}}, {}, "", true}, "C:\\Programme"},
      {"no SHGetFolderPathA", {false, true, {}, {{CSIDL_PROGRAM_FILES, "E:\\Apps"}}, "", false}, "E:\\Apps"},
      {"no shell answer: the registry", {true, true, {}, {}, "F:\\Registry Programs", false}, "F:\\Registry Programs"},
      {"no shell function: the registry", {false, false, kToday, kToday, "F:\\Programs\\", false}, "F:\\Programs"},
      {"nothing: the Windows drive", {false, false, {}, {}, "", false}, "D:\\Program Files"},
      {"a drive root keeps its backslash", {true, false, {{CSIDL_PROGRAM_FILES, "G:\\"}}, {}, "", false}, "G:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseProgramFilesFolder(c.shell.Answers()), c.expected);
  }
}

// A failed call records a test failure but still returns the buffer's contents.
std::string FolderPath(int folder) {
  char path[MAX_PATH + 1] = {};
  EXPECT_EQ(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << folder;
  return path;
}

// For an administrator, the chosen folders must be this system's all-users folders; otherwise they
// must be the user's own, the same choice the table cases make.
TEST(SystemShellFolders, TheFoldersThisSystemsShellNames) {
  const ShellFolders shell = SystemShellFolders();
  const bool administrator = RunningAsAdministrator();
  EXPECT_EQ(shell.Desktop, FolderPath(administrator ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY));
  EXPECT_EQ(shell.StartMenu, FolderPath(administrator ? CSIDL_COMMON_STARTMENU : CSIDL_STARTMENU));
  EXPECT_EQ(shell.Programs, FolderPath(administrator ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS));
  EXPECT_EQ(ProgramFilesFolder(), FolderPath(CSIDL_PROGRAM_FILES));
  // Nothing below the Windows directory any more.
  EXPECT_NE(shell.Desktop, GetWindowsDir() + "\\Desktop");
}

// On this system all three answer functions must be present, and a folder number the shell does
// not know must come back as nullopt rather than as a path.
TEST(SystemShellFolders, AnswersOfThisSystem) {
  const ShellAnswers a = SystemShellAnswers();
  ASSERT_TRUE(a.FolderPath && a.SpecialFolderPath && a.ProgramFilesDirValue);
  EXPECT_EQ(a.FolderPath(CSIDL_PROGRAMS), FolderPath(CSIDL_PROGRAMS));
  EXPECT_EQ(a.SpecialFolderPath(CSIDL_PROGRAMS), FolderPath(CSIDL_PROGRAMS));
  EXPECT_EQ(a.FolderPath(0x7777), std::nullopt) << "a folder the system does not know";
  EXPECT_EQ(a.WindowsDir, GetWindowsDir());
  EXPECT_EQ(a.Administrator, RunningAsAdministrator());
}

}  // namespace
}  // namespace zub
