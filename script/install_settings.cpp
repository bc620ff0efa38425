/*
 * Reads an install script into an InstallScript. ReadInstallScript reads the [Setup - Main] keys
 * through ReadScriptInteger, ReadScriptBool and ReadScriptColor, which all parse with
 * ParseScriptInteger and fall back to a default when the text does not parse. Settings fall back
 * to InstallSettings' own initial values, but the screen look falls back to the caller's current
 * look. Each list section becomes its values in the order ReadKeyNames gives, capped by
 * LimitKeyNames, and the file list is flagged from [Files - OverWrite] by position. The finishing
 * choice and the warning-page skip are derived last, from the settings already read.
 */
#include "script/install_settings.h"

#include "base/ansi_string.h"

namespace zub {

const char* const kBuiltInHeader = "Zub - Zubcraft 32Bit v1.0";
const char* const kBuiltInHeader2 = "Installation made with Zubcraft";

const char* const kMainSection = "Setup - Main";
const char* const kDirectoriesSection = "Directories";
const char* const kFilesSection = "Files";
const char* const kFilesOverWriteSection = "Files - OverWrite";
const char* const kDesktopSection = "Desktop";
const char* const kIniSetupSection = "INI - Setup";
const char* const kWorkStationSection = "WorkStation";
const char* const kAutoexecSection = "AUTOEXEC.BAT";

const std::vector<std::string>& ScriptSections() {
  static const std::vector<std::string> sections = {
      kMainSection,    kDirectoriesSection, kFilesSection,       kFilesOverWriteSection,
      kDesktopSection, kIniSetupSection,    kWorkStationSection, kAutoexecSection};
  return sections;
}

// Lists every main-section key with its value type. ReadInstallScript reads the same names as
// literal strings, so only manual care keeps the two in step.
const std::vector<ScriptKey>& MainSectionKeys() {
  using T = ScriptValueType;
  static const std::vector<ScriptKey> keys = {
      {"Install Disks", T::Integer},       {"Install Dir", T::Text},          {"Launch", T::Text},
      {"Folder", T::Text},                 {"Add to Program Files", T::Boolean}, {"Show Warning Screen", T::Boolean},
      {"Show Re-Boot", T::Boolean},        {"Work Station Prompt", T::Boolean},  {"Bitmap File", T::Text},
      {"Align Center", T::Boolean},        {"Align Left", T::Boolean},        {"Align Right", T::Boolean},
      {"Version", T::Text},                {"Publisher", T::Text},            {"Dither From", T::Colour},
      {"Dither To", T::Colour},            {"Header", T::Text},               {"Header Font Name", T::Text},
      {"Header Font Size", T::Integer},    {"Header Font Color", T::Colour},  {"Header Font Shadow", T::Colour},
      {"Header2", T::Text},                {"Header2 Font Name", T::Text},    {"Header2 Font Size", T::Integer},
      {"Header2 Font Color", T::Colour},   {"Header2 Font Shadow", T::Colour},
  };
  return keys;
}

namespace {

// -1 marks a character that is not hex. ParseScriptInteger then refuses the whole text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One list section: its key names (as many as the buffer holds), each turned into
// the value it names.
std::vector<std::string> ReadListValues(ProfileFile& file, const std::string& section) {
  // The names are capped with kKeyNameBufferSize before any value is read, so keys past the cap
  // are never looked up.
  std::vector<std::string> keys = LimitKeyNames(file.ReadKeyNames(section), kKeyNameBufferSize);
  std::vector<std::string> values;
  values.reserve(keys.size());
  for (const std::string& key : keys) values.push_back(file.ReadString(section, key, ""));
  return values;
}

// Each of the five parts falls back to the matching part of current, so a script can change only
// the font size and keep the caption, font and colours.
HeaderLook ReadHeader(ProfileFile& file, const std::string& prefix, const HeaderLook& current) {
  HeaderLook look;
  look.Caption = file.ReadString(kMainSection, prefix, current.Caption);
  look.FontName = file.ReadString(kMainSection, prefix + " Font Name", current.FontName);
  look.FontSize = ReadScriptInteger(file, kMainSection, prefix + " Font Size", current.FontSize);
  look.FontColor = ReadScriptColor(file, kMainSection, prefix + " Font Color", current.FontColor);
  look.ShadowColor = ReadScriptColor(file, kMainSection, prefix + " Font Shadow", current.ShadowColor);
  return look;
}

}  // namespace

// Accepts leading spaces, an optional sign, then decimal digits or "$"-prefixed hex. Trailing
// characters, empty text or a lone sign fail and leave value untouched. "0x" is rewritten to "$"
// only when it opens the text, so "-$10" gives -16 while " 0x10" and "-0x10" fail.
bool ParseScriptInteger(const std::string& input, int32_t& value) {
  std::string text = input;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text = "$" + text.substr(2);
  }
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return false;

