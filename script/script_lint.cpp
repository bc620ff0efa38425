/*
 * Checks the text of an install script or of an answers file for what the setup program would
 * ignore, misread or refuse, and reports each case as a note, warning or error with its line.
 * Linter wraps a ProfileReader over the text and a bounded heap of findings. ScriptLinter reads
 * the script once in its constructor and then runs one check per section. AnswersLinter checks
 * each [Answers] key by feeding it alone to ParseAnswers. Each entry point builds a linter over
 * its own ScriptFindings, calls Run and then Finish, which moves the kept findings out in line
 * order.
 */
#include "script/script_lint.h"

#include <algorithm>
#include <map>

#include "base/ansi_string.h"
#include "base/path.h"
#include "script/answers_file.h"
#include "script/install_rules.h"
#include "script/install_settings.h"
#include "script/profile_reader.h"
#include "script/script_items.h"

namespace zub {

namespace {

using Section = ProfileReader::Section;
using Entry = ProfileReader::Entry;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// rfind starting at position 0 can only match at the front, so this never scans the rest of the
// text.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first so that text shorter than the suffix never gives compare a start
  // position below zero.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
size_t CountOf(const std::string& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Upper-cases and drops spaces, hyphens, underscores and tabs, so "Install_Dir" and "install dir"
// both become "INSTALLDIR" and compare equal.
std::string NormalName(const std::string& name) {
  std::string n;
  for (char c : UpperCase(name))
    if (c != ' ' && c != '-' && c != '_' && c != '\t') n += c;
  return n;
}

// Levenshtein distance kept in one rolling row of b.size()+1 cells; for example "ICON" against
// "ICONS" gives 1, one insertion.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // diagonal holds the previous row's value at j-1, which the inner loop overwrites before the
    // substitution cost needs it.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      // The three choices are a deletion (row[j] still from the previous row), an insertion
      // (row[j-1] already of this row) and a match or substitution from the diagonal.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// Empty when there is no suggestion, so callers append it unconditionally; with "[" and "]" a
// nearest name X becomes " (did you mean [X]?)".
std::string DidYouMean(const std::string& nearest, const char* open = "", const char* close = "") {
  return nearest.empty() ? std::string() : std::string(" (did you mean ") + open + nearest + close + "?)";
}

// Characters Windows does not allow in a file or folder name.
bool HasInvalidNameChar(const std::string& name, bool allowBackslash) {
  for (char c : name) {
    // A folder field may hold subfolders separated by backslashes, so callers checking folders
    // pass true while names of links pass false, and the set below then rejects the backslash.
    if (c == '\\' && allowBackslash) continue;
    if (std::string("\\/:*?\"<>|").find(c) != std::string::npos) return true;
  }
  return false;
}

// True for "<INSTALLDIR>\x" and "<a>", false for "x<a>" because the "<" must come first.
bool LooksLikeMacro(const std::string& text) { return StartsWith(text, "<") && Contains(text, ">"); }

// IsFixedMacro expects upper-cased text and compares it whole; CheckDirectories reports a path
// written after one of these as unused.
const std::vector<std::string> kFixedMacros = {"<INSTALLDIR>", "<WINDOWS>", "<WINDOWS_SYSTEM>", "<PROGRAMFILES>"};
bool IsFixedMacro(const std::string& upper) {
  return std::find(kFixedMacros.begin(), kFixedMacros.end(), upper) != kFixedMacros.end();
}
// A compound macro chains two macros, as in "<SUB1><INSTALLDIR>", so it holds "<SUB" and the "><"
// join.
bool IsCompoundMacro(const std::string& upper) { return Contains(upper, "<SUB") && Contains(upper, "><"); }

// Registry roots that a target may spell out in front of its key.
const char* const kCurrentUserRoots[] = {"HKEY_CURRENT_USER", "HKCU"};
// CheckRegistryTarget reports a target that starts with any of these as a key written literally
// below HKEY_CURRENT_USER.
const char* const kOtherRoots[] = {"HKEY_LOCAL_MACHINE", "HKLM", "HKEY_CLASSES_ROOT", "HKCR", "HKEY_USERS", "HKU",
                                   "HKEY_CURRENT_CONFIG", "HKCC"};

// The first path component of a registry target, upper-cased.
std::string FirstKeyName(const std::string& target) { return UpperCase(target.substr(0, target.find('\\'))); }

// Messages show both the word and the digit a writer would put in the script.
std::string YesNo(bool b) { return b ? "yes (1)" : "no (0)"; }

// Guesses a writer may make for a section name, beside misspellings.
const std::map<std::string, std::string> kSectionGuesses = {
    {"SHORTCUTS", kDesktopSection}, {"ICONS", kDesktopSection},      {"LINKS", kDesktopSection},
    {"STARTMENU", kDesktopSection}, {"REGISTRY", kIniSetupSection},  {"INI", kIniSetupSection},
    {"AUTOEXEC", kAutoexecSection}, {"MAIN", kMainSection},          {"SETUP", kMainSection},
    {"OVERWRITE", kFilesOverWriteSection}};

// Shared base of both linters: the parsed text, First to find a section, checks common to keyed
// sections, and the bounded list of findings that Warn, Note and Error feed. Finish is meant to
// run once, after all checks.
class Linter {
 public:
  // out_ is a reference, so the ScriptFindings must outlive the linter; the entry points keep both
  // in one scope.
  Linter(const std::string& content, ScriptFindings& out) : file_(content), out_(out) {}

  // Puts the kept findings into the result, in line order (those of one line
  // in the order they were found).
  void Finish() {
    // Add keeps kept_ a heap on Earlier, so sort_heap leaves it ascending by line and then by
    // order of discovery.
    std::sort_heap(kept_.begin(), kept_.end(), Earlier);
    // Listed is replaced, not appended to.
    out_.Listed.clear();
    for (Kept& k : kept_) out_.Listed.push_back(std::move(k.Finding));
    kept_.clear();
  }

 protected:
  // Counts every finding and keeps the earliest kListed in a heap whose top
  // is the latest of them.
  void Add(int line, FindingLevel level, const std::string& text) {
    // Every finding is counted, listed or not; any level other than Error or Warning counts as a
    // note.
    ++(level == FindingLevel::Error ? out_.Errors : level == FindingLevel::Warning ? out_.Warnings : out_.Notes);
    // Order is the running discovery index that breaks ties within one line; the text is set only
    // once the finding is sure to be kept, so a dropped one costs no copy.
    Kept k{{line, level, std::string()}, found_++};
    if (kept_.size() == ScriptFindings::kListed) {
      if (!Earlier(k, kept_.front())) return;
      // pop_heap moves the latest kept finding to the back, where pop_back removes it.
      std::pop_heap(kept_.begin(), kept_.end(), Earlier);
      kept_.pop_back();
    }
    k.Finding.Text = text;
    kept_.push_back(std::move(k));
    // Restores the heap so the front is again the latest finding kept.
    std::push_heap(kept_.begin(), kept_.end(), Earlier);
  }
  void Warn(int line, const std::string& text) { Add(line, FindingLevel::Warning, text); }
  void Note(int line, const std::string& text) { Add(line, FindingLevel::Note, text); }
  void Error(int line, const std::string& text) { Add(line, FindingLevel::Error, text); }

  // The first section of that name: the only one the setup program reads.
  const Section* First(const std::string& name) const {
    for (const Section& s : file_.Sections())
      if (s.Line > 0 && SameText(s.Name, name)) return &s;
    return nullptr;
  }

  // Entries before the first section header, and sections that are unknown
  // or repeated.
  void CheckSections(const std::vector<std::string>& known, const std::string& nameless,
                     const std::string& (*unknownHint)(const std::string&)) {
    // Upper-cased section name to the line of its first header.
    std::map<std::string, int> seen;
    for (const Section& s : file_.Sections()) {
      if (s.Line == 0) {
        for (const Entry& e : s.Entries) Warn(e.Line, Quoted(EntryText(e)) + nameless);
        continue;
      }
      const std::string upper = UpperCase(s.Name);
      auto first = seen.find(upper);
      // Repeats are caught before the known-name test, so a repeated unknown section draws only
      // the repeat warning.
      if (first != seen.end()) {
        Warn(s.Line, "[" + s.Name + "] appears again (first at line " + std::to_string(first->second) +
                         "): only the first is read, the entries below this header are ignored");
        continue;
      }
      seen[upper] = s.Line;
      bool isKnown = false;
      for (const std::string& k : known) isKnown = isKnown || SameText(k, s.Name);
      if (isKnown) continue;
      // unknownHint may be null; an empty hint falls back to a spelling suggestion.
      std::string hint = unknownHint ? unknownHint(s.Name) : std::string();
      if (hint.empty()) {
        std::string nearest = NearestName(s.Name, known);
        auto guess = kSectionGuesses.find(NormalName(s.Name));
        // The guess table is keyed by normalised names and used only when no known name is close
        // in spelling; "[Icons]" normalises to "ICONS" and so suggests the desktop section.
        if (nearest.empty() && guess != kSectionGuesses.end()) nearest = guess->second;
        hint = DidYouMean(nearest, "[", "]");
      }
      Warn(s.Line, "[" + s.Name + "] is not a section the setup program reads: ignored" + hint);
    }
  }

  // Entries without "=" and keys given twice in a section read by key.
  void CheckKeyedEntries(const Section& s, const std::string& repeatedMeaning) {
    // Upper-cased key to the line where it first appears in this section.
    std::map<std::string, int> seen;
    for (const Entry& e : s.Entries) {
      if (!e.HasValue) {
        Warn(e.Line, Quoted(e.Name) + " has no \"=\": not an entry, ignored");
        continue;
      }
      const std::string upper = UpperCase(e.Name);
      auto first = seen.find(upper);
      // The first line of a key is recorded silently; each later line warns with that first line
      // and the caller's account of what a repeat does in this section.
      if (first == seen.end()) {
        seen[upper] = e.Line;
        continue;
      }
      Warn(e.Line, "the key " + Quoted(e.Name) + " also stands at line " + std::to_string(first->second) + ": " +
                       repeatedMeaning);
    }
  }

  // Rebuilds the line as written for messages, "name=value", or the name alone when there was no
  // "=".
  static std::string EntryText(const Entry& e) { return e.HasValue ? e.Name + "=" + e.Value : e.Name; }

  ProfileReader file_;

 private:
  // A finding with its discovery index, which keeps the heap order total.
  struct Kept {
    ScriptFinding Finding;
    size_t Order;
  };
  static bool Earlier(const Kept& a, const Kept& b) {
    return a.Finding.Line != b.Finding.Line ? a.Finding.Line < b.Finding.Line : a.Order < b.Order;
  }

  ScriptFindings& out_;
  std::vector<Kept> kept_;
  size_t found_ = 0;
};

// The hint callback returns a reference, so the empty answer lives in a function-local static
// rather than a temporary.
const std::string& NoHint(const std::string&) {
  static const std::string none;
  return none;
}

// Gives a specific hint only for an [Answers] section found in an install script; every other name
// gets the empty hint.
const std::string& AnswersInInstallScript(const std::string& name) {
  static const std::string answers =
      ": answers for a silent run go in an answers file of their own (install.exe /SILENT /ANSWERS=FILE)";
  return SameText(name, kAnswersSection) ? answers : NoHint(name);
}

class ScriptLinter : public Linter {
 public:
  // Reads the script once; destination_ and table_ are derived from its settings here. paths_ has
  // its initialiser and is ready before the body runs, and table_ needs destination_, so these
  // three steps keep this order.
  ScriptLinter(const std::string& content, const PayloadNames* payload, ScriptFindings& out)
      : Linter(content, out), payload_(payload) {
    script_ = ReadInstallScript(file_);
    destination_ = ProposedDestination(script_.Settings, paths_);
    table_ = ResolveDirectories(script_.Settings.DirectoryList, paths_, destination_);
  }

  // Findings of one line keep discovery order, so this call order decides their order in the list
  // and which of them stay when the list is full.
  void Run() {
    CheckSections(ScriptSections(), NamelessHint(), &AnswersInInstallScript);
    CheckMainSection();
    CheckDirectories();
    CheckFiles(kFilesSection, script_.Settings.FileList);
    CheckFiles(kWorkStationSection, script_.Settings.WorkStationList);
    CheckOverWrite();
    CheckShortcuts();
    CheckRegIni();
    CheckAutoexec();
    CheckPayload();
  }

 private:
  // The settings as the load read them, which the checks compare with the raw entries.
  const InstallSettings& S() const { return script_.Settings; }

  static std::string NamelessHint() {
    return " stands before the first section header: the setup program ignores it (answers for a silent run "
           "go in an answers file under [Answers])";
  }

  // ---- [Setup - Main]

  void CheckMainSection() {
    const Section* main = First(kMainSection);
    if (!main) {
      Warn(0, "no [Setup - Main] section: every setting takes its default (destination " + destination_ + ")");
      return;
    }
    // Repeated keys are warned here; the loop below then skips them because lines already holds
    // their name.
    CheckKeyedEntries(*main, "only the first is read");
    std::vector<std::string> names;
    for (const ScriptKey& k : MainSectionKeys()) names.push_back(k.Name);
    std::map<std::string, int> lines;
    for (const Entry& e : main->Entries) {
      // A repeated key is reported as such; only its first line is read.
      if (!e.HasValue || lines.count(UpperCase(e.Name))) continue;
      // lines holds the first line of each key written; lineOf turns an absent key into 0, which
      // the Check functions below take as "not written".
      lines[UpperCase(e.Name)] = e.Line;
      const ScriptKey* key = nullptr;
      for (const ScriptKey& k : MainSectionKeys())
        if (SameText(k.Name, e.Name)) key = &k;
      if (!key) {
        // An unknown key is suggested a close key name but is not checked further.
        Warn(e.Line, Quoted(e.Name) + " is not a key of [Setup - Main]: ignored" +
                         DidYouMean(NearestName(e.Name, names), "\"", "\""));
        continue;
      }
      // Length first, then type, so a long value that also fails to parse draws both warnings.
      CheckLongValue(e);
      CheckTypedValue(*key, e);
    }
    auto lineOf = [&](const char* key) {
      auto it = lines.find(UpperCase(key));
      return it == lines.end() ? 0 : it->second;
    };
    CheckInstallDir(lineOf("Install Dir"));
    CheckLaunch(lineOf("Launch"));
    CheckBitmap(lineOf("Bitmap File"));
    // The folder is judged from the loaded setting, and only when the key was written.
    if (lineOf("Folder") && LooksLikeMacro(S().ProgramFolder))
      Warn(lineOf("Folder"), "Folder=" + S().ProgramFolder +
                                 ": the folder shown on the folders page is a name, not a macro: it is shown as written");
    // Align Right is reported only when it is on, centring is off and Align Left is on, as loaded
    // from the script or from its default.
    if (lineOf("Align Right") && S().AlignRight && !S().AlignCenter && S().AlignLeft)
      Warn(lineOf("Align Right"), "Align Right=1 has no effect while Align Left is 1 (its default): the picture "
                                  "stays at the left; write Align Left=0");
  }

  void CheckLongValue(const Entry& e) {
    // The buffer keeps room for the terminator, so at most one less than its size is read; a value
    // as long as the buffer already loses its last character.
    if (e.Value.size() >= kProfileValueBufferSize)
      Warn(e.Line, "the value of " + Quoted(e.Name) + " has " + std::to_string(e.Value.size()) +
                       " characters: the setup program reads only the first " +
                       std::to_string(kProfileValueBufferSize - 1));
  }

  void CheckTypedValue(const ScriptKey& key, const Entry& e) {
    if (key.Type == ScriptValueType::Text) return;
    // Reads the value as the reader hands it over rather than e.Value, so the parse sees what the
    // setup program sees.
    const std::string value = file_.ReadString(kMainSection, e.Name, "");
    int32_t number = 0;
    // Any value that parses as a number is accepted whatever the key's type; only values that fail
    // to parse are reported.
    if (ParseScriptInteger(value, number)) return;
    const std::string what = std::string(key.Name) + "=" + value + ": ";
    switch (key.Type) {
      case ScriptValueType::Boolean:
        Warn(e.Line, what + "not a number, so the setup program takes the default, " +
                         YesNo(DefaultBool(key.Name)) + "; write 1 for yes or 0 for no");
        break;
      case ScriptValueType::Integer:
        Warn(e.Line, what + "not a whole number, so the setup program takes the default");
        break;
      case ScriptValueType::Colour: {
        std::string hint = "colours are numbers $00BBGGRR: $0000FF is red, $00FF00 green, $FF0000 blue";
        // A web colour is turned round pair by pair: "#FF8000" gives "$00" + "00" + "80" + "FF",
        // that is "$000080FF".
        if (value.size() == 7 && value[0] == '#')
          hint = "write $00" + value.substr(5, 2) + value.substr(3, 2) + value.substr(1, 2) +
                 " (colours are $00BBGGRR, blue first)";
        Warn(e.Line, what + "not a number, so the colour stays the default; " + hint);
        break;
      }
      case ScriptValueType::Text:
        break;
    }
  }

  static bool DefaultBool(const std::string& key) {
    // A default-constructed InstallSettings holds the defaults; only these three keys are looked
    // up and any other boolean key is reported as defaulting to no.
    const InstallSettings d;
    if (SameText(key, "Show Warning Screen")) return d.ShowWarningScreen;
    if (SameText(key, "Show Re-Boot")) return d.ShowReBoot;
    if (SameText(key, "Align Left")) return d.AlignLeft;
    return false;
  }

  void CheckInstallDir(int line) {
    const std::string& dir = S().InstallDir;
    const std::string what = "Install Dir=" + dir + ": ";
    // line is 0 only when the key was not written at all.
    if (!line) {
      Warn(0, "no Install Dir in [Setup - Main]: the wizard proposes " + destination_ + " as the destination");
      return;
    }
    if (dir.empty()) {
      Warn(line, what + "empty, so the wizard proposes " + destination_ + " itself as the destination");
      return;
    }
    // A full path ends the checks, since none of the relative-path problems below can apply.
    if (IsFullPath(dir)) {
      Note(line, what + "a full path, so the wizard proposes it as it stands" +
                     (S().AddToProgramFiles ? std::string(" (Add to Program Files has no effect)") : "") +
                     "; other values are folders below " + paths_.RootDir +
                     (S().AddToProgramFiles ? "Program Files" : ""));
      return;
    }
    // These checks do not return, so one value can draw several warnings.
    if (Contains(dir, "<"))
      Warn(line, what + "takes no macros: the wizard proposes " + destination_ +
                     " (for a folder in Program Files write the name and Add to Program Files=1)");
    if (StartsWith(dir, "\\"))
      Warn(line, what + "the leading backslash doubles the one after the root: " + destination_);
    if (EndsWith(dir, "\\"))
      Warn(line, what + "the trailing backslash is doubled in every path below the install directory (" +
                     destination_ + "\\uninstall.cfg)");
    // substr takes at most 13 characters, the length of "Program Files"; a shorter value is
    // compared whole and cannot match.
    if (S().AddToProgramFiles && SameText(dir.substr(0, 13), "Program Files"))
      Warn(line, what + "with Add to Program Files=1 the destination is " + destination_ +
                     "; write only the product's folder");
  }

  void CheckLaunch(int line) {
    const std::string& launch = S().LaunchProgram;
    if (!line || launch.empty()) return;
    const std::string what = "Launch=" + launch + ": ";
    const std::string macro = ItemMacro(launch);
    const std::string upper = UpperCase(launch);
    // Upper-cased text is searched, so "Setup.exe" and "SETUP.EXE" are caught alike.
    if (Contains(upper, "SETUP.") || Contains(upper, "INSTALL."))
      Warn(line, what + "a program whose name holds \"setup.\" or \"install.\" is always started at the end, "
                        "whatever the user chooses" +
                        (Contains(upper, "SETUP.") ? std::string(" (and the launch option is not offered)") : ""));
    if (macro.empty()) {
      Warn(line, what + "no directory macro in front: the setup program starts it as written, from the "
                        "current folder");
      return;
    }
    const ResolvedDirectory* dir = Directory(macro);
    const std::string resolved = ResolveLaunchProgram(launch, table_);
    // A macro found in the text but absent from the table is an error, and the message shows what
    // gets started instead.
    if (!dir) {
      Error(line, what + MacroNamesNoDirectory(macro, launch) + "; the setup program starts " + Quoted(resolved));
      return;
    }
    const std::string rest = TextAfterMacro(launch);
    // When the resolved program is not the macro's directory followed by the rest of the text, the
    // macro did not stand at the front.
    if (resolved != dir->Path + "\\" + rest) {
      Warn(line, what + "the setup program makes it " + resolved +
                     " (a macro is looked for anywhere in the text but cut from the front; write the "
                     "program's own directory macro first)");
      return;
    }
    // A doubled backslash is reported instead of the install check, not as well as it.
    if (StartsWith(rest, "\\"))
      Warn(line, what + DoubledAfterMacro(resolved));
    else if (!Installs(resolved))
      Warn(line, what + "no [Files] or [WorkStation] item installs " + resolved + ", so there is nothing to start");
  }

  void CheckBitmap(int line) {
    const std::string& bitmap = S().BitmapFile;
    if (!line || bitmap.empty()) return;
    // ExtractFileName differs from the value only when a folder part is present.
    if (ExtractFileName(bitmap) != bitmap)
      Warn(line, "Bitmap File=" + bitmap + ": the picture is looked for under this name in the work folder, "
                 "which holds every payload file flat, without folders: it is never shown; write " +
                     ExtractFileName(bitmap));
    // payload_ is null when no payload list was given, and every payload check is then skipped.
    if (payload_ && !payload_->Holds(ExtractFileName(bitmap)))
      Error(line, "Bitmap File=" + bitmap + " is not in the payload");
  }

  // ---- list sections

  // The line of every item of a list read by key names, as the load counts them.
  std::vector<int> ItemLines(const char* section, size_t count) const {
    // Only entries with "=" count as items, and the result is cut to the number the load kept, so
    // lines[i] is taken as the line of list item i.
    std::vector<int> lines;
    if (const Section* s = First(section))
      for (const Entry& e : s->Entries)
        if (e.HasValue) lines.push_back(e.Line);
    lines.resize(std::min(lines.size(), count));
    return lines;
  }

  void CheckList(const char* section, size_t itemCount) {
    const Section* s = First(section);
    if (!s) return;
    // The repeat message explains that a list section reads its items by key.
    CheckKeyedEntries(*s,
                      "items are fetched by their key, so this line gives the first one's value again and its own "
                      "is never read; give every item a key of its own (1=, 2=, ...)");
    std::vector<const Entry*> keyed;
    for (const Entry& e : s->Entries)
      if (e.HasValue) keyed.push_back(&e);
    // An empty first key is reported instead of the key-buffer check, since no item is read at all
    // in that case.
    if (!keyed.empty() && keyed.front()->Name.empty())
      Warn(keyed.front()->Line, "an entry without a key first in [" + s->Name + "] makes the setup program read no "
                                "item of the section");
    else if (itemCount < keyed.size())
      Warn(keyed[itemCount]->Line, "the key names of [" + s->Name + "] fill the setup program's " +
                                       std::to_string(kKeyNameBufferSize) + "-byte list before this line: this item "
                                       "and the " + std::to_string(keyed.size() - itemCount - 1) +
                                       " after it are not read; use shorter keys");
    for (const Entry* e : keyed) CheckLongValue(*e);
  }

  // The macro is upper-cased and then compared exactly with the table's macro text.
  const ResolvedDirectory* Directory(const std::string& macro) const {
    const std::string upper = UpperCase(macro);
    for (const ResolvedDirectory& d : table_)
      if (d.Macro == upper) return &d;
    return nullptr;
  }

  // Why a macro of a shortcut, entry or launch program names no directory.
  std::string MacroNamesNoDirectory(const std::string& macro, const std::string& field) const {
    // A field that begins with a compound macro is cut at its first ">", so only the first half is
    // looked up and the compound can never match.
    for (const ResolvedDirectory& d : table_)
      if (IsCompoundMacro(d.Macro) && StartsWith(UpperCase(field), d.Macro))
        return "only the text up to the first \">\" counts, " + macro + ", so the compound directory macro " +
               d.Macro + " can never be named here";
    return macro.empty() ? "no directory macro, so it names no directory"
                         : "the macro " + macro + " names no [Directories] item";
  }

  // Whether the install puts a file at path: a [Files] or [WorkStation] item,
  // or the setup program's own files in the install directory. Paths outside
  // the install directory are not the script's to know about: taken as there.
  bool Installs(const std::string& path) const {
    // Paths are compared upper-cased; anything outside the install directory is taken as present.
    const std::string upper = UpperCase(path);
    const std::string installDir = UpperCase(destination_) + "\\";
    if (upper.compare(0, installDir.size(), installDir) != 0) return true;
    // The setup program's own files and the uninstall information count as installed.
    for (const char* own : {"INSTALL.EXE", "INSTALL.CFG", "UNINSTALL.CFG"})
      if (upper == installDir + own) return true;
    // Each [Files] and [WorkStation] item is matched through every table entry with its macro, so
    // a macro declared twice is tried in both folders.
    for (const std::vector<std::string>* list : {&S().FileList, &S().WorkStationList})
      for (const std::string& item : *list) {
        const FileItem f = ParseFileItem(item);
        for (const ResolvedDirectory& d : table_)
          if (d.Macro == UpperCase(f.Macro) && UpperCase(d.Path + "\\" + ItemFileName(f.Source)) == upper) return true;
      }
    return false;
  }

  static std::string DoubledAfterMacro(const std::string& resolved) {
    return "the macro already ends in a backslash, so the path gets two in a row: " + resolved;
  }

  void CheckDirectories() {
    // The section itself gives the error its line; it is 0 when the section is missing.
    const Section* section = First(kDirectoriesSection);
    CheckList(kDirectoriesSection, S().DirectoryList.size());
    const std::vector<int> lines = ItemLines(kDirectoriesSection, S().DirectoryList.size());
    // Checked even without a section, since an empty list also lacks the install directory.
    if (!NamesInstallDir(S().DirectoryList))
      Error(section ? section->Line : 0,
            "[Directories] has no <INSTALLDIR> item: the setup program installs nothing (it needs the install "
            "directory for its own files and the uninstall information)");
    std::map<std::string, int> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& item = S().DirectoryList[i];
      const int line = lines[i];
      const DirectoryItem d = ParseDirectoryItem(item);
      const std::string m = UpperCase(d.Macro);
      const std::string& resolved = table_[i].Path;
      const std::string what = item + ": ";
      // The repeat check runs before the empty-macro test, so a second item without a macro is
      // also reported as a repeat.
      auto first = seen.find(m);
      if (first != seen.end())
        Warn(line, what + "the macro " + d.Macro + " is declared again (first at line " +
                       std::to_string(first->second) + "): it names two folders and every item naming it is "
                       "installed into both");
      else
        seen[m] = line;
      // An item without a macro gets no further checks.
      if (m.empty()) {
        Warn(line, what + "no macro: this folder is named by every [Files] item without one and put in front "
                          "of every [INI - Setup] target and value that has no macro");
        continue;
      }
      // A fixed macro has its own folder, so only an unused path is worth reporting.
      if (IsFixedMacro(m)) {
        if (Contains(item, "~") && !d.Path.empty())
          Warn(line, what + "the path " + Quoted(d.Path) + " is not used: " + d.Macro + " is " + resolved +
                         " itself (write <SUB1>" + d.Macro + "~" + d.Path + " for a folder below it)");
        continue;
      }
      // Names holding <SUB or <ALT are accepted; any other name is warned about, but the checks
      // below still run.
      const bool known = Contains(m, "<SUB") || Contains(m, "<ALT");
      if (!known) {
        std::string nearest = NearestName(m, kFixedMacros);
        Warn(line, what + d.Macro + " is none of <INSTALLDIR>, <WINDOWS>, <WINDOWS_SYSTEM>, <PROGRAMFILES>, "
                          "<SUBn>, <ALTn>: the setup program reads it as a folder on the root of the Windows "
                          "drive, " + resolved + DidYouMean(nearest));
      }
      // Without "~" the path checks below have nothing to look at.
      if (!Contains(item, "~")) {
        Warn(line, what + "no \"~\": the whole item is the path as well, " + resolved);
        continue;
      }
      // A compound macro that chains none of the fixed ones has no base folder to resolve against.
      if (IsCompoundMacro(m) && !Contains(m, "<WINDOWS>") && !Contains(m, "<PROGRAMFILES>") &&
          !Contains(m, "<WINDOWS_SYSTEM>") && !Contains(m, "<INSTALLDIR>"))
        Warn(line, what + "the compound macro names none of <INSTALLDIR>, <WINDOWS>, <WINDOWS_SYSTEM>, "
                          "<PROGRAMFILES>: the path is used as it stands, " + Quoted(resolved));
      // The path checks form a chain, so each item draws at most one of them.
      if (d.Path.empty())
        Warn(line, what + "an empty path: the folder is " + resolved + ", its base with a trailing backslash");
      else if (StartsWith(d.Path, "\\"))
        Warn(line, what + "the path's leading backslash follows the one the setup program puts there: " + resolved);
      else if (EndsWith(d.Path, "\\"))
        Warn(line, what + "the trailing backslash is doubled in the path of every file installed there");
      if (Contains(d.Path, "<")) Warn(line, what + "macros in the path field are not resolved: " + resolved);
    }
  }

  void CheckFiles(const char* section, const std::vector<std::string>& list) {
    CheckList(section, list.size());
    const std::vector<int> lines = ItemLines(section, list.size());
    const bool isFiles = SameText(section, kFilesSection);
    for (size_t i = 0; i < lines.size(); ++i) {
      // [Files] items carry the flag the load added; the script's own text is before it.
      const std::string item = isFiles ? list[i].substr(0, list[i].size() - (EndsWith(list[i], "~X") ? 2 : 1))
                                       : list[i];
      const int line = lines[i];
      // Parsed with the flag kept, as the install run reads it, while messages show the stripped
      // text.
      const FileItem f = ParseFileItem(list[i]);  // as the install run reads it
      const std::string what = item + ": ";
      // A third field exists only with two or more "~"; ItemFields(item, 3)[2] is that field.
      if (CountOf(item, '~') >= 2) {
        const std::string third = ItemFields(item, 3)[2];
        if (isFiles && !third.empty())
          Warn(line, what + "a third field: in [Files] the question before overwriting comes from [Files - "
                            "OverWrite] (File #" + std::to_string(i) + "=1); this one is never asked");
        else if (!isFiles && !third.empty() && third != "X")
          Warn(line, what + "the third field is " + Quoted(third) + ": only X asks before overwriting");
      }
      if (ItemFileName(f.Source).empty()) Warn(line, what + "no file name");
      // A file without a usable macro is an error, since it is not installed at all.
      if (!Directory(f.Macro))
        Error(line, what + (Contains(item, "~") && !f.Macro.empty()
                                ? "the macro " + f.Macro + " names no [Directories] item"
                                : std::string("no directory macro after the file name (write name~<INSTALLDIR>)")) +
                        ": the file is not installed");
      if (payload_ && !ItemFileName(f.Source).empty() && !payload_->Holds(ItemFileName(f.Source)))
        Error(line, what + ItemFileName(f.Source) + " is not in the payload");
    }
  }

  void CheckOverWrite() {
    const Section* s = First(kFilesOverWriteSection);
    if (!s) return;
    CheckKeyedEntries(*s, "only the first is read");
    const size_t count = S().FileList.size();
    for (const Entry& e : s->Entries) {
      if (!e.HasValue) continue;
      bool asked = false;
      // Valid keys are "File #0" to "File #count-1", in the order of the loaded [Files] items.
      for (size_t i = 0; i < count && !asked; ++i) asked = SameText(e.Name, "File #" + std::to_string(i));
      if (!asked) {
        // With no [Files] items the message still names File #0 and adds that the section is
        // empty.
        Warn(e.Line, Quoted(e.Name) + " is not read: the setup program asks for File #0 to File #" +
                         std::to_string(count ? count - 1 : 0) + ", the positions of the [Files] items counting "
                         "from 0" + (count ? "" : " (and [Files] has none)"));
        continue;
      }
      int32_t number = 0;
      // Read through the reader, as in CheckTypedValue, so the parse sees the setup program's
      // view.
      if (!ParseScriptInteger(file_.ReadString(kFilesOverWriteSection, e.Name, ""), number))
        Warn(e.Line, EntryText(e) + ": not a number, so no question is asked; write 1 to ask before overwriting");
    }
  }

  void CheckShortcuts() {
    CheckList(kDesktopSection, S().ShortcutList.size());
    const std::vector<int> lines = ItemLines(kDesktopSection, S().ShortcutList.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& item = S().ShortcutList[i];
      const int line = lines[i];
      const ShortcutItem sc = ParseShortcutItem(item);
      const std::string what = item + ": ";
      // Fields are counted from the "~" separators: "a~b~c" has 3.
      const size_t fields = CountOf(item, '~') + 1;
      if (fields < 6)
        Warn(line, what + "only " + std::to_string(fields) + " of the 6 fields (name~program~desktop~startmenu~"
                          "icon~folder): the missing ones repeat the last, so the folder is " + Quoted(sc.Folder));
      const std::string macro = ItemMacro(sc.Program);
      const ResolvedDirectory* dir = Directory(macro);
      // Without a directory for the program no link is made, so the further program checks are
      // skipped.
      if (!dir) {
        Error(line, what + "the program field " + Quoted(sc.Program) + ": " + MacroNamesNoDirectory(macro, sc.Program) +
                        ", so no shortcut is made");
      } else {
        const std::string rest = TextAfterMacro(sc.Program);
        // The text after the macro decides the case: nothing means a folder link, a leading
        // backslash a doubled one, and otherwise the file must be installed.
        if (rest.empty())
          Warn(line, what + "the program field names only the directory: the link opens the folder " + dir->Path);
        else if (StartsWith(rest, "\\"))
          Warn(line, what + DoubledAfterMacro(dir->Path + "\\" + rest));
        else if (!Installs(dir->Path + "\\" + rest))
          Warn(line, what + "no [Files] or [WorkStation] item installs " + dir->Path + "\\" + rest +
                         ", so the shortcut points to nothing");
        const std::string iconMacro = ItemMacro(sc.Icon);
        // The icon's macro is only compared with the program's, since the icon path is built from
        // the program's directory.
        if (!iconMacro.empty() && UpperCase(iconMacro) != dir->Macro)
          Warn(line, what + "the icon is always taken from the program's directory: " + dir->Path + "\\" +
                         TextAfterMacro(sc.Icon) + " (its own macro " + iconMacro + " is not looked at)");
      }
      // Fields 3 and 4 are the desktop and Start-menu flags; fields >= field makes sure the field
      // was written rather than repeated from the last one.
      for (size_t field : {3, 4}) {
        const std::string text = ItemFields(item, 6)[field - 1];
        if (fields >= field && !text.empty() && text != "X")
          Warn(line, what + "field " + std::to_string(field) + " is " + Quoted(text) + ": only X (capital) " +
                         (field == 3 ? "offers a desktop shortcut" : "offers a Start-menu shortcut"));
      }
      // The name becomes the link's file name, so an empty name or one with a backslash or other
      // character Windows refuses is reported.
      if (sc.Name.empty())
        Warn(line, what + "no name: the link file would be called \".lnk\"");
      else if (HasInvalidNameChar(sc.Name, false))
        Warn(line, what + "the name " + Quoted(sc.Name) + " holds a character Windows does not allow in a file "
                          "name: no link is made");
      CheckShortcutFolder(line, what, sc.Folder);
    }
  }

  void CheckShortcutFolder(int line, const std::string& what, const std::string& folder) {
    const std::string programs = "the Start Menu's Programs folder";
    // Each of the first two cases returns because the later checks would only repeat the problem.
    if (folder.empty()) {
      Note(line, what + "no program folder: the link goes straight into " + programs);
      return;
    }
    if (LooksLikeMacro(folder)) {
      Warn(line, what + "the folder field is a folder name, not a macro: the setup program makes a program folder "
                        "literally named " + Quoted(folder) + " in " + programs + " (a name Windows refuses, so "
                        "that link is missing); for a link on the desktop put X in field 3, for none in a folder "
                        "leave the field empty");
      return;
    }
    if (HasInvalidNameChar(folder, true))
      Warn(line, what + "the folder " + Quoted(folder) + " holds a character Windows does not allow in a folder "
                        "name: the links in it are missing");
    // Wrapping the folder in backslashes lets one search catch ".." at the start, middle or end:
    // ".." becomes "\..\" and matches.
    if (Contains("\\" + folder + "\\", "\\..\\"))
      Warn(line, what + "the folder " + Quoted(folder) + " climbs out of " + programs +
                     ", and uninstalling removes what it names");
    if (StartsWith(folder, "\\") || EndsWith(folder, "\\"))
      Warn(line, what + "a backslash at either end of the folder doubles one in the link's path");
  }

  void CheckRegIni() {
    CheckList(kIniSetupSection, S().RegIniList.size());
    const std::vector<int> lines = ItemLines(kIniSetupSection, S().RegIniList.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& item = S().RegIniList[i];
      const int line = lines[i];
      const RegIniItem r = ParseRegIniItem(item);
      // resolved holds the fields with their macros expanded through table_, for messages and
      // target checks.
      const RegIniItem resolved = ResolveRegIniItem(r, table_);
      const std::string what = item + ": ";
      const size_t fields = CountOf(item, '~') + 1;
      if (fields < 4)
        Warn(line, what + "only " + std::to_string(fields) + " of the 4 fields (target~section~key~value): the "
                          "missing ones repeat the last, so it writes " + resolved.Key + "=" + resolved.Value);
      bool macrosKnown = true;
      // Only the target and value fields starting with "<" are looked at; an unknown macro there
      // clears macrosKnown, which turns off the doubled-backslash check below.
      for (const std::string* field : {&r.Target, &r.Value}) {
        if (!StartsWith(*field, "<")) continue;
        const std::string macro = ItemMacro(*field);
        if (macro.empty() || Directory(macro)) continue;
        macrosKnown = false;
        Error(line, what + Quoted(*field) + ": " + MacroNamesNoDirectory(macro, *field) +
                        ", so it is written as it stands");
      }
      // Section and key are never resolved, so any macro in them is reported.
      for (const std::string* field : {&r.Section, &r.Key})
        if (LooksLikeMacro(*field) || Contains(*field, "<INSTALLDIR>"))
          Warn(line, what + "section and key are taken literally: " + Quoted(*field) + " is not resolved");
      if (macrosKnown && !ItemMacro(r.Value).empty() && StartsWith(TextAfterMacro(r.Value), "\\"))
        Warn(line, what + DoubledAfterMacro(resolved.Value));
      // IsIniTarget decides which of the two target checks applies.
      if (IsIniTarget(r.Target))
        CheckIniTarget(line, what, r, resolved);
      else
        CheckRegistryTarget(line, what, r, resolved);
    }
  }

  void CheckIniTarget(int line, const std::string& what, const RegIniItem& r, const RegIniItem& resolved) {
    // Reached when the target was taken as an INI file but the resolved name does not end in .INI.
    if (!EndsWith(UpperCase(resolved.Target), ".INI"))
      Warn(line, what + "the target holds \".INI\", so it is taken as an INI file, " +
                     IniFileOfTarget(resolved.Target, paths_.WindowsDir) + ", not as a registry key");
    if (!ItemMacro(r.Target).empty() && Directory(ItemMacro(r.Target)) && StartsWith(TextAfterMacro(r.Target), "\\"))
      Warn(line, what + DoubledAfterMacro(resolved.Target));
  }

  void CheckRegistryTarget(int line, const std::string& what, const RegIniItem& r, const RegIniItem& resolved) {
    // The first key component, upper-cased, is matched against the root spellings below.
    const std::string first = FirstKeyName(resolved.Target);
    const std::string key = RegistryKeyOfTarget(resolved.Target);
    for (const char* root : kCurrentUserRoots) {
      if (first != root) continue;
      // When RegistryKeyOfTarget removed something, the root was followed by a key; when nothing
      // changed, the target was the root alone.
      if (key != resolved.Target)
        Note(line, what + "registry items are always below HKEY_CURRENT_USER: the setup program drops " + root +
                       "\\ and writes the key " + key);
      else
        Warn(line, what + "the target names the root alone: the setup program writes a key named " +
                       Quoted(resolved.Target) + " below HKEY_CURRENT_USER");
      return;
    }
    for (const char* root : kOtherRoots) {
      if (first != root) continue;
      Warn(line, what + "registry items are always written below HKEY_CURRENT_USER: this makes a key literally "
                        "named " + Quoted(resolved.Target) + " there, not one in " + root);
      return;
    }
    if (resolved.Target.empty()) {
      Warn(line, what + "no target: the value goes into the key " + Quoted(resolved.Section) + " below "
                        "HKEY_CURRENT_USER, and the uninstall information records HKEY_CURRENT_USER itself");
      return;
    }
    // A macro or a colon makes the target look like a file path, yet without ".INI" it becomes a
    // registry key.
    if (!ItemMacro(r.Target).empty() || Contains(resolved.Target, ":"))
      Warn(line, what + "the target has no \".INI\", so it is a registry key below HKEY_CURRENT_USER, named " +
                     Quoted(resolved.Target) + "; an INI file's name must end in .ini");
  }

  void CheckAutoexec() {
    const Section* s = First(kAutoexecSection);
    if (!s) return;
    // <ROOT> and every declared macro are removed from each line, so any "<...>" left over is
    // unknown.
    std::vector<std::string> placeholders = {"<ROOT>"};
    for (const ResolvedDirectory& d : table_)
      if (!d.Macro.empty()) placeholders.push_back(d.Macro);
    // Lines past what the load kept are not checked one by one; the first of them is reported
    // after the loop.
    const size_t count = std::min(s->Entries.size(), S().AutoexecList.size());
    for (size_t i = 0; i < count; ++i) {
      const Entry& e = s->Entries[i];
      // The loaded list keeps each line only up to its first "=", so the message shows that loaded
      // text upper-cased.
      if (e.HasValue && !e.Value.empty())
        Warn(e.Line, EntryText(e) + ": the setup program keeps a line only up to its first \"=\", so it writes " +
                         Quoted(UpperCase(S().AutoexecList[i])) + " (the rest is lost)");
      std::string rest = UpperCase(S().AutoexecList[i]);
      for (const std::string& p : placeholders)
        for (size_t at; (at = rest.find(p)) != std::string::npos;) rest.erase(at, p.size());
      size_t open = rest.find('<');
      size_t close = open == std::string::npos ? open : rest.find('>', open);
      // close > open + 1 skips an empty "<>", and a span with a space inside is not taken as a
      // macro.
      if (close != std::string::npos && close > open + 1 && !Contains(rest.substr(open, close - open), " "))
        Warn(e.Line, EntryText(e) + ": " + rest.substr(open, close - open + 1) +
                         " is neither <ROOT> nor a [Directories] macro: it is written as it stands");
    }
    // The first entry past count is the first line the load dropped.
    if (s->Entries.size() > count)
      Warn(s->Entries[count].Line, "the lines of [AUTOEXEC.BAT] fill the setup program's " +
                                       std::to_string(kKeyNameBufferSize) + "-byte list before this line: it and the "
                                       "lines after it are not written");
  }

  void CheckPayload() {
    if (!payload_) return;
    // The message depends on Show Warning Screen, which alone decides whether a missing licence
    // text leaves an empty page.
    if (!payload_->Holds("license.txt")) {
      if (!S().ShowWarningScreen)
        Warn(0, "no license.txt in the payload, and Show Warning Screen=0: the wizard opens on an empty licence "
                "page that waits for Accept");
      else
        Note(0, "no license.txt in the payload: the wizard shows no licence page");
    }
  }

  // Null when no payload list was given.
  const PayloadNames* payload_;
  InstallScript script_;
  // The places a finding speaks of.
  const InstallPlaces paths_ = TypicalPlaces();
  // The install directory the wizard proposes, computed once in the constructor.
  std::string destination_;
  // Resolved [Directories] entries that Directory and the checks search by macro.
  std::vector<ResolvedDirectory> table_;
};

// Checks an answers file: only [Answers] is known, and each known key is parsed on its own.
class AnswersLinter : public Linter {
 public:
  using Linter::Linter;

