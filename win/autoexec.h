// The AUTOEXEC.BAT update: the install's lines go at the end of the file as one
// block between two REM lines, after the old file has been saved as
// "autoexec.zub" beside it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zub {

// Gives the directory path for a directory macro such as "<INSTALLDIR>"
// (upper-cased, brackets included), or nothing for a name that is no macro.
using MacroResolver = std::function<std::optional<std::string>(const std::string& macro)>;

// A resolver over the install run's parallel lists of directory macros and
// their paths: the first equal macro gives its path; an empty macro never matches.
MacroResolver DirMacroResolver(std::vector<std::string> macros, std::vector<std::string> paths);

// The block for lines: "REM - Starting Zubcraft Update", each line upper-cased
// with "/Y" after the first "COPY" of a line holding "COPY " and every
// placeholder replaced ("<ROOT>" by rootDir, a macro by the short form of its
// directory, or the long form when the directory has none), then
// "REM - End of Zubcraft". A "<" that starts no known placeholder stays.
std::vector<std::string> BuildAutoexecBlock(const std::vector<std::string>& lines, const std::string& rootDir,
                                            const MacroResolver& resolve);

// Appends the block for lines to the file autoexecPath (lines end in CR LF;
// the old lines are kept as they were). The old content is saved first as
// "autoexec.zub" in the same directory; a missing file counts as empty and gets
// no backup. The file is replaced only by a complete new version. Raises
// EFOpenError ("Cannot open file %s") when the file exists but cannot be read,
// and EFCreateError ("Cannot create file %s") when the backup or the new file
// cannot be written; the file is then as it was.
void UpdateAutoexec(const std::vector<std::string>& lines, const std::string& rootDir, const MacroResolver& resolve,
                    const std::string& autoexecPath);

// Splits a text file's content into lines at CR LF, LF or CR; a last line
// without an end counts, an empty text has no lines.
std::vector<std::string> SplitTextLines(const std::string& text);

}  // namespace zub
