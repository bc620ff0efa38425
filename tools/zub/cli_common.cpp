#include "tools/zub/cli_common.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace zub {

Progress::Progress(bool quiet) : on_(!quiet && isatty(2)) {}
Progress::~Progress() { Clear(); }

void Progress::Show(const std::string& text) {
  if (!on_) return;
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch()).count();
  if (shown_ && now - last_ < 100) return;
  last_ = now;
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

bool Args::Has(const std::string& name) const {
  for (const auto& o : Options)
    if (o.first == name) return true;
  return false;
}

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
      for (++i; i < argv.size(); ++i) a.Positional.push_back(argv[i]);
      break;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::string name = arg, value;
      size_t eq = arg.find('=');
      bool hasValue = eq != std::string::npos && arg.rfind("--", 0) == 0;
      if (hasValue) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      if (isIn(valueOptions, name)) {
        if (!hasValue) {
          if (i + 1 >= argv.size()) throw EUsage(name + " needs a value");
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
