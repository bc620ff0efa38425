// Reading an INI-syntax profile file (the install script) the way the Windows
// profile-string functions read it. Two sources stand behind one interface:
// the Windows functions themselves (WinProfileSource, Windows builds only) and
// our own reader (ProfileReaderSource, every build), which follows the same
// rules so that `zub` and the native tests see a script exactly as
// install.exe does.
//
// The rules both sources keep (checked against each other under Wine):
// - Lines end at CR, LF or any run of them. Blanks (space, tab, VT, FF, ^Z)
//   around a line, a section name, a key name and a value are dropped.
// - "[name]" starts a section; the name runs to the LAST "]" of the line and
//   anything after it is ignored. A line beginning with "[" without a "]" is
//   an ordinary line. Lines before the first section belong to a section
//   with the empty name.
// - A line beginning with ";" (after blanks) is a comment.
// - "key=value" splits at the first "="; a line without "=" is an entry
//   without a value: it is listed by ReadSectionLines but not by
//   ReadKeyNames, and ReadString gives the default for it.
// - Section and key names are matched without regard to ASCII letter case,
//   as whole strings, after dropping blanks around the name asked for. Only
//   the first of several sections with the same name is ever seen; within a
//   section the first of several equal keys answers ReadString, but every
//   one is listed.
// - A zero byte ends the name or value it stands in.
// - Entries without a name ("=x"): of several in a row only the first is
//   kept, and a section whose first key name is empty lists no key names.
//   (Seen under Wine; scripts have no business containing such lines.)
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zub {

// The length of the value buffer the script is read with: values come back
// with at most kProfileValueBufferSize - 1 characters.
constexpr size_t kProfileValueBufferSize = 1024;

// One opened profile file. Reading never fails: a missing or unreadable file
// reads as empty.
class ProfileFile {
 public:
  virtual ~ProfileFile() = default;

  // The value of key in section, or defaultValue when the section or key is
  // missing or the entry has no "=". Exactly what the profile-string function
  // gives into a buffer of kProfileValueBufferSize characters: trailing
  // spaces of the default are dropped; a value (or default) of two or more
  // characters that starts and ends with the same quote (' or ") loses that
  // pair; the result is cut to 1023 characters. (A quoted value whose inner
  // text is exactly 1023 characters long comes back as 1022: the Windows
  // function drops the last character it copied in place of the quote.)
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) = 0;

  // Every key name of the section that has a "=", in file order, duplicates
  // kept, with no size limit (the script loader applies its own limit, see
  // LimitKeyNames). Comment lines and lines without "=" are not listed.
  virtual std::vector<std::string> ReadKeyNames(const std::string& section) = 0;

  // Every entry line of the section in file order: "name=value" for entries
  // with a "=" (the value as it stands, quotes kept, blanks around name and
  // value dropped) and "name" alone for lines without one. Comments are left
  // out. No size limit.
  virtual std::vector<std::string> ReadSectionLines(const std::string& section) = 0;
};

class ProfileSource {
 public:
  virtual ~ProfileSource() = default;
  // Opens the profile file at path (a full Windows path). Never fails.
  virtual std::unique_ptr<ProfileFile> Open(const std::string& path) = 0;
};

// Keeps the leading names that fit, each with its terminating zero, into a
// key-name buffer of bufferSize bytes as the Windows function fills it (the
// last two bytes are kept for the closing zeros). A name that would only fit
// in part is dropped with everything after it.
std::vector<std::string> LimitKeyNames(std::vector<std::string> names, size_t bufferSize);

}  // namespace zub
