/*
 * Removes what an installation recorded, following a RemovalPlan in a fixed order: files, INI
 * entries, registry entries, AUTOEXEC.BAT lines, PATH entries, folders, then the uninstall entry
 * and file. UninstallRunner walks the plan once, calling the view's optional callbacks for step,
 * item and progress, and pumping the application's messages after each call so the window stays
 * responsive. Outcomes are written to the UninstallReport as lines, with failures and kept items
 * also collected in their own lists, which ClosingMessage turns into the final text. Folders come
 * after files because whether a folder can go depends on what earlier steps removed, marked for
 * restart or kept.
 */
#include "setup/uninstall_run.h"

#include <windows.h>

#include <algorithm>

#include "base/ansi_string.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/uninstall_rules.h"
#include "win/registry_writer.h"
#include "win/removal.h"
#include "win/replace_file.h"

namespace zub {

// Captions passed to view.SetStep at the start of each phase.
const char* const kStepFiles = "Removing files and shortcuts";
const char* const kStepIni = "Removing INI entries";
const char* const kStepRegistry = "Removing registry entries";
const char* const kStepAutoexec = "Updating AUTOEXEC.BAT";
const char* const kStepEnvironment = "Removing PATH entries";
const char* const kStepFolders = "Removing folders";
const char* const kStepEntry = "Removing the uninstall information";

namespace {

// Lists in the closing message stop after this many lines.
constexpr size_t kMessageListLines = 12;

// Joins a root name and a key path with a backslash, for example "R" and "Software\X" give
// "R\Software\X".
std::string RegistryName(const std::string& root, const std::string& key) { return root + "\\" + key; }

// Joins at most five names with ", " and counts the rest; seven names give the first five followed
// by " and 2 more", and an empty list gives "".
std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < 5; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > 5) text += " and " + std::to_string(names.size() - 5) + " more";
  return text;
}

// Used once per uninstall: it holds references to the plan, title, view and application, which
// must outlive Run, and gathers everything it does in report_.
class UninstallRunner {
 public:
  UninstallRunner(const RemovalPlan& plan, const std::string& title, const std::string& uninstaller,
                  const UninstallView& view, Application& app, const InUseRetries& retries)
      : plan_(plan), title_(title), uninstaller_(uninstaller), view_(view), app_(app), retries_(retries),
        installDir_(ExcludeTrailingBackslash(ExtractFilePath(uninstaller))) {}

  UninstallReport Run() {
    report_.RemoveSelf = plan_.RemoveUninstaller;
    // One step for each progress advance: every file, INI key, INI file, registry value and key,
    // PATH record and folder, one for AUTOEXEC.BAT, and two for the uninstall entry and file. Kept
    // and unrecorded items do not advance, so they are not counted.
    const size_t steps = plan_.Files.size() + plan_.IniKeys.size() + plan_.IniFiles.size() +
                         plan_.RegistryValues.size() + plan_.RegistryKeys.size() + (plan_.HasAutoexec ? 1 : 0) +
                         plan_.Environment.size() + plan_.Folders.size() + 2;
    // The view callbacks are optional and each one is checked before it is called.
    if (view_.SetProgressMax) view_.SetProgressMax(static_cast<int>(steps));
    // Folders must follow the earlier steps because FolderNotEmpty reads markedForRestart_, and
    // the uninstall information goes last.
    Files();
    IniEntries();
    RegistryEntries();
    if (plan_.HasAutoexec) Autoexec();
    if (!plan_.Environment.empty()) Environment();
    Folders();
    UninstallInformation();
    return report_;
  }

 private:
  void Pump() { app_.ProcessMessages(); }

  void Step(const std::string& text) {
    if (view_.SetStep) view_.SetStep(text);
    Pump();
  }

  void Item(const std::string& text) {
    if (view_.SetItem) view_.SetItem(text);
    Pump();
  }

  // Moves position_ from 1 up to the step total computed in Run.
  void Advance() {
    ++position_;
    if (view_.SetProgressPosition) view_.SetProgressPosition(position_);
    Pump();
  }

  void Line(const std::string& text) { report_.Lines.push_back(text); }

  // A failure goes both to Failures, for the closing message, and to the log lines.
  void Failure(const std::string& what, const std::string& reason) {
    report_.Failures.push_back(what + ": " + reason);
    Line("not removed: " + what + ": " + reason);
  }

  void Kept(const std::string& what, const std::string& reason) {
    report_.Kept.push_back(what + ": " + reason);
    Line("kept: " + what + ": " + reason);
  }

