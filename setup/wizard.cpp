#include "setup/wizard.h"

#include "base/file_system.h"
#include "base/path.h"
#include "script/script_items.h"
#include "setup/caption_colors.h"
#include "setup/destination_dialog.h"
#include "setup/main_screen.h"
#include "setup/resources.h"
#include "setup/wizard_pictures.h"
#include "ui/application.h"

namespace zub {

using namespace ui;

// Never seen by a user: FormShow replaces it. It has several lines so that a
// Next pressed before the wizard is shown stops on the licence page.
const char* const kBuiltInLicence =
    "Licence agreement\r\n"
    "\r\n"
    "The licence text of this software is shown here when the installation starts.";

namespace {

TFont TimesFont(int size) {
  TFont f;
  f.Name = "Times New Roman";
  f.Size = size;
  return f;
}

void FlatButton(TRxSpeedButton& b, int left, int width, const std::string& caption, WizardGlyph glyph) {
  b.SetBounds(left, 3, width, 25);
  b.SetCaption(caption);
  b.SetFlat(true);
  b.SetGlyph(ButtonGlyph(glyph));
}

void Picture(TImage& image, int left, int top, TPicture picture) {
  image.SetBounds(left, top, 32, 32);
  image.SetTransparent(true);
  image.SetPicture(std::move(picture));
}

}  // namespace

TZub::TZub(TMainSetup& mainSetup, TForm3& form3) : TForm(), main_(mainSetup), form3_(form3) {
  SetCaption("Zub32 - Setup");
  SetBorderStyle(TFormBorderStyle::ToolWindow);
  SetPosition(TPosition::ScreenCenter);
  SetClientSize(433, 263);

  // ---- the button strip ----
  Panel1.SetBounds(0, 233, 433, 30);
  Panel1.SetBevelOuter(TBevelCut::None);
  Bevel1.SetBounds(0, 0, 433, 2);
  Bevel1.SetShape(TBevelShape::TopLine);
  FlatButton(cancel, 8, 73, "&Cancel", WizardGlyph::Cancel);
  FlatButton(back, 232, 64, "&Back", WizardGlyph::Back);
  FlatButton(next, 296, 64, "&Next", WizardGlyph::Next);
  FlatButton(install, 360, 68, "&Install", WizardGlyph::Install);
  install.SetVisible(false);

  Notebook1.SetBounds(0, 0, 433, 225);
  for (TPage* p : Notebook1.Pages()) p->SetBounds(0, 0, 433, 225);
  for (TPage* p : Notebook1.Pages()) p->SetVisible(p == &page1);
  page1.SetCaption("page1");
  Page2.SetCaption("Page2");
  Page3.SetCaption("Page3");
  Page4.SetCaption("Page4");
  installtype.SetCaption("installtype");
  Page5.SetCaption("Page5");
  installPage.SetCaption("install");

  // ---- 0: warning ----
  Picture(Image1, 12, 16, WarningPicture());
  Memo1.SetBounds(52, 16, 378, 200);
  Memo1.SetBorderStyle(TBorderStyle::None);
  Memo1.SetColor(clBtnFace);
  Memo1.SetReadOnly(true);
  Memo1.SetWordWrap(false);
  Memo1.Lines.Assign({"", "It is strongly recommended that you exit all windows programs",
                      "before running this Setup program.", "",
                      "Click Cancel to quit Setup and then close any programs you have",
                      "running ( Re-Boot if Necessary ). Click Next continue with Setup", "Program.", "", "", "",
                      "", "", "", "", ""});

  // ---- 1: licence ----
  Label3.SetBounds(8, 4, 417, 13);
  Label3.SetCaption(
      "Click on Accept to continue with install process. pgdn/pgup to view License information.");
  Memo3.SetBounds(8, 20, 417, 161);
  Memo3.SetScrollBars(TScrollStyle::Vertical);
  Memo3.Lines.SetText(kBuiltInLicence);
  Panel2.SetBounds(0, 184, 433, 41);
  Panel2.SetBevelOuter(TBevelCut::None);
  Label4.SetBounds(8, 4, 260, 30);
  Label4.SetAutoSize(false);
  Label4.SetWordWrap(true);
  Label4.SetCaption(
      "You must select Accept or Decline to Continue with installation. if you accept License then click "
      "Accept!");
  decline.SetBounds(276, 8, 70, 25);
  decline.SetCaption("Decline");
  accept.SetBounds(354, 8, 70, 25);
  accept.SetCaption("Accept");

  // ---- 2: destination ----
  Panel3.SetBounds(0, 0, 56, 225);
  Panel3.SetBevelOuter(TBevelCut::Lowered);
  Picture(Image2, 12, 16, FolderPicture());
  Memo2.SetBounds(64, 8, 362, 125);
  Memo2.SetBorderStyle(TBorderStyle::None);
  Memo2.SetColor(clBtnFace);
  Memo2.SetReadOnly(true);
  Memo2.SetWordWrap(false);
  Memo2.Lines.Assign({"Setup will now install Software into the following directory", "",
                      "To install to this directory, click next.", "",
                      "To install to different directory, click browse and select ", "another", "directory.", "",
                      "you can choose not to install by clicking cancel."});
  GroupBox1.SetBounds(64, 150, 362, 60);
  GroupBox1.SetCaption(" Destination  Directory ");
  Label1.SetBounds(10, 24, 0, 0);
  browse.SetBounds(276, 20, 75, 25);
  browse.SetCaption("Browse");

  // ---- 3: folders and shortcuts ----
  Picture(Image3, 12, 12, FolderPicture());
  Label5.SetBounds(56, 8, 0, 0);
  Label5.SetFont(TimesFont(16));
  Label5.SetCaption("Create Folder's and Shortcuts.");
  Label6.SetBounds(56, 44, 0, 0);
  Label6.SetCaption("Main Folder:");
  CreateFolder.SetBounds(132, 41, 0, 0);
  CreateFolder.SetFont(TimesFont(12));
  CheckBox1.SetBounds(56, 66, 180, 17);
  CheckBox1.SetCaption("Add Folder to Start Menu");
  CheckBox2.SetBounds(244, 66, 180, 17);
  CheckBox2.SetCaption("Add Folder to Desktop");
  Label7.SetBounds(56, 92, 0, 0);
  Label7.SetCaption("Add Shortcut to Desktop?");
  Label8.SetBounds(244, 92, 0, 0);
  Label8.SetCaption("Add Shortcut to Startmenu?");
  DK.SetBounds(56, 108, 180, 65);
  SM.SetBounds(244, 108, 180, 65);

  // ---- 4: install type ----
  Picture(Image4, 12, 12, ComputerPicture());
  Label9.SetBounds(56, 12, 0, 0);
  Label9.SetFont(TimesFont(16));
  Label9.SetCaption("What type of install to Execute");
  full.SetBounds(56, 64, 360, 17);
  full.SetCaption("Full Install ( All Files will be installed )");
  min.SetBounds(56, 92, 360, 17);
  min.SetCaption("Only Files need to run from Network will be installed");

  // ---- 5: finishing choice ----
  Picture(Image5, 12, 12, ProgramIcon());
  Label10.SetBounds(56, 8, 0, 0);
  Label10.SetFont(TimesFont(16));
  Label10.SetCaption("Ready to Start Installing Software");
  RadioButton1.SetBounds(56, 40, 300, 17);
  RadioButton1.SetCaption("Launch Program after installed");
  Label2.SetBounds(74, 58, 0, 0);
  RadioButton2.SetBounds(56, 76, 300, 17);
  RadioButton2.SetCaption("Return to Windows after installed");
  reboot.SetBounds(56, 96, 300, 17);
  reboot.SetCaption("Re Boot Windows After installed");
  Memo4.SetBounds(16, 124, 401, 81);
  Memo4.SetScrollBars(TScrollStyle::Vertical);
  Memo4.SetReadOnly(true);

  // ---- 6: progress ----
  Picture(Image6, 12, 12, ProgramIcon());
  source.SetBounds(56, 16, 0, 0);
  source.SetCaption("Copy Source");
  Dest.SetBounds(56, 36, 0, 0);
  Dest.SetCaption("Copy to");
  ProgressBar1.SetBounds(56, 60, 360, 16);

  // ---- events ----
  Notebook1.OnPageChanged = [this] { Notebook1PageChanged(); };
  next.OnClick = [this] { nextClick(); };
  back.OnClick = [this] { backClick(); };
  accept.OnClick = [this] { acceptClick(); };
  decline.OnClick = [this] { declineClick(); };
  cancel.OnClick = [this] { cancelClick(); };
  browse.OnClick = [this] { browseClick(); };
  install.OnClick = [this] { installClick(); };
  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnClose = [this](TCloseAction& a) { FormClose(a); };

  Runner = [](InstallSettings& settings, const WizardChoices& choices, const InstallPaths& paths,
              const std::string& title, const InstallView& view, zub::Dialogs& dialogs, zub::Application& app) {
    return RunInstall(settings, choices, paths, title, view, dialogs, app);
  };
}

TZub::~TZub() = default;

const InstallSettings& TZub::Settings() const {
  static const InstallSettings defaults;
  return main_.InstallSettings ? *main_.InstallSettings : defaults;
}

void TZub::GoTo(int index) { Notebook1.SetPageIndex(index); }

void TZub::FormCreate() {
  GoTo(0);
  UseMainScreenCaption(*this, main_);
}

void TZub::FormShow() {
  const InstallSettings& s = Settings();
  CreateFolder.SetCaption(s.ProgramFolder);

  std::string licence = main_.WorkDir + "\\license.txt";
  if (FileSys().FileExists(licence)) {
    try {
      Memo3.Lines.LoadFromFile(licence);
    } catch (const std::exception&) {
      // Present but unreadable (locked, no access): show no licence.
      Memo3.Lines.Clear();
    }
  } else {
    Memo3.Lines.Clear();
  }

  if (s.WorkStationPrompt)
    min.SetChecked(true);
  else
    full.SetChecked(true);

  Label1.SetCaption(s.AddToProgramFiles ? IncludeTrailingBackslash(main_.ProgramFilesDir()) + s.InstallDir
                                        : main_.RootDir + s.InstallDir);

  Update();
  main_.Update();
  main_.Repaint();
  App().ProcessMessages();
}

void TZub::Notebook1PageChanged() {
  int page = Notebook1.PageIndex();
  back.SetEnabled(page != 0);
  if (page == 3) BuildSummaryAndLists();
  if (page == 5) Label2.SetCaption(TextAfterMacro(Settings().LaunchProgram));
}

void TZub::BuildSummaryAndLists() {
  Memo4.Lines.Clear();
  Memo4.Lines.Add("Install to:");
  Memo4.Lines.Add("  " + Label1.Caption());
  Memo4.Lines.Add("");
  Memo4.Lines.Add("File / Folder : ");
  Memo4.Lines.Add("  " + CreateFolder.Caption());

  DK.Items.Clear();
  SM.Items.Clear();
  for (const std::string& item : Settings().ShortcutList) {
    std::vector<std::string> f = ItemFields(item, 6);
    std::string line = TextAfterMacro(f[1]) + " / " + f[5];
    if (IsFlagSet(f[2])) {
      DK.Items.Add(f[0]);
      line += " / Desktop";
    }
    if (IsFlagSet(f[3])) {
      SM.Items.Add(f[0]);
      line += " / Start Meuu";
    }
    Memo4.Lines.Add("  " + line);
  }
  for (int i = 0; i < DK.Items.Count(); ++i) DK.SetChecked(i, true);
  for (int i = 0; i < SM.Items.Count(); ++i) SM.SetChecked(i, true);
}

void TZub::nextClick() {
  const InstallSettings& s = Settings();
  GoTo(Notebook1.PageIndex() + 1);
  back.SetEnabled(true);
  next.SetEnabled(true);
  install.SetVisible(false);
  switch (Notebook1.PageIndex()) {
    case 1:
      if (Memo3.Lines.Count() > 1) {
        back.SetEnabled(true);
        next.SetEnabled(false);
      } else {
        GoTo(2);
      }
      break;
    case 3:
      if (!s.ProgramFolder.empty()) break;
      if (s.WorkStationPrompt) {
        GoTo(4);
      } else {
        GoTo(5);
        install.SetVisible(true);
        next.SetEnabled(false);
      }
      break;
    case 4:
      if (s.WorkStationPrompt) break;
      GoTo(5);
      install.SetVisible(true);
      next.SetEnabled(false);
      break;
    case 5:
      install.SetVisible(true);
      next.SetEnabled(false);
      break;
    default:
      break;
  }
}

void TZub::backClick() {
  const InstallSettings& s = Settings();
  GoTo(Notebook1.PageIndex() - 1);
  back.SetEnabled(true);
  next.SetEnabled(true);
  install.SetVisible(false);
  switch (Notebook1.PageIndex()) {
    case 1:
      if (Memo3.Lines.Count() > 1) {
        back.SetEnabled(true);
        next.SetEnabled(false);
      } else {
        GoTo(0);
      }
      break;
    case 3:
      if (s.ProgramFolder.empty()) GoTo(2);
      break;
    case 4:
      if (!s.WorkStationPrompt) GoTo(s.ProgramFolder.empty() ? 2 : 3);
      break;
    default:
      break;
  }
}

void TZub::acceptClick() {
  back.SetEnabled(true);
  next.SetEnabled(true);
  GoTo(Notebook1.PageIndex() + 1);
}

void TZub::Cancelled() {
  reboot.SetChecked(false);
  main_.InstallCancelled = true;
  main_.ClearReboot();
}

void TZub::declineClick() {
  Cancelled();
  Close();
}

void TZub::cancelClick() {
  Cancelled();
  Close();
}

void TZub::browseClick() {
  std::string remembered = Label1.Caption();
  form3_.Edit1.SetText(remembered);
  if (form3_.ShowModal() != mrOk) return;
  std::string chosen = form3_.Edit1.Text();
  if (chosen == remembered) return;
  if (SetupBoxes().Confirm("Create New Directory for Installation [" + chosen + "] ?")) Label1.SetCaption(chosen);
}

WizardChoices TZub::Choices() const {
  WizardChoices c;
  c.Destination = Label1.Caption();
  c.WorkStation = min.Checked();
  c.ProgramFolder = CreateFolder.Caption();
  c.FolderStartMenu = CheckBox1.Checked();
  c.FolderDesktop = CheckBox2.Checked();
  for (int i = 0; i < DK.Items.Count(); ++i) c.DK.push_back({DK.Items[i], DK.Checked(i)});
  for (int i = 0; i < SM.Items.Count(); ++i) c.SM.push_back({SM.Items[i], SM.Checked(i)});
  c.LaunchSelected = RadioButton1.Checked();
  return c;
}

InstallView TZub::MakeView() {
  InstallView view;
  view.ShowStrip = [this] {
    Panel1.SetVisible(false);
    SetBounds(Left(), main_.Height() - 120 - 30, Width(), 120);
    App().ProcessMessages();
  };
  view.SetStatus = [this](const std::string& text) { source.SetCaption(text); };
  view.SetDest = [this](const std::string& text) { Dest.SetCaption(text); };
  view.SetProgressMax = [this](int max) { ProgressBar1.SetMax(max); };
  view.SetProgressPosition = [this](int position) { ProgressBar1.SetPosition(position); };
  view.Close = [this] { Close(); };
  return view;
}

void TZub::installClick() {
  Shortcuts1.Folder = CreateFolder.Caption();
  Shortcuts1.FolderStartMenu = CheckBox1.Checked();
  Shortcuts1.FolderDesktop = CheckBox2.Checked();
  GoTo(6);
  if (!main_.InstallSettings) return;
  runStarted_ = true;
  InstallPaths paths{main_.SourceDir, main_.WorkDir, main_.RootDir, main_.WindowsDir(), Shortcuts1.Shell,
                     SystemPathEnvironment()};
  InstallView view = MakeView();
  InstallOutcome outcome = Runner(*main_.InstallSettings, Choices(), paths, main_.Setup_Header.Caption(), view,
                                  SetupBoxes(), App());
  // A run that failed (the wizard stays open on its progress page) or
  // refused to start installed nothing: closing the wizard then must not be
  // reported as a completed installation.
  runFailed_ = outcome != InstallOutcome::Installed;
}

void TZub::FormClose(TCloseAction& action) {
  if (!runStarted_ || runFailed_) Cancelled();
  action = TCloseAction::Free;
  App().ProcessMessages();
}

// ---- the hook ----

WizardForms::WizardForms(TMainSetup& mainSetup) : main_(mainSetup) {
  Form3 = &App().CreateForm<TForm3>(mainSetup);
  Zub = &App().CreateForm<TZub>(mainSetup, *Form3);
}

void WizardForms::ApplyScript(const InstallScript& script) {
  if (!Zub) return;
  const FinishingChoice& f = script.Finish;
  Zub->reboot.SetVisible(f.RebootVisible);
  Zub->RadioButton1.SetEnabled(f.LaunchEnabled);
  if (f.LaunchSelected) Zub->RadioButton1.SetChecked(true);
  if (f.ReturnSelected) Zub->RadioButton2.SetChecked(true);
  if (f.RebootSelected) Zub->reboot.SetChecked(true);
  if (script.SkipWarningPage) Zub->nextClick();
}

void WizardForms::ShowWizard() {
  if (!Zub) return;
  Zub->ShowModal();
  reboot_ = Zub->reboot.Checked();
  TZub* done = Zub;
  Zub = nullptr;
  App().ReleaseForm(*done);
}

bool WizardForms::RebootSelected() const { return Zub ? Zub->reboot.Checked() : reboot_; }

void WizardForms::ClearReboot() {
  reboot_ = false;
  if (Zub) Zub->reboot.SetChecked(false);
}

namespace {
std::unique_ptr<WizardForms>& TheForms() {
  static std::unique_ptr<WizardForms> forms;
  return forms;
}
}  // namespace

WizardHook& CreateWizardForms(TMainSetup& mainSetup) {
  TheForms() = std::make_unique<WizardForms>(mainSetup);
  return *TheForms();
}

WizardForms* CurrentWizardForms() { return TheForms().get(); }

}  // namespace zub
