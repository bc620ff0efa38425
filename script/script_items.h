// The syntax of list items, shared by the wizard, the install run, the
// registry and INI phase and `zub`.
//
// An item is a text of fields separated by "~", taken from left to right with
// SplitAtChar: each field is the text before the next "~"; the last field a
// reader names is everything that is left, "~" included. When no "~" is left
// the field is the whole remaining text and the text stays as it is, so an
// item with too few separators repeats its last text in every missing field
// (a five-field shortcut item has its fifth field also as its folder).
#pragma once

#include <string>
#include <vector>

namespace zub {

// The first count fields of item (count >= 1) under the rule above.
std::vector<std::string> ItemFields(const std::string& item, size_t count);

// The flag fields ("X" offers / asks) compare exactly with the single upper-case letter.
inline bool IsFlagSet(const std::string& field) { return field == "X"; }

// The macro a shortcut, INI or registry entry or "Launch" refers to: the text
// up to and including its first ">" (empty when there is none).
std::string ItemMacro(const std::string& text);

// The text after the first ">" (all of it when there is none): the program's
// path relative to its directory, as the wizard shows it.
std::string TextAfterMacro(const std::string& text);

// The file-name part of a file item's source field (after the last "\" or ":"):
// the name the file has in the work folder.
std::string ItemFileName(const std::string& source);

// [Directories] item: macro~path.
struct DirectoryItem {
  std::string Macro;
  std::string Path;
};
DirectoryItem ParseDirectoryItem(const std::string& item);

// [Files] / [WorkStation] item: source~macro~overwrite.
struct FileItem {
  std::string Source;  // as written; see ItemFileName
  std::string Macro;   // the target directory's macro, a whole field
  bool AskOverwrite = false;
};
FileItem ParseFileItem(const std::string& item);

// [Desktop] item: name~program~desktop~startmenu~icon~folder.
struct ShortcutItem {
  std::string Name;
  std::string Program;  // macro + path; see ItemMacro / TextAfterMacro
  bool Desktop = false;
  bool StartMenu = false;
  std::string Icon;     // only its text after the first ">" is used
  std::string Folder;
};
ShortcutItem ParseShortcutItem(const std::string& item);

// [INI - Setup] item: target~section~key~value (the value takes the rest).
struct RegIniItem {
  std::string Target;   // an INI file when its upper-case form contains ".INI", else a registry key
  std::string Section;  // INI section or registry sub-key
  std::string Key;
  std::string Value;
};
RegIniItem ParseRegIniItem(const std::string& item);
// The item written back as target~section~key~value.
std::string FormatRegIniItem(const RegIniItem& item);

// Whether a [INI - Setup] target names an INI file rather than a registry key.
bool IsIniTarget(const std::string& target);

}  // namespace zub
