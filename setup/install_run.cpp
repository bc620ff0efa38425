#include "setup/install_run.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <set>

#include "base/ansi_string.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/script_items.h"
#include "win/autoexec.h"
#include "win/profile_writer.h"
#include "win/reg_ini.h"
#include "win/registry_writer.h"
#include "win/replace_file.h"
#include "win/routines.h"
#include "win/shortcuts.h"
#include "win/uninstall_recorder.h"

namespace zub {

const char* const kNoInstallDirMessage =
    "The install script names no install directory ([Directories] has no <INSTALLDIR> item). Nothing was installed.";

namespace {

bool Contains(const std::string& text, const std::string& what) { return Pos(what, text) != 0; }

class InstallRun {
 public:
  InstallRun(InstallSettings& settings, const WizardChoices& choices, const InstallPaths& paths,
             const std::string& title, const InstallView& view, Dialogs& dialogs, Application& app)
      : s_(settings), choices_(choices), paths_(paths), title_(title), view_(view), dialogs_(dialogs), app_(app) {}

  void Run() {
    try {
      Steps();
    } catch (...) {
      // What was done up to the failure stays on record for the uninstaller.
      FlushRecordsQuietly();
      throw;
    }
  }

 private:
  void Steps() {
    Start();
    DirectoryPhase();
    const std::vector<std::string>& files = choices_.WorkStation ? s_.WorkStationList : s_.FileList;
    // The setup program and its script go with every install, so the installed
    // product can be set up again from its own directory.
    CopySetupFile("install.exe");
    CopySetupFile("install.cfg");
    FilePhase(files);
    ShortcutPhase();
    if (!s_.RegIniList.empty()) RegIniPhase();
    if (!s_.AutoexecList.empty()) AutoexecPhase();
    recorder_.Flush();
    uninstall_.reset();
    UninstallPhase();
    // Files that could not be written (a read-only file, a full disk) or a PATH
    // that could not take the entries make the install incomplete: say so, and
    // do not report success or launch.
    std::string problems;
    if (!failedCopies_.empty()) problems = "These files could not be installed:\r" + JoinFailures();
    if (!pathFailure_.empty()) problems += (problems.empty() ? "" : "\r\r") + pathFailure_;
    if (!problems.empty()) throw Exception(problems);
    LaunchPhase();
  }

  void FlushRecordsQuietly() {
    try {
      if (uninstall_) recorder_.Flush();
    } catch (const std::exception&) {
      // The failure being reported matters more than this one.
    }
  }

  void Pump() { app_.ProcessMessages(); }

  void Status(const std::string& text) {
    if (view_.SetStatus) view_.SetStatus(text);
    Pump();
  }

  void Dest(const std::string& text) {
    if (view_.SetDest) view_.SetDest(text);
    Pump();
  }

  void Step() {
    ++position_;
    if (view_.SetProgressPosition) view_.SetProgressPosition(position_);
    Pump();
  }

  void Start() {
    if (view_.ShowStrip) view_.ShowStrip();
    Pump();
    // Both file lists count, whichever install type was chosen.
    const size_t max = s_.FileList.size() + s_.ShortcutList.size() + s_.RegIniList.size() + s_.WorkStationList.size();
    if (view_.SetProgressMax) view_.SetProgressMax(static_cast<int>(max));
    Pump();
    Status("Preparing Directory Structure");
  }

  void DirectoryPhase() {
    directories_ = ResolveDirectories(s_.DirectoryList, paths_, choices_.Destination);
    for (const ResolvedDirectory& d : directories_) {
      if (d.Macro == "<INSTALLDIR>") InstallDirStep();
      CreateRecorded(d.Path);
    }
    s_.LaunchProgram = ResolveLaunchProgram(s_.LaunchProgram, directories_);
  }

