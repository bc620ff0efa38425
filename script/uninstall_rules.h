// The rules by which an uninstall matches its records against what it finds:
// file patterns, the AUTOEXEC.BAT block, PATH entries, registry keys that are
// never removed, the order in which folders go.
#pragma once

#include <string>
#include <vector>

namespace zub {

// The lines that frame the block an install appends to AUTOEXEC.BAT.
inline constexpr char kAutoexecBlockStart[] = "REM - Starting Zubcraft Update";
inline constexpr char kAutoexecBlockEnd[] = "REM - End of Zubcraft";

// True when the last part of a path holds "*" or "?".
bool HasWildcards(const std::string& path);

// Whether a file name matches a pattern of one folder ("*.*", "Name.*",
// "*.txt", "a?c.dat"): letter case is not looked at; "*" stands for any run of
// characters, "?" for one; a pattern that ends in ".*" also takes the name
// without a dot ("Name.*" takes "Name"), as Windows does. Patterns never
// reach into sub-folders: the name is one name.
bool MatchesFilePattern(const std::string& pattern, const std::string& name);

// What taking the recorded blocks out of an AUTOEXEC.BAT leaves.
struct AutoexecRemoval {
  bool Found = false;  // every block was there, intact
  std::string Text;    // the file without them; the input unchanged when !Found
  int BlocksRemoved = 0;
};

// Takes the recorded lines, split into blocks where each begins with
// kAutoexecBlockStart, out of text: the last block first, each at its last
// occurrence as consecutive lines equal byte for byte (line ends are not
// compared). Every other byte of the file stays where it was, line ends
// included, so other blocks and lines are kept exactly.
AutoexecRemoval RemoveAutoexecBlocks(const std::string& text, const std::vector<std::string>& recordedLines);

// True when text holds nothing but blanks and line ends.
bool HoldsNothingElse(const std::string& text);

// The entries of a ";"-separated list (a PATH value) as they stand, empty ones
// included: "a;;b" gives "a", "", "b".
std::vector<std::string> SplitPathEntries(const std::string& value);

// A ";"-separated list (a PATH value) without the given entries: for each, its
// last occurrence (letter case not looked at, blanks around an entry ignored)
// goes together with one separator; everything else stays as it was. Entries
// not found are added to notFound when it is given.
std::string RemovePathEntries(const std::string& value, const std::vector<std::string>& entries,
                              std::vector<std::string>* notFound = nullptr);

// Registry keys an uninstall never deletes, whatever the records say: a root
// itself (an empty path) and "Software".
bool IsProtectedRegistryKey(const std::string& keyPath);

// The directories (trailing "\" or not) in the order they can be removed: the
// deepest first; at the same depth the later recorded first.
std::vector<std::string> DeepestFirst(const std::vector<std::string>& directories);

// Whether path lies inside directory (or is it), letter case not looked at.
bool PathIsWithin(const std::string& path, const std::string& directory);

}  // namespace zub
