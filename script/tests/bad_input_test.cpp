// Scripts that are not scripts: the load must neither crash nor hang, and gives
// the defaults wherever nothing can be read.
#include <gtest/gtest.h>

#include <random>

#include "script/install_settings.h"
#include "script/profile_reader.h"
#include "testing/temp_dir.h"

namespace zub {
namespace {

InstallScript LoadFile(const std::string& content) {
  testing::TempDir dir;
  testing::WriteFile(dir / "install.cfg", content);
  ProfileReaderSource source;
  return LoadInstallScript(source, dir / "install.cfg");
}

// The parser on its own, for texts past the size a script file may have
// (which reading the file refuses): its bounds hold whatever it is given.
InstallScript Parse(const std::string& content) {
  ProfileReader reader(content);
  return ReadInstallScript(reader);
}

void ExpectDefaults(const InstallScript& script) {
  const InstallSettings defaults;
  EXPECT_EQ(script.Settings.ProgramFolder, defaults.ProgramFolder);
  EXPECT_EQ(script.Settings.InstallDir, "");
  EXPECT_TRUE(script.Settings.ShowReBoot);
  EXPECT_EQ(script.Screen.Header.Caption, kBuiltInHeader);
  EXPECT_EQ(script.Screen.DitherFrom, kScriptBlue);
}

TEST(BadScript, BinaryGarbage) {
  std::mt19937 random(7);
  std::string garbage(256 * 1024, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  InstallScript script = LoadFile(garbage);
  ExpectDefaults(script);
}

TEST(BadScript, NoSections) {
  InstallScript script = LoadFile("Folder=Games\nHeader=Nope\nFile #0=1\njust text\n");
  ExpectDefaults(script);
  EXPECT_TRUE(script.Settings.FileList.empty());
}

TEST(BadScript, OnlyCarriageReturns) {
  InstallScript script = LoadFile("[Setup - Main]\rFolder=Games\r[Files]\rA=a.exe~<INSTALLDIR>\r");
  EXPECT_EQ(script.Settings.ProgramFolder, "Games");
  EXPECT_EQ(script.Settings.FileList, std::vector<std::string>{"a.exe~<INSTALLDIR>~"});
}

TEST(BadScript, TenMegabytesOfKeys) {
  // One huge list section and a huge overwrite section: the key-name buffer
  // bounds the list, and the lookups must not grow with the section's size.
  std::string content = "[Setup - Main]\nFolder=Big\n[Files]\n";
  std::string overwrite = "[Files - OverWrite]\n";
  int i = 0;
  while (content.size() + overwrite.size() < 10 * 1024 * 1024 + 4096) {
    content += "k" + std::to_string(i) + "=file" + std::to_string(i) + ".dat~<INSTALLDIR>\n";
    overwrite += "x" + std::to_string(i) + "=1\n";
    ++i;
  }
  content += overwrite;
  ASSERT_GE(content.size(), 10u * 1024 * 1024);
  InstallScript script = Parse(content);
  EXPECT_EQ(script.Settings.ProgramFolder, "Big");
  ASSERT_FALSE(script.Settings.FileList.empty());
  EXPECT_LT(script.Settings.FileList.size(), 8192u);
  EXPECT_EQ(script.Settings.FileList[0], "file0.dat~<INSTALLDIR>~");
}

TEST(BadScript, LinesOfAHundredThousandCharacters) {
  std::string longText(100000, 'a');
  InstallScript script = Parse("[Setup - Main]\nHeader=" + longText + "\n" + longText + "\n[" + longText +
                                  "]\n" + longText + "=" + longText + "\n[Directories]\n" + longText +
                                  "=x\nd=" + longText + "\n");
  EXPECT_EQ(script.Screen.Header.Caption, longText.substr(0, 1023));
  // The 100,000-character key name does not fit the key-name buffer, and ends the list.
  EXPECT_TRUE(script.Settings.DirectoryList.empty());
}

TEST(BadScript, EmptyAndBlankFiles) {
  ExpectDefaults(LoadFile(""));
  ExpectDefaults(LoadFile("\n\r\n   \t\n"));
  ExpectDefaults(LoadFile(std::string(1000, '\0')));
  ExpectDefaults(LoadFile("[[[[]]]]\n[\n]\n==\n;"));
}

}  // namespace
}  // namespace zub
