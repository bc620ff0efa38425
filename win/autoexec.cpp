/*
 * Builds the block of lines that is appended to the boot batch file. Each line is upper-cased, has
 * /Y added after COPY, and has <ROOT> and any known directory macros replaced. UpdateAutoexec
 * reads the existing file and saves its content as autoexec.zub in the same directory. It then
 * writes the file back with the new block appended and every line ending in CRLF. If the file does
 * not exist, no copy is made and the file ends up holding only the block.
 */
#include "win/autoexec.h"

#include "base/ansi_string.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/uninstall_rules.h"
#include "win/replace_file.h"
#include "win/routines.h"

namespace zub {

namespace {

// Replaces every known placeholder in line. At each "<" the longest run of
// adjacent bracketed names that is known wins, so a compound macro such as
// "<SUB2><WINDOWS>" is taken whole before its parts.
std::string ReplacePlaceholders(const std::string& line, const std::string& rootDir, const MacroResolver& resolve) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '<') {
      out += line[i++];
      continue;
    }
    // `ends` collects the end of each bracketed name in an unbroken run of names starting at `i`.
    // The run stops at the first character after a ">" that is not "<".
    std::vector<size_t> ends;
    for (size_t j = i; j < line.size() && line[j] == '<';) {
      size_t close = line.find('>', j + 1);
      if (close == std::string::npos) break;
      ends.push_back(close + 1);
      j = close + 1;
    }
    bool replaced = false;
    // The longest run is tried first. Example: for "<SUB2><WINDOWS>\X", "<SUB2><WINDOWS>" is tried
    // before "<SUB2>". When nothing is known, the "<" is copied and the scan moves on by one
    // character.
    for (size_t k = ends.size(); k-- > 0 && !replaced;) {
      const std::string token = line.substr(i, ends[k] - i);
      std::optional<std::string> path;
      if (token == "<ROOT>") {
        out += rootDir;
        replaced = true;
      } else if (resolve && (path = resolve(token))) {
        // Paths from the resolver are written in short form. <ROOT> is inserted exactly as given.
        out += ShortPathOf(*path);
        replaced = true;
      }
      if (replaced) i = ends[k];
    }
    if (!replaced) out += line[i++];
  }
  return out;
}

}  // namespace

MacroResolver DirMacroResolver(std::vector<std::string> macros, std::vector<std::string> paths) {
  return [macros = std::move(macros), paths = std::move(paths)](const std::string& macro) -> std::optional<std::string> {
    // Macros and paths are paired by index, and any extra entries in the longer list are ignored.
    // An empty macro never matches, and for a repeated macro the first pairing wins.
    for (size_t i = 0; i < macros.size() && i < paths.size(); ++i)
      if (!macros[i].empty() && macros[i] == macro) return paths[i];
    return std::nullopt;
  };
}

std::vector<std::string> BuildAutoexecBlock(const std::vector<std::string>& lines, const std::string& rootDir,
                                            const MacroResolver& resolve) {
  std::vector<std::string> block;
  block.push_back(kAutoexecBlockStart);
  for (const std::string& line : lines) {
    // Lines are upper-cased before macros are replaced, so macro names are looked up in upper
    // case.
    std::string l = UpperCase(line);
    // Keeps COPY from stopping the boot to ask before it overwrites.
    if (Pos("COPY ", l) != 0) l.insert(Pos("COPY", l) - 1 + 4, "/Y");
    if (l.find('<') != std::string::npos) l = ReplacePlaceholders(l, rootDir, resolve);
    block.push_back(l);
  }
  block.push_back(kAutoexecBlockEnd);
  return block;
}

std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // CR, LF or CRLF each end one line. An empty line between two line ends is kept, and a line
    // end at the very end adds no empty line. Example: "A\r\n\r\nB" gives "A", "" and "B".
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

static std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  // Every line, including the last, is followed by CRLF.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void UpdateAutoexec(const std::vector<std::string>& lines, const std::string& rootDir, const MacroResolver& resolve,
                    const std::string& autoexecPath) {
  FileSystem& fs = FileSys();
  std::vector<std::string> content;
  if (fs.GetAttributes(autoexecPath) != kInvalidFileAttributes) {
    std::string text;
    {
      auto in = fs.OpenRead(autoexecPath, ShareMode::DenyWrite);
      text.resize(static_cast<size_t>(in->Size()));
      if (!text.empty()) in->ReadBuffer(&text[0], static_cast<int32_t>(text.size()));
    }
    content = SplitTextLines(text);
    // The copy is overwritten on every call and holds the old content with its line ends
    // normalised.
    ReplaceFileContent(ExtractFilePath(autoexecPath) + "autoexec.zub", JoinLines(content));
  }
  // Lines already in the file, including blocks from earlier calls, are kept. Each call appends
  // one more block after them.
  for (std::string& line : BuildAutoexecBlock(lines, rootDir, resolve)) content.push_back(std::move(line));
  ReplaceFileContent(autoexecPath, JoinLines(content));
}

}  // namespace zub