  // Reports a removal of kind ("file", "folder", ...) that went as result says.
  void Outcome(const std::string& kind, const std::string& what, const RemovalResult& result) {
    // Removed and Missing only add a line. NotEmpty counts as kept, and MarkedForRestart counts as
    // a failure.
    switch (result.Outcome) {
      case Removal::Removed: Line("removed " + kind + " " + what); break;
      case Removal::Missing: Line("already gone: " + kind + " " + what); break;
      case Removal::NotEmpty: Kept(what, result.Reason); break;
      case Removal::MarkedForRestart:
        // Remembered so that a folder holding nothing but such paths is itself marked for restart.
        markedForRestart_.push_back(what);
        report_.Failures.push_back(what + ": " + result.Reason);
        Line("marked for deletion at restart: " + kind + " " + what + " (" + result.Reason + ")");
        break;
      case Removal::Failed: Failure(what, result.Reason); break;
    }
  }

  // Waits before the next try at a file in use, keeping the window alive.
  void WaitInUse(const std::string& path) {
    Item(path + " (in use, waiting)");
    // Sleeps in slices of at most 50 ms and pumps messages between them; for example, PauseMs 120
    // sleeps 50, 50 and 20, and a PauseMs of 0 does not wait at all.
    for (int waited = 0; waited < retries_.PauseMs; waited += 50) {
      Sleep(static_cast<DWORD>(std::min(50, retries_.PauseMs - waited)));
      Pump();
    }
  }

  RemovalResult DeleteFile(const std::string& path) {
    // Passes RemoveFile the try count and WaitInUse as its callback.
    return RemoveFile(path, retries_.Tries, [&] { WaitInUse(path); });
  }

  void Files() {
    Step(kStepFiles);
    for (const std::string& file : plan_.Files) {
      Item(file);
      Outcome("file", file, DeleteFile(file));
      Advance();
    }
    // Kept files only get a log line: they reach neither report_.Kept nor the progress bar.
    for (const std::string& file : plan_.KeptFiles) Line("kept: " + file + ": not installed by this setup");
  }

  void IniEntries() {
    // When there is nothing to do, the step caption is not shown at all.
    if (plan_.IniKeys.empty() && plan_.IniFiles.empty() && plan_.UnrecordedIniFiles.empty()) return;
    Step(kStepIni);
    for (const IniKeyRecord& k : plan_.IniKeys) {
      Item(k.File);
      Outcome("INI entry", k.File + " [" + k.Section + "] " + k.Key, RemoveIniKey(k.File, k.Section, k.Key));
      Advance();
    }
    for (const std::string& file : plan_.IniFiles) {
      Item(file);
      // An INI file is deleted only when it is missing or no longer holds keys; one that still
      // holds keys is kept.
      if (FileSys().FileExists(file) && IniFileHoldsKeys(file))
        Kept(file, "it holds entries that this setup did not write");
      else
        Outcome("INI file", file, DeleteFile(file));
      Advance();
    }
    // Unrecorded files are never touched and do not advance the progress bar.
    for (const std::string& file : plan_.UnrecordedIniFiles)
      Kept(file, "the uninstall information does not say which of its entries this setup wrote");
  }

  void RegistryEntries() {
    if (plan_.RegistryValues.empty() && plan_.RegistryKeys.empty() && plan_.UnrecordedRegistryKeys.empty()) return;
    Step(kStepRegistry);
    for (const RegistryValueRecord& v : plan_.RegistryValues) {
      const std::string name = RegistryName(v.Root, v.Key) + ": " + v.Name;
      Item(name);
      // RegistryRootOf gives null for a root name it does not know, which is reported as a failure
      // without touching the registry.
      if (HKEY root = RegistryRootOf(v.Root))
        Outcome("registry value", name, RemoveRegistryValue(root, v.Key, v.Name));
      else
        Failure(name, "unknown registry root " + v.Root);
      Advance();
    }
    for (const RegistryKeyRecord& k : plan_.RegistryKeys) {
      const std::string name = RegistryName(k.Root, k.Key);
      Item(name);
      if (HKEY root = RegistryRootOf(k.Root)) {
        RemovalResult r = RemoveRegistryKeyIfEmpty(root, k.Key);
        // Replaces the low-level reason with wording that tells the user the rest belongs to
        // something else.
        if (r.Outcome == Removal::NotEmpty) r.Reason = "it holds values or keys that this setup did not write";
        Outcome("registry key", name, r);
      } else {
        Failure(name, "unknown registry root " + k.Root);
      }
      Advance();
    }
    for (const std::string& key : plan_.UnrecordedRegistryKeys)
      Kept(RegistryName(kRootCurrentUser, key), "the uninstall information does not say which of its values this setup wrote");
  }

  void Autoexec() {
    Step(kStepAutoexec);
    const AutoexecRecord& a = plan_.Autoexec;
    Item(a.File);
    // A missing file only gets a log line, but the backup is still deleted.
    if (FileSys().FileExists(a.File))
      TakeOutAutoexecLines(a);
    else
      Line("already gone: " + a.File);
    if (!a.Backup.empty()) Outcome("backup", a.Backup, DeleteFile(a.Backup));
    Advance();
  }