  void InstallDirStep() {
    installPath_ = choices_.Destination;
    CreateRecorded(installPath_);
    const std::string uninstallFile = installPath_ + "\\uninstall.cfg";
    const bool uninstallFileExisted = FileSys().FileExists(uninstallFile);
    uninstall_ = std::make_unique<TUninstallFile>(uninstallFile);
    // Records of an earlier install into the same directory go; "Program" stays.
    uninstall_->EraseSection("UNINS");
    uninstall_->EraseSection("Folders");
    uninstall_->EraseSection("Registry");
    uninstall_->WriteString("Program", "Title", title_);
    uninstall_->Record("UNINS", installPath_ + "\\*.*");
    uninstall_->Record("UNINS", installPath_ + "\\Setup\\*.*");
    recorder_.Attach(*uninstall_);
    if (!uninstallFileExisted) recorder_.CreatedFile(uninstallFile);
  }

  // Creates dir like CreateQuietly; the directories it makes are recorded.
  void CreateRecorded(const std::string& dir) {
    if (!dir.empty())
      for (const std::string& made : MissingDirectories(dir)) recorder_.CreatedDirectory(made);
    CreateQuietly(dir);
  }

  static void CreateQuietly(const std::string& dir) {
    try {
      CreatePath(dir);
    } catch (const std::exception&) {
      // A directory that could not be made shows up as failed copies into it.
    }
  }

  // "Stream write error" alone does not tell the user that freeing space on the
  // destination drive would help: on a full disk the reason and the file follow
  // on a line of their own.
  void CopySetupFile(const std::string& name) {
    installedFiles_.push_back(installPath_ + "\\" + name);
    if (!FileSys().FileExists(installPath_ + "\\" + name)) recorder_.CreatedFile(installPath_ + "\\" + name);
    try {
      CopyFileTo(paths_.WorkDir + "\\" + name, installPath_);
    } catch (const EWriteError& e) {
      if (!e.DiskFull) throw;
      EWriteError full(e.Message() + "\r" + DiskFullLine(installPath_ + "\\" + name));
      full.ErrorCode = e.ErrorCode;
      full.DiskFull = true;
      throw full;
    }
  }

  void FilePhase(const std::vector<std::string>& files) {
    FileSystem& fs = FileSys();
    for (const ResolvedDirectory& d : directories_) {
      Status("Ready to Install");
      for (size_t i = 0; i < files.size(); ++i) {
        const FileItem item = ParseFileItem(files[i]);
        const std::string name = ItemFileName(item.Source);
        Pump();
        if (UpperCase(item.Macro) != d.Macro) continue;
        Step();
        if (view_.SetStatus) view_.SetStatus(name);
        Dest(d.Path);
        const std::string target = d.Path + "\\" + name;
        if (!fs.FileExists(target)) recorder_.CreatedFile(target);
        if (!(item.AskOverwrite && fs.FileExists(target) &&
              !ConfirmOverwrite(name))) {
          CopyStep(name, d.Path, i, files);
        }
        uninstall_->Record("UNINS", target);
        installedFiles_.push_back(target);
      }
    }
  }

  bool ConfirmOverwrite(const std::string& name) {
    std::string question = "File Already Exists (" + name + "). Overwrite?";
    return view_.ConfirmOverwrite ? view_.ConfirmOverwrite(question) : dialogs_.Confirm(question);
  }

  void CopyStep(const std::string& name, const std::string& dir, size_t index, const std::vector<std::string>& files) {
    const std::string source = paths_.WorkDir + "\\" + name;
    try {
      CopyFileTo(source, dir);
      // A file that another item names stays for that item's copy.
      if (!IsUsedElsewhere(name, index, files)) FileSys().Delete(source);
    } catch (const std::exception& e) {
      // A file the payload does not hold is skipped quietly; the source stays in
      // the work folder. One that is there but cannot be written is reported at the end.
      if (!FileSys().FileExists(source)) return;
      failedCopies_.push_back(name + ": " + FailureReason(e));
    }
  }