  uint64_t magnitude = 0;
  if (text[i] == '$') {
    if (++i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) return false;
      magnitude = magnitude * 16 + static_cast<uint64_t>(d);
      // Checked on every digit so magnitude cannot overflow. A value above 32 bits fails, although
      // leading zeros beyond eight digits do not.
      if (magnitude > 0xFFFFFFFFull) return false;
    }
    // Hexadecimal covers the full 32 bits: $FFFFFFFF is -1.
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Negation wraps modulo 2^32: "-$1" gives bits $FFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    // The limit allows 2147483648 only so that "-2147483648" can parse. The next line refuses it
    // without a minus.
    if (magnitude > 0x80000000ull) return false;
  }
  if (!negative && magnitude > 0x7FFFFFFFull) return false;
  // Negating in int64_t keeps 2147483648 from overflowing before the cast to int32_t.
  value = negative ? static_cast<int32_t>(0 - static_cast<int64_t>(magnitude))
                   : static_cast<int32_t>(magnitude);
  return true;
}

int32_t ReadScriptInteger(ProfileFile& file, const std::string& section, const std::string& key,
                          int32_t defaultValue) {
  int32_t value = 0;
  // A missing key reads as "", which does not parse, so it gives defaultValue just as bad text
  // does.
  return ParseScriptInteger(file.ReadString(section, key, ""), value) ? value : defaultValue;
}

bool ReadScriptBool(ProfileFile& file, const std::string& section, const std::string& key,
                    bool defaultValue) {
  // Any nonzero integer is true. "yes" or "true" does not parse and gives defaultValue.
  return ReadScriptInteger(file, section, key, defaultValue ? 1 : 0) != 0;
}

ScriptColor ReadScriptColor(ProfileFile& file, const std::string& section, const std::string& key,
                            ScriptColor defaultValue) {
  // A colour is its integer value cast, so both hex like "$FF0000" and decimal text are accepted.
  return static_cast<ScriptColor>(
      ReadScriptInteger(file, section, key, static_cast<int32_t>(defaultValue)));
}

// The fallback look: a dither from kScriptBlue to kScriptBlack, and two header lines with the
// built-in captions, fonts and colours.
MainScreenLook BuiltInMainScreenLook() {
  MainScreenLook look;
  look.DitherFrom = kScriptBlue;
  look.DitherTo = kScriptBlack;
  look.Header = HeaderLook{kBuiltInHeader, "Impact", 26, kScriptBlack, kScriptWhite};
  look.Header2 = HeaderLook{kBuiltInHeader2, "Times New Roman", 10, kScriptBlack, kScriptWhite};
  return look;
}

FinishingChoice PresetFinishingChoice(const InstallSettings& settings) {
  FinishingChoice choice;
  choice.RebootVisible = settings.ShowReBoot;
  // Launch is preselected only for a non-empty program where Pos gives 0 for "SETUP." in its
  // upper-cased text. Otherwise launch is disabled and return or reboot is selected instead.
  if (!settings.LaunchProgram.empty() && Pos("SETUP.", UpperCase(settings.LaunchProgram)) == 0) {
    choice.LaunchSelected = true;
  } else {
    choice.LaunchEnabled = false;
    // The restart option, when shown, takes the selection from the return option.
    choice.RebootSelected = settings.ShowReBoot;
    choice.ReturnSelected = !settings.ShowReBoot;
  }
  return choice;
}