  void TakeOutAutoexecLines(const AutoexecRecord& a) {
    std::string text;
    try {
      // The whole file is read into text; a read error is reported and nothing is changed.
      auto in = FileSys().OpenRead(a.File, ShareMode::DenyWrite);
      text.resize(static_cast<size_t>(in->Size()));
      if (!text.empty()) in->ReadBuffer(&text[0], static_cast<int32_t>(text.size()));
    } catch (const std::exception& e) {
      Failure(a.File, e.what());
      return;
    }
    const AutoexecRemoval removal = RemoveAutoexecBlocks(text, a.Lines);
    // If the blocks are not found unchanged, the file is left as it is. If the file was created by
    // this setup and now holds nothing else, it is deleted. Otherwise it is rewritten only if the
    // text actually changed.
    if (!removal.Found) {
      Failure(a.File, "the lines this setup added are no longer there as it wrote them; the file was left as it is");
    } else if (a.Created && HoldsNothingElse(removal.Text)) {
      Outcome("file (it held only this setup's lines)", a.File, DeleteFile(a.File));
    } else if (removal.Text != text) {
      // Written beside it and put in its place: no backup of our own stays.
      try {
        ReplaceFileContent(a.File, removal.Text);
        Line("removed the lines this setup added to " + a.File);
      } catch (const std::exception& e) {
        Failure(a.File, e.what());
      }
    }
  }

  void Environment() {
    Step(kStepEnvironment);
    // One change per variable, in the order the records name them.
    std::vector<std::pair<std::string, std::string>> variables;
    for (const EnvironmentRecord& e : plan_.Environment) {
      // Groups records by scope and variable, ignoring case; for example, (User, PATH, a), (user,
      // Path, b) and (User, PATH, c) make one variable whose entries a, b and c are collected
      // below.
      std::pair<std::string, std::string> v{e.Scope, e.Variable};
      if (std::none_of(variables.begin(), variables.end(), [&](const auto& x) {
            return SameText(x.first, v.first) && SameText(x.second, v.second);
          }))
        variables.push_back(v);
    }
    std::vector<PathEnvironment> changed;
    for (const auto& v : variables) {
      std::vector<std::string> entries;
      for (const EnvironmentRecord& e : plan_.Environment)
        if (SameText(e.Scope, v.first) && SameText(e.Variable, v.second)) entries.push_back(e.Entry);
      const std::string name = v.first + " " + v.second;
      Item(name);
      std::vector<std::string> notFound;
      const PathEnvironment environment = EnvironmentOfScope(v.first);
      // A scope with no environment root counts as a failure for all its entries.
      const RemovalResult r = environment.Root ? RemoveEnvironmentEntries(environment, v.second, entries, notFound)
                                               : RemovalResult{Removal::Failed, "no environment " + v.first};
      if (r.Outcome == Removal::Failed) {
        Failure(name, r.Reason);
      } else {
        // Only an actual change is queued for announcing; entries listed in notFound are logged as
        // already gone.
        if (r.Outcome == Removal::Removed) changed.push_back(environment);
        for (const std::string& entry : entries) {
          const bool gone = std::none_of(notFound.begin(), notFound.end(),
                                         [&](const std::string& n) { return n == entry; });
          Line((gone ? "removed " : "already gone: ") + name + " entry " + entry);
        }
      }
      // Advances once per entry, so the total matches the Environment.size() counted in Run,
      // whatever the outcome.
      for (size_t i = 0; i < entries.size(); ++i) Advance();
    }
    // Running programs learn it once.
    if (!changed.empty() && changed.front().Announce) changed.front().Announce();
  }