  void ShortcutPhase() {
    Status("Creating Icons and Folders");
    TShortcuts shortcuts(paths_.Shell);
    shortcuts.Folder = choices_.ProgramFolder;
    shortcuts.FolderStartMenu = choices_.FolderStartMenu;
    shortcuts.FolderDesktop = choices_.FolderDesktop;
    for (const ResolvedDirectory& d : directories_) {
      for (const std::string& text : s_.ShortcutList) {
        const ShortcutItem item = ParseShortcutItem(text);
        if (UpperCase(ItemMacro(item.Program)) != d.Macro) continue;
        Dest(item.Folder);
        Step();
        shortcuts.Folder = item.Folder;
        shortcuts.ProgramName = item.Name;
        shortcuts.RunProgram = d.Path + "\\" + TextAfterMacro(item.Program);
        // The icon always comes from the target's directory; its own macro is not looked at.
        shortcuts.IconFile = d.Path + "\\" + TextAfterMacro(item.Icon);
        shortcuts.Desktop = item.Desktop && Ticked(choices_.DesktopShortcuts, item.Name);
        shortcuts.StartMenu = item.StartMenu && Ticked(choices_.StartMenuShortcuts, item.Name);
        CreatedLinksWatch links(*uninstall_);
        RecordShortcuts(shortcuts, *uninstall_);
        links.NoteBefore();
        try {
          shortcuts.CreateShortcuts();
        } catch (const std::exception&) {
          // A missing link is not worth stopping the install for.
        }
        links.RecordCreated(recorder_);
      }
    }
  }

  static bool Ticked(const std::vector<CheckedItem>& list, const std::string& name) {
    for (const CheckedItem& item : list)
      if (item.Text == name && item.Checked) return true;
    return false;
  }

  void RegIniPhase() {
    Status("Processing Registry Entries / INI Creation");
    for (const ResolvedDirectory& d : directories_) {
      for (std::string& item : s_.RegIniList) {
        const RegIniItem resolved = ResolveRegIniItem(ParseRegIniItem(item), d);
        Pump();
        item = FormatRegIniItem(resolved);
      }
    }
    for (const std::string& item : s_.RegIniList) {
      Step();
      WriteRegIniItem(item, paths_.WindowsDir, *uninstall_, &recorder_);
    }
  }

  void AutoexecPhase() {
    Status("Copying Old Autoexec.bat to Autoexec.zub");
    FileSystem& fs = FileSys();
    const std::string autoexec = paths_.RootDir + "autoexec.bat";
    std::vector<std::string> lines;
    const std::string backup = paths_.RootDir + "autoexec.zub";
    const bool existed = fs.GetAttributes(autoexec) != kInvalidFileAttributes;
    const bool backupExisted = fs.GetAttributes(backup) != kInvalidFileAttributes;
    // A system without AUTOEXEC.BAT gets one holding just the block; there is
    // then nothing to back up.
    if (existed) {
      std::string text;
      {
        auto in = fs.OpenRead(autoexec, ShareMode::DenyWrite);
        text.resize(static_cast<size_t>(in->Size()));
        if (!text.empty()) in->ReadBuffer(&text[0], static_cast<int32_t>(text.size()));
      }
      lines = SplitTextLines(text);
      ReplaceFileContent(backup, JoinLines(lines));
    }
    std::vector<std::string> macros, dirs;
    for (const ResolvedDirectory& d : directories_) {
      macros.push_back(d.Macro);
      dirs.push_back(d.Path);
    }
    const std::vector<std::string> block =
        BuildAutoexecBlock(s_.AutoexecList, paths_.RootDir, DirMacroResolver(macros, dirs));
    lines.insert(lines.end(), block.begin(), block.end());
    Status("Updating Autoexec.bat file");
    const std::string newBackup = existed && !backupExisted ? backup : "";
    try {
      ReplaceFileContent(autoexec, JoinLines(lines));
    } catch (...) {
      // AUTOEXEC.BAT is as it was; the backup made for it is still ours.
      if (!newBackup.empty()) recorder_.CreatedFile(newBackup);
      throw;
    }
    recorder_.AutoexecBlock(autoexec, !existed, newBackup, block);
    // Windows of the NT family never reads AUTOEXEC.BAT: there the block's
    // PATH lines take effect through the environment. A PATH that cannot take
    // them is reported at the end; the rest of the install, its uninstall
    // entry above all, still takes place.
    try {
      AddPathLinesToEnvironment(block, paths_.Environment, *uninstall_);
    } catch (const EIniFileError&) {
      throw;
    } catch (const Exception& e) {
      pathFailure_ = e.Message();
    }
  }

  static std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

