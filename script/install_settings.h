// The install script (install.cfg) and what loading it gives the rest of the
// program:
//
//   ProfileReaderSource source;            // or WinProfileSource inside install.exe
//   InstallScript script = LoadInstallScript(source, SourceDir + "install.cfg");
//
// - script.Settings: the InstallSettings (plain settings and the six lists),
//   owned by the main screen for the whole run.
// - script.Screen: the header lines, their fonts and shadows and the gradient
//   colours, for the main screen to put on its controls (and its own colour,
//   which is the gradient's start colour).
// - script.Finish and script.SkipWarningPage: the wizard's initial finishing
//   choice and whether the load presses Next once before the wizard is shown.
//
// Loading never fails: a missing or unreadable script gives every default and
// empty lists; a value that is not a valid number gives its key's default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/profile_source.h"

namespace zub {

// The settings of [Setup - Main] and the six lists. Every list item is a text
// of fields separated by "~" (see script_items.h); items keep the order of the
// keys in the file, repeats are kept, nothing is sorted.
struct InstallSettings {
  int32_t InstallDisks = 0;                    // "Install Disks" (stored only)
  std::string InstallDir;                      // "Install Dir": proposed destination below RootDir
  std::string LaunchProgram;                   // "Launch": macro + path, e.g. <INSTALLDIR>prog.exe
  std::string ProgramFolder = "Accessories";   // "Folder": empty (key present, no value) skips the folders page
  bool AddToProgramFiles = false;              // "Add to Program Files"
  bool ShowWarningScreen = true;               // "Show Warning Screen"
  bool ShowReBoot = true;                      // "Show Re-Boot"
  bool WorkStationPrompt = false;              // "Work Station Prompt"
  std::string BitmapFile;                      // "Bitmap File": picture in the payload
  bool AlignCenter = false;                    // "Align Center"
  bool AlignLeft = true;                       // "Align Left"
  bool AlignRight = false;                     // "Align Right" (stored only)
  std::string Version;                         // "Version": DisplayVersion of the uninstall entry (optional)
  std::string Publisher;                       // "Publisher": Publisher of the uninstall entry (optional)

  // [Directories]: macro~path
  std::vector<std::string> DirectoryList;
  // [Files]: source~macro~ plus "X" when [Files - OverWrite] "File #<position>" is true
  std::vector<std::string> FileList;
  // [Desktop]: name~program~desktop~startmenu~icon~folder
  std::vector<std::string> ShortcutList;
  // [INI - Setup]: target~section~key~value
  std::vector<std::string> RegIniList;
  // [WorkStation]: source~macro (no field added)
  std::vector<std::string> WorkStationList;
  // [AUTOEXEC.BAT]: each line of the section up to its first "="
  std::vector<std::string> AutoexecList;
};

// The sections the load reads.
extern const char* const kMainSection;  // "Setup - Main"
extern const char* const kDirectoriesSection;
extern const char* const kFilesSection;
extern const char* const kFilesOverWriteSection;
extern const char* const kDesktopSection;
extern const char* const kIniSetupSection;
extern const char* const kWorkStationSection;
extern const char* const kAutoexecSection;
// All of them, in the order the load reads them.
const std::vector<std::string>& ScriptSections();

// How the load reads the value of a key.
enum class ScriptValueType { Text, Integer, Boolean, Colour };
struct ScriptKey {
  const char* Name;
  ScriptValueType Type;
};
// The keys of [Setup - Main], in the order the load reads them.
const std::vector<ScriptKey>& MainSectionKeys();

// Colours are 32-bit integers in the Windows form $00BBGGRR (255 is red,
// $FF0000 blue); a value with the top byte $80 is a system colour code.
using ScriptColor = uint32_t;

constexpr ScriptColor kScriptBlack = 0x000000;
constexpr ScriptColor kScriptWhite = 0xFFFFFF;
constexpr ScriptColor kScriptBlue = 0xFF0000;

// One header line of the main screen.
struct HeaderLook {
  std::string Caption;
  std::string FontName;
  int32_t FontSize = 0;  // points
  ScriptColor FontColor = kScriptBlack;
  ScriptColor ShadowColor = kScriptWhite;
};

// What the script sets on the main screen. Each value is read with the
// control's current value as its default, so a script without the key leaves
// the control as it was.
struct MainScreenLook {
  ScriptColor DitherFrom = kScriptBlue;  // "Dither From": top colour of the gradient, also the window colour
  ScriptColor DitherTo = kScriptBlack;   // "Dither To": bottom colour
  HeaderLook Header;                     // "Header", "Header Font Name/Size/Color/Shadow"
  HeaderLook Header2;                    // "Header2", "Header2 Font Name/Size/Color/Shadow"
};

// The caption of the first header line before a script is loaded.
extern const char* const kBuiltInHeader;
// The built-in credit line of the second header line.
extern const char* const kBuiltInHeader2;

// The main screen's controls as they are created: blue to black, "Impact"
// 26 points black on a white shadow, "Times New Roman" 10 points black on white.
MainScreenLook BuiltInMainScreenLook();

// The wizard's finishing choice as the load presets it. Exactly one of the
// three options is selected.
struct FinishingChoice {
  bool RebootVisible = true;   // rebootChoice.Visible
  bool LaunchEnabled = true;   // launchChoice.Enabled
  bool LaunchSelected = false; // launchChoice.Checked
  bool ReturnSelected = false; // returnChoice.Checked
  bool RebootSelected = false; // rebootChoice.Checked
};

// The launch option is preselected when LaunchProgram names a program other
// than a setup ("SETUP." in its upper-case form); otherwise it is disabled and
// the restart option (when shown) or the return option is preselected.
FinishingChoice PresetFinishingChoice(const InstallSettings& settings);

struct InstallScript {
  InstallSettings Settings;
  MainScreenLook Screen;
  FinishingChoice Finish;
  // True when "Show Warning Screen" is false: the wizard presses Next once
  // (NextClick) before it is first shown.
  bool SkipWarningPage = false;
};

// Loads the script at path (SourceDir + "install.cfg"). current holds the
// main screen's values before the load: the defaults of the header, font and
// colour keys.
InstallScript LoadInstallScript(ProfileSource& source, const std::string& path,
                                const MainScreenLook& current = BuiltInMainScreenLook());

// The same on a file that is already open.
InstallScript ReadInstallScript(ProfileFile& file,
                                const MainScreenLook& current = BuiltInMainScreenLook());

// The size of the key-name buffer each list section is read with.
constexpr size_t kKeyNameBufferSize = 8192;

// Integer values: decimal (with an optional sign), "$" hexadecimal, or "0x"/"0X"
// hexadecimal (turned into "$" when longer than two characters). Returns false
// for anything else, the empty text included.
bool ParseScriptInteger(const std::string& text, int32_t& value);

// Reads an integer, boolean (non-zero is true) or colour key; anything that is
// not an integer gives the default.
int32_t ReadScriptInteger(ProfileFile& file, const std::string& section, const std::string& key,
                          int32_t defaultValue);
bool ReadScriptBool(ProfileFile& file, const std::string& section, const std::string& key,
                    bool defaultValue);
ScriptColor ReadScriptColor(ProfileFile& file, const std::string& section, const std::string& key,
                            ScriptColor defaultValue);

}  // namespace zub
