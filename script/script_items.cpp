/*
 * Turns "~"-separated list items into typed records and back, and splits a macro (up to the first
 * ">") from the text after it. Every Parse function takes its fields from ItemFields and indexes
 * them by the fixed count it asks for, so each relies on getting exactly that many fields back.
 */
#include "script/script_items.h"

#include "base/ansi_string.h"
#include "base/path.h"

namespace zub {

std::vector<std::string> ItemFields(const std::string& item, size_t count) {
  std::vector<std::string> fields;
  if (count == 0) return fields;
  std::string rest = item;
  // Each split takes one field off rest; with no "~" left, rest stays whole, so "a~b" read as
  // three fields gives a, b, b.
  for (size_t i = 1; i < count; ++i) fields.push_back(SplitAtChar(rest, '~'));
  fields.push_back(rest);
  return fields;
}

std::string ItemMacro(const std::string& text) {
  size_t p = text.find('>');
  // "<INSTALLDIR>prog.exe" gives "<INSTALLDIR>" here, ">" kept, and "prog.exe" from
  // TextAfterMacro.
  return p == std::string::npos ? std::string() : text.substr(0, p + 1);
}

std::string TextAfterMacro(const std::string& text) {
  size_t p = text.find('>');
  return p == std::string::npos ? text : text.substr(p + 1);
}

std::string ItemFileName(const std::string& source) { return ExtractFileName(source); }

DirectoryItem ParseDirectoryItem(const std::string& item) {
  std::vector<std::string> f = ItemFields(item, 2);
  return DirectoryItem{f[0], f[1]};
}

FileItem ParseFileItem(const std::string& item) {
  std::vector<std::string> f = ItemFields(item, 3);
  return FileItem{f[0], f[1], IsFlagSet(f[2])};
}

ShortcutItem ParseShortcutItem(const std::string& item) {
  std::vector<std::string> f = ItemFields(item, 6);
  return ShortcutItem{f[0], f[1], IsFlagSet(f[2]), IsFlagSet(f[3]), f[4], f[5]};
}

RegIniItem ParseRegIniItem(const std::string& item) {
  std::vector<std::string> f = ItemFields(item, 4);
  return RegIniItem{f[0], f[1], f[2], f[3]};
}

std::string FormatRegIniItem(const RegIniItem& item) {
  return item.Target + "~" + item.Section + "~" + item.Key + "~" + item.Value;
}

// Upper-casing the target first makes ".ini" and ".Ini" match too.
bool IsIniTarget(const std::string& target) { return Pos(".INI", UpperCase(target)) != 0; }

}  // namespace zub