  void UninstallPhase() {
    Status("Creating Uninstall Information");
    UninstallEntryDetails details;
    // The list shows the product's own icon: that of the program the script
    // launches, where there is one.
    if (!s_.LaunchProgram.empty() && FileSys().FileExists(s_.LaunchProgram)) details.DisplayIcon = s_.LaunchProgram;
    details.DisplayVersion = s_.Version;
    details.Publisher = s_.Publisher;
    details.EstimatedSizeKb = InstalledKb();
    details.InstallDate = InstallDateToday();
    WriteUninstallEntry(installPath_, title_, details);
  }

  // The installed files' sizes in KB, each file counted once.
  uint32_t InstalledKb() const {
    std::set<std::string> counted;
    int64_t bytes = 0;
    for (const std::string& file : installedFiles_) {
      if (!counted.insert(UpperCase(file)).second) continue;
      const int64_t size = FileSys().FileSize(file);
      if (size > 0) bytes += size;
    }
    return static_cast<uint32_t>(std::min<int64_t>((bytes + 1023) / 1024, UINT32_MAX));
  }

  void LaunchPhase() {
    if (!choices_.LaunchAllowed) return;
    const std::string upper = UpperCase(s_.LaunchProgram);
    // A setup program named as the launch program always runs: the product's
    // own setup finishes the installation.
    if (!(choices_.LaunchSelected || Contains(upper, "SETUP.") || Contains(upper, "INSTALL."))) return;
    const std::string file = ExtractFileName(s_.LaunchProgram);
    const std::string dir = ExtractFilePath(s_.LaunchProgram);
    if (view_.Launch)
      view_.Launch(file, dir);
    else
      LaunchFile(nullptr, file, "", dir, SW_SHOW);
  }

  InstallSettings& s_;
  const WizardChoices& choices_;
  const InstallPaths& paths_;
  const std::string& title_;
  const InstallView& view_;
  Dialogs& dialogs_;
  Application& app_;

  std::string installPath_;
  std::vector<ResolvedDirectory> directories_;
  std::unique_ptr<TUninstallFile> uninstall_;
  UninstallRecorder recorder_;
  int position_ = 0;
  std::vector<std::string> failedCopies_;
  std::string pathFailure_;
  std::vector<std::string> installedFiles_;  // every file the install put in place (or kept)

  std::string JoinFailures() const {
    std::string text;
    for (size_t i = 0; i < failedCopies_.size(); ++i) text += (i ? "\r" : "") + failedCopies_[i];
    return text;
  }
};

}  // namespace

std::string DiskFullLine(const std::string& file) {
  return "The disk is full: there is not enough space to write " + file;
}

bool IsUsedElsewhere(const std::string& name, size_t index, const std::vector<std::string>& list) {
  if (name.empty()) return false;
  const std::string upper = UpperCase(name);
  for (size_t i = 0; i < list.size(); ++i)
    if (i != index && Contains(UpperCase(list[i]), upper)) return true;
  return false;
}

InstallOutcome RunInstall(InstallSettings& settings, const WizardChoices& choices, const InstallPaths& paths,
                          const std::string& title, const InstallView& view, Dialogs& dialogs, Application& app) {
  // Without an install directory there is nowhere to put the setup files and
  // the uninstall information, so nothing is started.
  if (!NamesInstallDir(settings.DirectoryList)) {
    dialogs.ShowMessage(kNoInstallDirMessage);
    if (view.Close) view.Close();
    return InstallOutcome::Cancelled;
  }
  bool failed = false;
  std::string failure;
  try {
    InstallRun(settings, choices, paths, title, view, dialogs, app).Run();
  } catch (const Exception& e) {
    failed = true;
    failure = e.Message();
  } catch (const std::exception& e) {
    failed = true;
    failure = e.what();
  }
  if (failed) {
    // Nothing is undone; the wizard stays on the install page until the user closes it.
    if (view.ShowError)
      view.ShowError(failure);
    else
      dialogs.ShowMessage(failure);
    return InstallOutcome::Failed;
  }
  app.ProcessMessages();
  if (view.Close) view.Close();
  return InstallOutcome::Installed;
}

}  // namespace zub