  // Compares paths without regard to case.
  static bool Listed(const std::vector<std::string>& paths, const std::string& path) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return SameText(p, path); });
  }

  void Folders() {
    if (plan_.Folders.empty()) return;
    Step(kStepFolders);
    for (const std::string& folder : plan_.Folders) {
      Item(folder);
      RemovalResult r = RemoveEmptyFolder(folder);
      // Only NotEmpty is examined further; every other outcome is reported as usual.
      if (r.Outcome == Removal::NotEmpty) FolderNotEmpty(folder);
      else Outcome("folder", folder, r);
      Advance();
    }
  }

  // A folder that still holds something: what it holds decides.
  void FolderNotEmpty(const std::string& folder) {
    std::vector<std::string> others, kept;
    bool waitsForSelf = false, waitsForRestart = false;
    // Sorts each entry by priority: entries waiting for the uninstaller first, then entries marked
    // for restart, then folders already kept, then anything else.
    for (const FindEntry& e : FileSys().Enumerate(folder + "\\*.*")) {
      const std::string path = folder + "\\" + e.Name;
      // An entry waits for self when it is the uninstaller being removed, the uninstall file in
      // installDir_, or a folder already deferred until the uninstaller ends.
      if ((report_.RemoveSelf && SameText(path, uninstaller_)) ||
          SameText(path, installDir_ + "\\" + kUninstallFileName) || Listed(report_.FoldersAfterSelf, path))
        waitsForSelf = true;
      else if (Listed(markedForRestart_, path))
        waitsForRestart = true;
      else if (Listed(keptFolders_, path))
        kept.push_back(e.Name);
      else
        others.push_back(e.Name);
    }
    // Anything foreign keeps the folder. Adding it to keptFolders_ lets a folder that holds it say
    // so without naming the foreign content again.
    if (!others.empty()) {
      keptFolders_.push_back(folder);
      Kept(folder, "it holds what this setup did not install: " + Names(others));
    } else if (!kept.empty()) {
      // Named already: the folder that holds it says why.
      keptFolders_.push_back(folder);
      Line("kept: " + folder + ": it holds the kept " + Names(kept));
    } else if (waitsForRestart) {
      // Windows removes it after the files in it, when it restarts; the files say why.
      markedForRestart_.push_back(folder);
      // Added to markedForRestart_ before marking, so a folder that holds this one also waits for
      // restart even if the mark fails.
      if (MarkForDeletionAtRestart(folder))
        Line("marked for deletion at restart: folder " + folder);
      else
        Failure(folder, "it holds files in use");
    } else if (waitsForSelf) {
      // Deferred until the uninstaller has ended; the report's FoldersAfterSelf carries this, and
      // a folder that holds this one is deferred too.
      report_.FoldersAfterSelf.push_back(folder);
      Line("removed once the uninstaller has ended: folder " + folder);
    }
  }

  void UninstallInformation() {
    Step(kStepEntry);
    const std::string key = UninstallKeyOf(title_);
    Item("HKLM\\" + key);
    // Removes the entry's whole registry tree.
    Outcome("uninstall entry", "HKLM\\" + key, RemoveRegistryTree(HKEY_LOCAL_MACHINE, key));
    // A title holding "\" made keys between the list and the entry.
    const std::string list = UninstallKeyOf("");
    // Walks up from the entry's parent, removing each key that is now empty, and stops at the
    // length of the list key; for a key L\A\B this tries L\A only. These results are not reported.
    for (std::string parent = ExcludeTrailingBackslash(ExtractFilePath(key)); parent.size() > list.size();
         parent = ExcludeTrailingBackslash(ExtractFilePath(parent)))
      RemoveRegistryKeyIfEmpty(HKEY_LOCAL_MACHINE, parent);
    Advance();
    // The uninstall file is deleted last, after everything that depended on it.
    const std::string cfg = installDir_ + "\\" + kUninstallFileName;
    Item(cfg);
    Outcome("file", cfg, DeleteFile(cfg));
    Advance();
  }

  const RemovalPlan& plan_;
  const std::string& title_;
  // A copy, unlike title_, which is a reference.
  const std::string uninstaller_;
  const UninstallView& view_;
  Application& app_;
  const InUseRetries retries_;
  const std::string installDir_;
  UninstallReport report_;
  std::vector<std::string> markedForRestart_;
  std::vector<std::string> keptFolders_;
  int position_ = 0;
};

// Adds a heading and at most kMessageListLines items, each ended by "\r"; 15 items show 12
// followed by "... and 3 more". An empty list adds nothing.
void AppendList(std::string& text, const std::string& heading, const std::vector<std::string>& items) {
  if (items.empty()) return;
  text += "\r" + heading + "\r";
  for (size_t i = 0; i < items.size() && i < kMessageListLines; ++i) text += items[i] + "\r";
  if (items.size() > kMessageListLines)
    text += "... and " + std::to_string(items.size() - kMessageListLines) + " more (/LOG=file lists them all)\r";
}

}  // namespace

UninstallReport RunUninstall(const RemovalPlan& plan, const std::string& title, const std::string& uninstaller,
                             const UninstallView& view, Application& app, const InUseRetries& retries) {
  // A new runner for each call, so every report starts empty.
  return UninstallRunner(plan, title, uninstaller, view, app, retries).Run();
}

std::string ClosingMessage(const std::string& title, const UninstallReport& report) {
  // Gives a plain sentence when nothing failed and nothing was kept.
  if (report.Failures.empty() && report.Kept.empty()) return title + " was removed from your computer.";
  std::string text = title + " was removed from your computer, except for what follows.\r";
  AppendList(text, "These could not be removed:", report.Failures);
  AppendList(text, "These were kept because they hold what this setup did not put there:", report.Kept);
  while (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

}  // namespace zub