  void Run() {
    // [Answers] is the only known section and no hint callback is needed, so NoHint is passed.
    CheckSections({kAnswersSection},
                  " stands before the first section header: the setup program reads only the keys below [Answers]",
                  &NoHint);
    const Section* answers = First(kAnswersSection);
    // Without the section every answer keeps its default, as the message says.
    if (!answers) {
      Warn(0, "no [Answers] section: every answer keeps its default, so a distribution with a licence is "
              "cancelled");
      return;
    }
    CheckKeyedEntries(*answers, "only the first is read");
    std::map<std::string, bool> seen;
    for (const Entry& e : answers->Entries) {
      // operator[] inserts false for a new name, so the first line of a key passes and later
      // repeats, already warned above, are skipped.
      if (!e.HasValue || seen[UpperCase(e.Name)]) continue;
      seen[UpperCase(e.Name)] = true;
      bool known = false;
      for (const std::string& k : AnswerKeys()) known = known || SameText(k, e.Name);
      if (!known) {
        Warn(e.Line, Quoted(e.Name) + " is not an answer the setup program reads: ignored" +
                         DidYouMean(NearestName(e.Name, AnswerKeys()), "\"", "\""));
        continue;
      }
      // The setup program's own reading of this one key.
      ProfileReader one(std::string("[") + kAnswersSection + "]\n" + e.Name + "=" + e.Value + "\n");
      // A one-key file makes any EAnswersError belong to this line; its message becomes an error
      // finding.
      try {
        ParseAnswers(one);
      } catch (const EAnswersError& error) {
        Error(e.Line, error.Message() + ": install.exe refuses the answers file");
      }
    }
  }
};

}  // namespace

// Gives the lower-case label of a level; a value outside the enum falls back to "warning".
const char* FindingLevelName(FindingLevel level) {
  switch (level) {
    case FindingLevel::Note:
      return "note";
    case FindingLevel::Warning:
      return "warning";
    case FindingLevel::Error:
      return "error";
  }
  return "warning";
}

// Compares normalised names; a known name is accepted when its distance is below the longer length
// and at most max(1, longer/3). "Instal Dir" against "Install Dir" gives "INSTALDIR" and
// "INSTALLDIR", distance 1 within a limit of 3. The strict "<" keeps the first of equally close
// names, and an empty name never matches.
std::string NearestName(const std::string& name, const std::vector<std::string>& known) {
  const std::string n = NormalName(name);
  std::string best;
  size_t bestDistance = std::string::npos;
  for (const std::string& k : known) {
    const std::string kn = NormalName(k);
    const size_t d = EditDistance(n, kn);
    const size_t longer = std::max(n.size(), kn.size());
    if (d < bestDistance && d < longer && d <= std::max<size_t>(1, longer / 3)) {
      best = k;
      bestDistance = d;
    }
  }
  return best;
}

std::string ScriptFindings::Summary() const {
  // Adds "s" unless the count is exactly 1: "0 errors, 1 warning, 2 notes".
  auto part = [](size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  return part(Errors, "error") + ", " + part(Warnings, "warning") + ", " + part(Notes, "note");
}

ScriptFindings LintInstallScript(const std::string& content, const PayloadNames* payload) {
  ScriptFindings out;
  ScriptLinter linter(content, payload, out);
  linter.Run();
  linter.Finish();
  return out;
}

// Same sequence as LintInstallScript, but without a payload, since an answers file names no files.
ScriptFindings LintAnswersFile(const std::string& content) {
  ScriptFindings out;
  AnswersLinter linter(content, out);
  linter.Run();
  linter.Finish();
  return out;
}

}  // namespace zub
