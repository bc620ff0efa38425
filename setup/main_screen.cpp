#include "setup/main_screen.h"

#include <windows.h>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/profile_reader.h"
#include "script/win_profile_source.h"
#include "segment/one_file_view.h"
#include "setup/resources.h"
#include "setup/preparing_window.h"
#include "setup/wizard_hook.h"
#include "ui/application.h"
#include "win/routines.h"
#include "win/shell_folders.h"

namespace zub {

using namespace ui;

const char* const kCopyrightLine = "Copyright (c) Zubcraft. All rights reserved.";

// ---- boxes ----

void SetupDialogs::ShowMessage(const std::string& text) {
  if (!App().Terminated()) App().GetDialogs().ShowMessage(text);
}

bool SetupDialogs::Confirm(const std::string& text) {
  return !App().Terminated() && App().GetDialogs().Confirm(text);
}

bool SetupDialogs::ErrorOkCancel(const std::string& text) {
  return !App().Terminated() && App().GetDialogs().ErrorOkCancel(text);
}

bool SetupDialogs::WarningNoAbort(const std::string& text) {
  return !App().Terminated() && App().GetDialogs().WarningNoAbort(text);
}

bool SetupDialogs::InputBox(const std::string& caption, const std::string& prompt, std::string& value) {
  return !App().Terminated() && App().GetDialogs().InputBox(caption, prompt, value);
}

SetupDialogs& SetupBoxes() {
  static SetupDialogs boxes;
  return boxes;
}

namespace {

TColor ToColor(ScriptColor c) { return static_cast<TColor>(c); }
ScriptColor ToScript(TColor c) { return static_cast<ScriptColor>(c); }

HeaderLook LookOf(const ShadowLabel& label) {
  HeaderLook look;
  look.Caption = label.Caption();
  look.FontName = label.Font().Name;
  look.FontSize = label.Font().Size;
  look.FontColor = ToScript(label.Font().Color);
  look.ShadowColor = ToScript(label.ShadowColor());
  return look;
}

void ApplyLook(ShadowLabel& label, const HeaderLook& look) {
  label.SetCaption(look.Caption);
  TFont font = label.Font();
  font.Name = look.FontName;
  font.Size = look.FontSize;
  font.Color = ToColor(look.FontColor);
  label.SetFont(font);
  label.SetShadowColor(ToColor(look.ShadowColor));
}

}  // namespace

// ---- the form ----

MainScreen::MainScreen(std::vector<std::string> args) : args_(std::move(args)) {
  SetCaption("Zub 32Bit Installer");
  SetBorderStyle(TFormBorderStyle::None);
  SetNoBorderIcons(true);
  SetWindowState(TWindowState::Maximized);
  SetClientSize(640, 480);

  background.SetStartColor(clBlue);
  background.SetEndColor(clBlack);
  background.SetSteps(255);
  background.SetBounds(0, 0, 640, 480);

  TFont headerFont;
  headerFont.Name = "Impact";
  headerFont.Size = 26;
  headerFont.Color = clBlack;
  header.SetFont(headerFont);
  header.SetShadowColor(clWhite);
  header.SetShadowSize(2);
  header.SetShadowPos(TShadowPosition::RightBottom);
  header.SetTransparent(true);
  header.SetLeft(8);
  header.SetCaption(kBuiltInHeader);

  TFont secondHeaderFont;
  secondHeaderFont.Name = "Times New Roman";
  secondHeaderFont.Size = 10;
  secondHeaderFont.Color = clBlack;
  secondHeader.SetFont(secondHeaderFont);
  secondHeader.SetShadowColor(clWhite);
  secondHeader.SetShadowSize(1);
  secondHeader.SetShadowPos(TShadowPosition::RightBottom);
  secondHeader.SetTransparent(true);
  secondHeader.SetLeft(18);
  secondHeader.SetCaption(kBuiltInHeader2);

  programIcon.SetTop(8);
  programIcon.SetTransparent(true);
  programIcon.SetAutoSize(true);
  programIcon.SetPicture(ProgramIcon());
  programIcon.OnDblClick = [this] { ProgramIconDblClick(); };

  TFont copyright;
  copyright.Color = clWhite;
  copyrightLine.SetFont(copyright);
  copyrightLine.SetAlignment(TAlignment::Center);
  copyrightLine.SetTransparent(true);
  copyrightLine.SetCursor(TCursor::HandPoint);
  copyrightLine.SetCaption(kCopyrightLine);
  // Sized to its text once; from then on FormResize gives it the full width.
  copyrightLine.SetAutoSize(false);

  pictureFrame.SetVisible(false);
  pictureFrame.SetBevelInner(TBevelCut::Raised);
  animatedPicture.SetVisible(false);
  animatedPicture.SetAutoSize(true);
  animatedPicture.SetLoop(true);
  stillPicture.SetVisible(false);
  stillPicture.SetBounds(0, 0, 105, 105);
  stillPicture.SetAutoSize(false);
  stillPicture.SetStretch(false);

  startTimer.SetEnabled(false);
  startTimer.SetInterval(1000);
  startTimer.OnTimer = [this] { StartTimerTick(); };

  OnShow = [this] { FormShow(); };
  OnResize = [this] { FormResize(); };
  OnClose = [this](TCloseAction& a) { FormClose(a); };
  // The screen has no border and no close box: Escape and Alt+F4 leave as
  // the double-click on the icon does.
  OnKeyDown = [this](int key, bool alt) {
    if (!(key == vkEscape && !alt) && !(key == vkF4 && alt)) return false;
    ProgramIconDblClick();
    return true;
  };

  WindowsDir = [] { return GetWindowsDir(); };
  ProgramFilesDir = [] { return ProgramFilesFolder(); };
  RequestRestart = [this] { winReboot.ExitWindowsWith(2); };
  ProgramFile = [] {
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
  };
}

MainScreen::~MainScreen() {
  // The view goes back out of the process's file system before it is destroyed.
  oneFileInPlace_.reset();
}

void MainScreen::FormShow() {
  ParamDir.clear();
  try {
    OpenOwnDistribution();
  } catch (const EDamagedProgramError& e) {
    // Nothing of a damaged program can be used, and waiting helps nobody:
    // say why (which fails the run) and end.
    App().HandleException(e);
    Close();
    return;
  }
  if (!args_.empty()) {
    if (!FileSys().ChangeDirectory(args_[0])) throw EStartDirectoryError(SystemErrorText(FileSys().LastError()));
    ParamDir = args_[0];
  }
  SourceDir = SelectSourceDir();

  std::string windows = WindowsDir();
  RootDir = windows.substr(0, 3);
  WorkDir = windows + "\\Temp\\z";
  try {
    CreatePath(WorkDir);
  } catch (const std::exception&) {
    // The preparing window creates it again and reports its own failures.
  }
  App().ProcessMessages();
  ClearWorkFolder();
  LoadScript();
  startTimer.SetEnabled(true);
}

// A program that carries its distribution (a one-file program) reads it from
// its own file: the stored files appear in a read-only directory named after
// the program, in place of the process's file system, so that everything
// after this reads them as it reads a distribution folder. A damaged one
// stops the start before anything is touched.
void MainScreen::OpenOwnDistribution() {
  const std::string program = ProgramFile ? ProgramFile() : std::string();
  if (program.empty()) return;
  OneFileProgram opened;
  try {
    opened = OpenOneFileProgram(FileSys(), program);
  } catch (const EOneFileError& e) {
    throw EDamagedProgramError("The setup program " + program + " is damaged: " + e.Message() +
                               ". Nothing was installed; get the setup program again.");
  } catch (const Exception&) {
    // A program that cannot read its own file carries nothing it can use.
  }
  if (!opened.View) return;
  // The script is read whole; one over the size any script may have was not
  // made by zub pack, which refuses it.
  if (opened.View->FileSize(opened.View->Dir() + kScriptName) > static_cast<int64_t>(kMaxProfileBytes))
    throw EDamagedProgramError("The setup program " + program + " is damaged: the install script it carries is " +
                               "larger than " + std::to_string(kMaxProfileBytes / 1024) +
                               " KB. Nothing was installed; get the setup program again.");
  oneFile_ = std::move(opened.View);
  oneFileInPlace_ = std::make_unique<ScopedFileSys>(*oneFile_);
}

// The program's own stored files (a trailer in the program wins); else the
// current directory, which the command-line directory has become. A program
// started from another folder without one (D:\install.exe typed at C:\>)
// finds its distribution beside itself.
std::string MainScreen::SelectSourceDir() {
  if (SourceIsProgram()) return oneFile_->Dir();
  std::string dir = FileSys().CurrentDirectory();
  if (dir.size() > 3) dir += "\\";
  if (!ParamDir.empty() || FileSys().FileExists(dir + "install.cfg")) return dir;
  const std::string program = ProgramFile ? ProgramFile() : std::string();
  const std::string own = ExtractFilePath(program);
  if (!own.empty() && FileSys().FileExists(own + "install.cfg")) return own;
  return dir;
}

void MainScreen::LoadScript() {
  MainScreenLook current;
  current.DitherFrom = ToScript(background.StartColor());
  current.DitherTo = ToScript(background.EndColor());
  current.Header = LookOf(header);
  current.Header2 = LookOf(secondHeader);

  // The Windows profile functions read only real files; a one-file program's
  // script is read by our reader of the same rules.
  WinProfileSource windowsSource;
  ProfileReaderSource ownSource;
  ProfileSource& source = SourceIsProgram() ? static_cast<ProfileSource&>(ownSource) : windowsSource;
  InstallScript script = LoadInstallScript(source, SourceDir + "install.cfg", current);

  background.SetStartColor(ToColor(script.Screen.DitherFrom));
  background.SetEndColor(ToColor(script.Screen.DitherTo));
  ApplyLook(header, script.Screen.Header);
  ApplyLook(secondHeader, script.Screen.Header2);
  SetColor(background.StartColor());
  InstallSettings = std::make_unique<zub::InstallSettings>(script.Settings);
  if (Wizard) Wizard->ApplyScript(script);
  // The header lines may have changed size.
  FormResize();
}

void MainScreen::StartTimerTick() {
  startTimer.SetEnabled(false);
  timerStepStarted_ = true;
  if (Preparing) {
    Preparing->ShowModal();
    App().ReleaseForm(*Preparing);
    Preparing = nullptr;
  }
  if (Running() && Wizard) Wizard->ShowWizard();
  Close();
}

void MainScreen::FormResize() {
  int iconWidth = programIcon.Width();
  programIcon.SetLeft(Width() - (iconWidth + iconWidth / 2));
  programIcon.SetTop(8);
  background.SetBounds(0, 0, ClientWidth(), ClientHeight());
  copyrightLine.SetBounds(0, background.Height() - copyrightLine.Height() - 10, background.Width(),
                          copyrightLine.Height());
  header.SetTop(1);
  secondHeader.SetTop(header.Top() + header.Height() + 2);
}

void MainScreen::ProgramIconDblClick() { Close(); }

void MainScreen::FormClose(TCloseAction& action) {
  // Closed before the installation got under way, or left without an end by
  // what ran: the user stopped it.
  if (!timerStepStarted_) {
    startTimer.SetEnabled(false);
    timerStepStarted_ = true;
  }
  if (Running()) Cancel();
  InstallSettings.reset();
  if (!WorkDir.empty()) ClearWorkFolder();
  // A one-file program's distribution is not in the command-line directory.
  if (!ParamDir.empty() && !SourceIsProgram()) RemoveParamDir();

  if (outcome_.Result != SetupResult::Installed) {
    SetupBoxes().ShowMessage(Texts.Cancelled);
  } else if (Wizard && Wizard->RebootSelected()) {
    SetupBoxes().ShowMessage(Texts.Restart);
    App().ProcessMessages();
    RequestRestart();
    App().ProcessMessages();
  } else {
    SetupBoxes().ShowMessage(Texts.CompletedBefore + header.Caption() + Texts.CompletedAfter);
  }
}

void MainScreen::Installed() {
  if (ended_) return;
  ended_ = true;
  outcome_ = {SetupResult::Installed, ""};
}

void MainScreen::Cancel() {
  ClearReboot();
  if (ended_) return;
  ended_ = true;
  outcome_ = {SetupResult::Cancelled, ""};
}

void MainScreen::Fail(const std::string& cause) {
  ClearReboot();
  if (ended_) return;
  ended_ = true;
  outcome_ = {SetupResult::Failed, cause};
  if (OnFailure) OnFailure(cause);
}

void MainScreen::ClearWorkFolder() { EmptyFolder(WorkDir); }

void MainScreen::ClearReboot() {
  if (Wizard) Wizard->ClearReboot();
}

void MainScreen::NoteDistributionFile(const std::string& path) {
  for (const std::string& p : distributionFiles_)
    if (SameText(p, path)) return;
  distributionFiles_.push_back(path);
}

void MainScreen::RemoveParamDir() {
  // Only what the distribution brought is deleted: a directory named by the
  // user may hold anything else of theirs.
  NoteDistributionFile(SourceDir + "install.exe");
  NoteDistributionFile(SourceDir + "install.cfg");
  for (const std::string& path : distributionFiles_) {
    if (FileSys().FileExists(path)) FileSys().Delete(path);
  }
  std::string dir = ExcludeTrailingBackslash(SourceDir);
  // The directory is the current one; Windows removes no current directory.
  if (SameText(ExcludeTrailingBackslash(FileSys().CurrentDirectory()), dir)) FileSys().ChangeDirectory(RootDir);
  if (FileSys().Enumerate(dir + "\\*.*").empty()) FileSys().RemoveDir(dir);
}

}  // namespace zub
