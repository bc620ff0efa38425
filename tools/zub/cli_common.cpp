/*
 * Helpers shared by the zub commands: a throttled progress line on stderr, escaping of names and
 * host paths before they reach a terminal, conversion of a command-line path into an absolute core
 * path, printing of a capped message list, and a small option parser. ParseArgs fills an Args,
 * which the commands then query with Has and Value. Every case of wrong usage is thrown as EUsage.
 */
#include "tools/zub/cli_common.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>

#include "base/ansi_string.h"
#include "base/file_system.h"

namespace zub {

// The line is drawn only when stderr (descriptor 2) is a terminal, so output that is redirected
// never gets cursor codes.
Progress::Progress(bool quiet) : on_(!quiet && isatty(2)) {}
// Erasing on destruction leaves no half-drawn line in front of whatever the command prints next.
Progress::~Progress() { Clear(); }

void Progress::Show(const std::string& text) {
  if (!on_) return;
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch()).count();
  // The first text after construction or Clear always shows. A later one within 100 ms of the last
  // drawn is dropped, so texts at 0, 40 and 130 ms are drawn at 0 and 130.
  if (shown_ && now - last_ < 100) return;
  last_ = now;
  // The carriage return and erase-to-end-of-line codes overwrite the previous text in place.
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}

std::string Printable(const std::string& ansi) {
  std::string shown;
  shown.reserve(ansi.size());
  for (char ch : ansi) {
    const uint32_t c = Cp1252ToUnicode(static_cast<uint8_t>(ch));
    // Each byte is judged by its CP1252 code point. C0 controls, DEL and the range 0x80 to 0x9F
    // are written as \xNN of the original byte, so ESC becomes \x1B. Every other byte is converted
    // to UTF-8 one byte at a time.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<uint8_t>(ch));
      shown += buf;
    } else {
      shown += Cp1252ToUtf8(std::string(1, ch));
    }
  }
  return shown;
}

std::string PrintableHost(const std::string& host) {
  std::string shown;
  for (char ch : host) {
    const uint8_t c = static_cast<uint8_t>(ch);
    // Bytes of 0x80 and above pass unchanged, so UTF-8 sequences stay whole; only C0 controls and
    // DEL are escaped.
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      shown += buf;
    } else {
      shown += ch;
    }
  }
  return shown;
}

std::string ArgumentPath(const std::string& hostPath, const std::string& what) {
  if (hostPath.find('\\') != std::string::npos)
    throw EUsage(what + " " + hostPath + ": a backslash in a path; give paths with /");
  if (hostPath.empty()) throw EUsage(what + ": an empty path");
  // A letter followed by a colon, as in "C:x", is refused even when no slash follows.
  if (hostPath.size() >= 2 && hostPath[1] == ':' && std::isalpha(static_cast<unsigned char>(hostPath[0])))
    throw EUsage(what + " " + hostPath + ": a drive letter in a path; give Linux paths");
  std::string absolute = hostPath;
  // A relative path is made absolute against the working directory before it is tidied.
  if (absolute[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) throw EUsage(what + " " + hostPath + ": the current directory cannot be read");
    absolute = std::string(cwd) + "/" + hostPath;
  }
  // "." steps and doubled or trailing slashes say nothing; ".." stays, since a link may come before it.
  std::string tidy;
  // Scanning starts after the leading slash and runs one place past the end, so the final step is
  // taken too. For example, "/a//b/./c/" becomes "/a/b/c", and "/" alone leaves tidy empty, hence
  // the "/" fallback.
  size_t start = 1;
  while (start <= absolute.size()) {
    size_t slash = absolute.find('/', start);
    if (slash == std::string::npos) slash = absolute.size();
    const std::string step = absolute.substr(start, slash - start);
    if (!step.empty() && step != ".") tidy += "/" + step;
    start = slash + 1;
  }
  return CorePath(tidy.empty() ? "/" : tidy);
}

std::string LastSystemError() { return FileSys().ErrorText(FileSys().LastError()); }

void MessageList::Print(const char* prefix, const char* kind) const {
  for (const std::string& m : kept_) std::fprintf(stderr, "%s%s\n", prefix, m.c_str());
  // With 1500 messages pushed, 1000 are printed, followed by "500 more KIND not shown".
  if (count_ > kept_.size())
    std::fprintf(stderr, "%s%zu more %s not shown\n", prefix, count_ - kept_.size(), kind);
}

bool Args::Has(const std::string& name) const {
  for (const auto& o : Options)
    if (o.first == name) return true;
  return false;
}

// Every match overwrites v, so the last occurrence of a repeated option wins; with no match the
// fallback is returned.
std::string Args::Value(const std::string& name, const std::string& fallback) const {
  std::string v = fallback;
  for (const auto& o : Options)
    if (o.first == name) v = o.second;
  return v;
}

Args ParseArgs(const std::vector<std::string>& argv, const std::vector<std::string>& valueOptions,
               const std::vector<std::string>& flagOptions) {
  Args a;
  auto isIn = [](const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
      if (x == s) return true;
    return false;
  };
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "--") {
      // After "--" every argument is positional, even one that begins with a dash.
      for (++i; i < argv.size(); ++i) a.Positional.push_back(argv[i]);
      break;
    }
    // A lone "-" is taken as positional.
    if (arg.size() > 1 && arg[0] == '-') {
      std::string name = arg, value;
      size_t eq = arg.find('=');
      // Only arguments beginning with "--" split at "=". "-o=x" stays one name and is unknown
      // unless listed as such.
      bool hasValue = eq != std::string::npos && arg.rfind("--", 0) == 0;
      if (hasValue) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      if (isIn(valueOptions, name)) {
        if (!hasValue) {
          if (i + 1 >= argv.size()) throw EUsage(name + " needs a value");
          // The next argument is taken as the value even if it begins with a dash.
          value = argv[++i];
        }
        a.Options.emplace_back(name, value);
      } else if (isIn(flagOptions, name) && !hasValue) {
        a.Options.emplace_back(name, "");
      } else {
        throw EUsage("unknown option " + arg);
      }
    } else {
      a.Positional.push_back(arg);
    }
  }
  return a;
}

}  // namespace zub
