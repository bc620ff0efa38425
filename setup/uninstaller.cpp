/*
 * Drives one uninstall from the records file to the exit code. Run reads uninstall.cfg beside the
 * uninstaller and refuses when the file is unreadable, names no title, or names a different title
 * from the one given. It then asks for confirmation. On Yes it plans the removal, creates the
 * progress window and runs RunUninstall inside that window's message loop through the Work
 * callback. The report is logged, summed up in a closing box and may start the caller's
 * self-removal; every box is also written to the log.
 */
#include "setup/uninstaller.h"

#include <cstdio>
#include <exception>

#include "base/ansi_string.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/profile_reader.h"
#include "script/uninstall_plan.h"
#include "script/uninstall_records.h"
#include "setup/uninstall_window.h"
#include "ui/application.h"

namespace zub {

const char* const kUninstallerTitle = "Zub - Uninstall";

namespace {

// The leading \r puts this on its own line in the box; Refuse turns each \r into a space for
// stderr.
const char kNothingRemoved[] = "\rNothing was removed.";

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// uninstall.cfg whole; false with why when it cannot be read.
bool ReadRecordsFile(const std::string& path, std::string& content, std::string& reason) {
  FileSystem& fs = FileSys();
  if (!fs.FileExists(path)) {
    // A folder standing at the records' path is told apart from a missing file, so the refusal
    // says which of the two it is.
    reason = fs.DirectoryExists(path) ? "a folder stands in its place" : "it does not exist";
    return false;
  }
  try {
    std::unique_ptr<FileStream> in = fs.OpenRead(path, ShareMode::DenyWrite);
    // An empty file skips ReadBuffer and still returns true with empty content; the title check in
    // Run then decides.
    content.resize(static_cast<size_t>(in->Size()));
    if (!content.empty()) in->ReadBuffer(&content[0], static_cast<int32_t>(content.size()));
    return true;
  } catch (const std::exception& e) {
    reason = e.what();
    return false;
  }
}

class Uninstaller {
 public:
  Uninstaller(const UninstallCommandLine& c, const UninstallerSeams& seams, RunLog& log)
      : c_(c), seams_(seams), log_(log) {}

  int Run() {
    const std::string cfg = ExtractFilePath(seams_.Uninstaller) + kUninstallFileName;
    const std::string given = CleanTitle(c_.Title);
    log_.Line("uninstall " + (given.empty() ? std::string("(no title given)") : Quote(given)) + " by " + cfg);
    std::string content, reason;
    if (!ReadRecordsFile(cfg, content, reason)) return Refuse(UnreadableRecordsMessage(cfg, given, reason));
    ProfileReader profile(content);
    const UninstallRecords records = ReadUninstallRecords(profile);
    // Only a title that is blank after trimming is refused; from here on the trimmed title is the
    // one used for the question, the window and the closing message.
    if (Trim(records.Title).empty()) return Refuse(NoTitleMessage(cfg));
    // With no title given on the command line, the recorded title is accepted without any
    // comparison.
    if (!given.empty() && !TitlesMatch(given, records.Title))
      return Refuse(TitleMismatchMessage(cfg, records.Title, given));
    const std::string title = Trim(records.Title);

    const bool yes = Dialogs().Confirm(RemoveQuestion(title));
    log_.Line("box confirm " + Quote(RemoveQuestion(title)) + " -> " + (yes ? "Yes" : "No"));
    if (!yes) {
      log_.Line("exit 1 (cancelled)");
      return kUninstallRefused;
    }

    const RemovalPlan plan = PlanRemoval(records, seams_.Uninstaller, FileSys());
    UninstallReport report;
    UninstallWindow& window = ui::App().CreateForm<UninstallWindow>(title);
    // Work captures report, plan and title by reference and runs inside App().Run() below, so it
    // finishes before Run leaves this scope.
    window.Work = [&] {
      try {
        report = RunUninstall(plan, title, seams_.Uninstaller, window.View(), ui::App(), seams_.Retries);
      } catch (const std::exception& e) {
        // Nothing should stop a removal half-way; if something does, say so.
        report.Failures.push_back(std::string("the removal stopped: ") + e.what());
      }
    };
    ui::App().Run();
    ui::App().DestroyForms();

    for (const std::string& line : report.Lines) log_.Line(line);
    const std::string closing = ClosingMessage(title, report);
    ShowMessage(closing);
    // Self-removal needs both the report's word that the file belongs to the install and a
    // callback in the seams; without a callback the file stays.
    if (report.RemoveSelf && seams_.RemoveSelf) {
      log_.Line("removing " + seams_.Uninstaller + " once it has ended");
      seams_.RemoveSelf(seams_.Uninstaller, report.FoldersAfterSelf);
    }
    // Only failures give exit code 2; items that were kept still give 0.
    const int code = report.Failures.empty() ? kUninstallRemoved : kUninstallFailures;
    log_.Line(code == kUninstallRemoved ? "exit 0 (removed)" : "exit 2 (removed with failures)");
    return code;
  }

 private:
  static zub::Dialogs& Dialogs() { return ui::App().GetDialogs(); }

  void ShowMessage(const std::string& text) {
    Dialogs().ShowMessage(text);
    log_.Line("box message " + Quote(text) + " -> OK");
  }

  int Refuse(const std::string& text) {
    // In silent mode the refusal also goes to stderr on a single line, but the box is still shown
    // through whatever dialogs the backend provides.
    if (c_.Silent) std::fprintf(stderr, "uninstaller: %s\n", StringReplaceAll(text, "\r", " ").c_str());
    ShowMessage(text);
    log_.Line("exit 1 (refused)");
    return kUninstallRefused;
  }

  const UninstallCommandLine& c_;
  const UninstallerSeams& seams_;
  RunLog& log_;
};

}  // namespace

std::string UnreadableRecordsMessage(const std::string& file, const std::string& given, const std::string& reason) {
  return "Cannot remove " + (given.empty() ? std::string("this product") : Quote(given)) +
         ": its uninstall information " + file + " cannot be read (" + reason + ")." + kNothingRemoved;
}

std::string NoTitleMessage(const std::string& file) {
  return "The file " + file + " names no product (its [Program] section has no Title), so nothing tells what to remove." +
         kNothingRemoved;
}

std::string TitleMismatchMessage(const std::string& file, const std::string& recorded, const std::string& given) {
  return "The uninstall information " + file + " belongs to " + Quote(Trim(recorded)) + ", not to " + Quote(given) +
         "." + kNothingRemoved;
}

std::string RemoveQuestion(const std::string& title) { return "Remove " + title + " and all of its components?"; }

int RunUninstaller(const UninstallCommandLine& commandLine, const UninstallerSeams& seams, RunLog& log) {
  ui::App().SetTitle(kUninstallerTitle);
  return Uninstaller(commandLine, seams, log).Run();
}

}  // namespace zub
