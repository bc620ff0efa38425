#include "setup/main_screen.h"

#include <windows.h>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"
#include "script/win_profile_source.h"
#include "setup/resources.h"
#include "setup/unzip.h"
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

std::string SystemErrorText(int code) {
  char* buffer = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = n && buffer ? std::string(buffer, n) : "I/O error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

TColor ToColor(ScriptColor c) { return static_cast<TColor>(c); }
ScriptColor ToScript(TColor c) { return static_cast<ScriptColor>(c); }

HeaderLook LookOf(const TRxLabel& label) {
  HeaderLook look;
  look.Caption = label.Caption();
  look.FontName = label.Font().Name;
  look.FontSize = label.Font().Size;
  look.FontColor = ToScript(label.Font().Color);
  look.ShadowColor = ToScript(label.ShadowColor());
  return look;
}

void ApplyLook(TRxLabel& label, const HeaderLook& look) {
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

TMainSetup::TMainSetup(std::vector<std::string> args) : TForm(), args_(std::move(args)) {
  SetCaption("Zub 32Bit Installer");
  SetBorderStyle(TFormBorderStyle::None);
  SetNoBorderIcons(true);
  SetWindowState(TWindowState::Maximized);
  SetClientSize(640, 480);

  MainScreen.SetStartColor(clBlue);
  MainScreen.SetEndColor(clBlack);
  MainScreen.SetSteps(255);
  MainScreen.SetBounds(0, 0, 640, 480);

  TFont header;
  header.Name = "Impact";
  header.Size = 26;
  header.Color = clBlack;
  Setup_Header.SetFont(header);
  Setup_Header.SetShadowColor(clWhite);
  Setup_Header.SetShadowSize(2);
  Setup_Header.SetShadowPos(TShadowPosition::RightBottom);
  Setup_Header.SetTransparent(true);
  Setup_Header.SetLeft(8);
  Setup_Header.SetCaption(kBuiltInHeader);

  TFont header2;
  header2.Name = "Times New Roman";
  header2.Size = 10;
  header2.Color = clBlack;
  Setup_Header2.SetFont(header2);
  Setup_Header2.SetShadowColor(clWhite);
  Setup_Header2.SetShadowSize(1);
  Setup_Header2.SetShadowPos(TShadowPosition::RightBottom);
  Setup_Header2.SetTransparent(true);
  Setup_Header2.SetLeft(18);
  Setup_Header2.SetCaption(kBuiltInHeader2);

  Image1.SetTop(8);
  Image1.SetTransparent(true);
  Image1.SetAutoSize(true);
  Image1.SetPicture(ProgramIcon());
  Image1.OnDblClick = [this] { Image1DblClick(); };

  TFont copyright;
  copyright.Color = clWhite;
  Setup_Copyright.SetFont(copyright);
  Setup_Copyright.SetAlignment(TAlignment::Center);
  Setup_Copyright.SetTransparent(true);
  Setup_Copyright.SetCursor(TCursor::HandPoint);
  Setup_Copyright.SetCaption(kCopyrightLine);
  // Sized to its text once; from then on FormResize gives it the full width.
  Setup_Copyright.SetAutoSize(false);

  bitmapscreen.SetVisible(false);
  bitmapscreen.SetBevelInner(TBevelCut::Raised);
  Image3.SetVisible(false);
  Image3.SetAutoSize(true);
  Image3.SetLoop(true);
  Image4.SetVisible(false);
  Image4.SetBounds(0, 0, 105, 105);
  Image4.SetAutoSize(false);
  Image4.SetStretch(false);

  Timer1.SetEnabled(false);
  Timer1.SetInterval(1000);
  Timer1.OnTimer = [this] { Timer1Timer(); };

  OnShow = [this] { FormShow(); };
  OnResize = [this] { FormResize(); };
  OnClose = [this](TCloseAction& a) { FormClose(a); };

  WindowsDir = [] { return GetWindowsDir(); };
  ProgramFilesDir = [] { return ProgramFilesFolder(); };
  RequestRestart = [this] { WinReboot1.ExitWindowsWith(2); };
}

TMainSetup::~TMainSetup() = default;

void TMainSetup::FormShow() {
  ParamDir.clear();
  if (!args_.empty()) {
    if (!FileSys().ChangeDirectory(args_[0])) throw EStartDirectoryError(SystemErrorText(FileSys().LastError()));
    ParamDir = args_[0];
  }
  SourceDir = FileSys().CurrentDirectory();
  if (SourceDir.size() > 3) SourceDir += "\\";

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
  Timer1.SetEnabled(true);
}

void TMainSetup::LoadScript() {
  MainScreenLook current;
  current.DitherFrom = ToScript(MainScreen.StartColor());
  current.DitherTo = ToScript(MainScreen.EndColor());
  current.Header = LookOf(Setup_Header);
  current.Header2 = LookOf(Setup_Header2);

  WinProfileSource source;
  InstallScript script = LoadInstallScript(source, SourceDir + "install.cfg", current);

  MainScreen.SetStartColor(ToColor(script.Screen.DitherFrom));
  MainScreen.SetEndColor(ToColor(script.Screen.DitherTo));
  ApplyLook(Setup_Header, script.Screen.Header);
  ApplyLook(Setup_Header2, script.Screen.Header2);
  SetColor(MainScreen.StartColor());
  InstallSettings = std::make_unique<zub::InstallSettings>(script.Settings);
  if (Wizard) Wizard->ApplyScript(script);
  // The header lines may have changed size.
  FormResize();
}

void TMainSetup::Timer1Timer() {
  Timer1.SetEnabled(false);
  timerStepStarted_ = true;
  if (Unzip) {
    Unzip->ShowModal();
    App().ReleaseForm(*Unzip);
    Unzip = nullptr;
  }
  if (!InstallCancelled && Wizard) Wizard->ShowWizard();
  Close();
}

void TMainSetup::FormResize() {
  int iconWidth = Image1.Width();
  Image1.SetLeft(Width() - (iconWidth + iconWidth / 2));
  Image1.SetTop(8);
  MainScreen.SetBounds(0, 0, ClientWidth(), ClientHeight());
  Setup_Copyright.SetBounds(0, MainScreen.Height() - Setup_Copyright.Height() - 10, MainScreen.Width(),
                            Setup_Copyright.Height());
  Setup_Header.SetTop(1);
  Setup_Header2.SetTop(Setup_Header.Top() + Setup_Header.Height() + 2);
}

void TMainSetup::Image1DblClick() { Close(); }

void TMainSetup::FormClose(TCloseAction& action) {
  if (!timerStepStarted_) {
    // Closed by the user before the installation got under way.
    Timer1.SetEnabled(false);
    timerStepStarted_ = true;
    InstallCancelled = true;
    ClearReboot();
  }
  InstallSettings.reset();
  if (!WorkDir.empty()) ClearWorkFolder();
  if (!ParamDir.empty()) RemoveParamDir();

  if (Wizard && Wizard->RebootSelected()) {
    SetupBoxes().ShowMessage(
        "Zubcraft is about to RE-BOOT your PC\r\rPlease Remove any floppies from drive.\r\rClick on OK when ready.");
    App().ProcessMessages();
    RequestRestart();
    App().ProcessMessages();
  } else if (InstallCancelled) {
    SetupBoxes().ShowMessage("Your installation was canceled!");
  } else {
    SetupBoxes().ShowMessage("Your installation of \r" + Setup_Header.Caption() + "\r" + "has be completed." + "\r" +
                             "\r" + "Please Remove any floppies from drive.");
  }
}

void TMainSetup::ClearWorkFolder() { EmptyFolder(WorkDir); }

void TMainSetup::ClearReboot() {
  if (Wizard) Wizard->ClearReboot();
}

void TMainSetup::NoteDistributionFile(const std::string& path) {
  for (const std::string& p : distributionFiles_)
    if (SameText(p, path)) return;
  distributionFiles_.push_back(path);
}

void TMainSetup::RemoveParamDir() {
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
