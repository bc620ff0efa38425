#include "script/uninstall_command_line.h"

#include <cstdlib>

#include "base/ansi_string.h"

namespace zub {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Token {
  size_t Start, End;  // in the text, quotes included
  std::string Text;   // quotes taken out
};

// Splits at blanks outside quotes.
std::vector<Token> Tokens(const std::string& text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    Token t{i, i, ""};
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      if (text[i] == '"')
        quoted = !quoted;
      else
        t.Text += text[i];
      ++i;
    }
    t.End = i;
    tokens.push_back(t);
  }
  return tokens;
}

// Takes a known option into c; false for an argument that is no option.
bool TakeOption(const std::string& arg, UninstallCommandLine& c) {
  if (arg.empty() || arg[0] != '/') return false;
  std::string value;
  if (SameText(arg, "/SILENT")) {
    c.Silent = true;
  } else if (OptionValue(arg, "/LOG", value)) {
    c.HasLog = true;
    c.LogFile = value;
  } else if (OptionValue(arg, "/CLEANUP", value)) {
    c.Cleanup = true;
    c.CleanupProcess = std::strtoul(value.c_str(), nullptr, 10);
  } else {
    throw EUninstallOption(UninstallOptionMessage(arg));
  }
  return true;
}

// Where the program path ends in the command line; the path goes to program.
size_t ProgramEnd(const std::string& line, const std::function<bool(const std::string&)>& isFile,
                  std::string& program) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    size_t close = line.find('"', i + 1);
    if (close == std::string::npos) close = line.size();
    program = line.substr(i + 1, close - i - 1);
    return close < line.size() ? close + 1 : close;
  }
  // Unquoted: the first prefix ending at a blank (or the end) that names a file.
  const size_t begin = i;
  for (size_t end = begin; end <= line.size(); ++end) {
    if (end < line.size() && !IsBlank(line[end])) continue;
    if (end == begin) continue;
    const std::string candidate = line.substr(begin, end - begin);
    if (isFile && (isFile(candidate) || isFile(candidate + ".exe"))) {
      program = candidate;
      return end;
    }
  }
  // Nothing names a file: the first blank ends it, as for any program.
  size_t end = begin;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  program = line.substr(begin, end - begin);
  return end;
}

}  // namespace

std::string UninstallOptionMessage(const std::string& option) {
  return "Unknown option " + option + " (known options: /SILENT, /LOG=file; the product title is given without \"/\")";
}

UninstallCommandLine ParseUninstallCommandLine(const std::string& commandLine,
                                               const std::function<bool(const std::string&)>& isFile) {
  UninstallCommandLine c;
  const size_t programEnd = ProgramEnd(commandLine, isFile, c.Program);
  const std::string rest = commandLine.substr(programEnd);
  std::vector<Token> tokens = Tokens(rest);
  size_t first = 0;
  size_t last = tokens.size();
  while (first < last && TakeOption(tokens[first].Text, c)) ++first;
  if (c.Cleanup) {
    // The temporary copy: every further argument is a path.
    for (size_t i = first; i < tokens.size(); ++i) c.CleanupPaths.push_back(tokens[i].Text);
    return c;
  }
  while (last > first && !tokens[last - 1].Text.empty() && tokens[last - 1].Text[0] == '/' &&
         TakeOption(tokens[last - 1].Text, c))
    --last;
  if (first < last) {
    std::string title = rest.substr(tokens[first].Start, tokens[last - 1].End - tokens[first].Start);
    if (title.size() >= 2 && title.front() == '"' && title.back() == '"') title = title.substr(1, title.size() - 2);
    c.Title = title;
  }
  return c;
}

}  // namespace zub