InstallScript ReadInstallScript(ProfileFile& file, const MainScreenLook& current) {
  InstallScript script;
  InstallSettings& s = script.Settings;
  // A default-constructed InstallSettings, so any missing or unparsable key keeps the struct's own
  // initial value.
  const InstallSettings defaults;

  s.InstallDisks = ReadScriptInteger(file, kMainSection, "Install Disks", defaults.InstallDisks);
  s.InstallDir = file.ReadString(kMainSection, "Install Dir", defaults.InstallDir);
  s.LaunchProgram = file.ReadString(kMainSection, "Launch", defaults.LaunchProgram);
  s.ProgramFolder = file.ReadString(kMainSection, "Folder", defaults.ProgramFolder);
  s.AddToProgramFiles = ReadScriptBool(file, kMainSection, "Add to Program Files", defaults.AddToProgramFiles);
  s.ShowWarningScreen = ReadScriptBool(file, kMainSection, "Show Warning Screen", defaults.ShowWarningScreen);
  s.ShowReBoot = ReadScriptBool(file, kMainSection, "Show Re-Boot", defaults.ShowReBoot);
  s.WorkStationPrompt = ReadScriptBool(file, kMainSection, "Work Station Prompt", defaults.WorkStationPrompt);
  s.BitmapFile = file.ReadString(kMainSection, "Bitmap File", defaults.BitmapFile);
  s.AlignCenter = ReadScriptBool(file, kMainSection, "Align Center", defaults.AlignCenter);
  s.AlignLeft = ReadScriptBool(file, kMainSection, "Align Left", defaults.AlignLeft);
  s.AlignRight = ReadScriptBool(file, kMainSection, "Align Right", defaults.AlignRight);
  s.Version = file.ReadString(kMainSection, "Version", defaults.Version);
  s.Publisher = file.ReadString(kMainSection, "Publisher", defaults.Publisher);

  // Falls back to current, not to a fixed default, so a script overrides only the parts of the
  // look it names.
  script.Screen.DitherFrom = ReadScriptColor(file, kMainSection, "Dither From", current.DitherFrom);
  script.Screen.DitherTo = ReadScriptColor(file, kMainSection, "Dither To", current.DitherTo);
  script.Screen.Header = ReadHeader(file, "Header", current.Header);
  script.Screen.Header2 = ReadHeader(file, "Header2", current.Header2);

  s.DirectoryList = ReadListValues(file, kDirectoriesSection);
  s.FileList = ReadListValues(file, kFilesSection);
  // The overwrite flag belongs to the entry's position, whatever its key is called.
  for (size_t i = 0; i < s.FileList.size(); ++i) {
    bool ask = ReadScriptBool(file, kFilesOverWriteSection, "File #" + std::to_string(i), false);
    s.FileList[i] += ask ? "~X" : "~";
  }
  s.ShortcutList = ReadListValues(file, kDesktopSection);
  s.RegIniList = ReadListValues(file, kIniSetupSection);
  s.WorkStationList = ReadListValues(file, kWorkStationSection);

  // AUTOEXEC.BAT lines are commands, not key=value pairs: many have no "=" at all
  // and would be skipped by the key-name list, so the whole lines are read and
  // each is cut where a key name would end.
  std::vector<std::string> lines;
  for (const std::string& line : file.ReadSectionLines(kAutoexecSection)) {
    // When find returns npos, substr keeps the whole line, so lines without "=" survive intact.
    lines.push_back(line.substr(0, line.find('=')));
  }
  // Capped the same way as the key-name lists so the AUTOEXEC.BAT entries stay consistent with the
  // other list sections.
  s.AutoexecList = LimitKeyNames(std::move(lines), kKeyNameBufferSize);

  script.Finish = PresetFinishingChoice(s);
  // The warning page is skipped exactly when Show Warning Screen reads false.
  script.SkipWarningPage = !s.ShowWarningScreen;
  return script;
}

InstallScript LoadInstallScript(ProfileSource& source, const std::string& path,
                                const MainScreenLook& current) {
  // The opened file lives only for this call and is released when the script has been read.
  std::unique_ptr<ProfileFile> file = source.Open(path);
  return ReadInstallScript(*file, current);
}

}  // namespace zub
