/*
 * The preparing window that expands the setup's segment set into the work folder. Showing the
 * window recolours it from the main screen and arms a one-second timer, whose tick runs
 * RunExpansion. RunExpansion points the segment reader at the source directory and calls
 * ExpandSegments. During that call the reader calls back: before each segment (disk prompts, plus
 * the copies of install.exe and install.cfg for segment 1), for each file (target path, gauge,
 * install picture), and for progress, where a cancel can stop the run. InstallCancelled on the
 * main setup is the state these callbacks and FormClick share.
 */
#include "setup/unzip.h"

#include <cstdio>

#include "base/ansi_string.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"
#include "setup/main_screen.h"
#include "setup/resources.h"
#include "ui/application.h"
#include "win/routines.h"

namespace zub {

using namespace ui;

TUnzip::TUnzip(TMainSetup& mainSetup) : TForm(), main_(mainSetup) {
  SetCaption("Preparing Zub Setup");
  SetBorderStyle(TFormBorderStyle::ToolWindow);
  SetNoBorderIcons(true);
  SetClientSize(375, 92);
  SetPosition(TPosition::ScreenCenter);

  Label1.SetAutoSize(false);
  Label1.SetWordWrap(true);
  Label1.SetBounds(44, 4, 325, 53);
  Label1.SetCaption(
      "Setup is preparing the Zub Install Wizard which will guide you in the rest of you setup process.");

  RxGIFAnimator1.SetAutoSize(false);
  RxGIFAnimator1.SetStretch(true);
  RxGIFAnimator1.SetBounds(2, 8, 32, 32);
  RxGIFAnimator1.SetImage(PreparingAnimation());
  RxGIFAnimator1.SetAnimate(true);

  Panel1.SetBounds(44, 64, 325, 23);
  Panel1.SetBorderStyle(TBorderStyle::Single);
  Panel1.SetBevelOuter(TBevelCut::None);
  Panel1.SetBevelInner(TBevelCut::None);
  ProgressBar2.SetBounds(0, 0, 325, 23);
  ProgressBar2.SetBorderStyle(TBorderStyle::None);
  ProgressBar2.SetForeColor(clHighlight);
  ProgressBar2.SetBackColor(clBtnFace);
  ProgressBar2.SetProgress(0);

  TMarsCaption caption;
  caption.Enabled = true;
  caption.ActiveStart = clNavy;
  caption.ActiveEnd = clBlue;
  caption.ActiveText = clWhite;
  caption.InactiveStart = clGray;
  caption.InactiveEnd = clSilver;
  caption.InactiveText = clSilver;
  caption.Steps = 64;
  caption.AppNameBold = true;
  SetCaptionPainter(caption);

  // Design values; RunExpansion sets the names and directories of every run.
  SegReader1.MakeDirectories = false;
  SegReader1.ExceptionOnFileError = false;
  SegReader1.Key = 0;
  SegReader1.CheckSpaceBeforeExpand = false;
  SegReader1.SetSegBaseName("segdata");
  SegReader1.SetSegDir("a:\\");
  SegReader1.SegPopUp = false;
  SegReader1.SetSegSize(1440000);
  SegReader1.SetSegTmpDir("\\windows\\temp");
  SegReader1.Dlg = &SetupBoxes();
  SegReader1.App = &App();
  // While it works, the reader repaints this window through Update.
  SegReader1.RepaintOwner = [this] { Update(); };
  SegReader1.OnSegBefore = [this](TSegMode mode, const std::string& name, uint16_t n) {
    SegReader1SegBefore(mode, name, n);
  };
  SegReader1.OnCheckFile = [this](std::string& path, TCProcessMode mode) { SegReader1CheckFile(path, mode); };
  SegReader1.OnShowProgress = [this](int32_t& percent) { SegReader1ShowProgress(percent); };

  Timer1.SetEnabled(false);
  Timer1.SetInterval(1000);
  Timer1.OnTimer = [this] { Timer1Timer(); };
  OnShow = [this] { FormShow(); };
  OnClick = [this] { FormClick(); };
}

TUnzip::~TUnzip() = default;

void TUnzip::FormShow() {
  main_.InstallCancelled = false;
  // The header's caption is put in front of the label's text and a standby line is added after it.
  Label1.SetCaption(main_.Setup_Header.Caption() + " " + Label1.Caption() + "\r" + "Please Standby.");
  ProgressBar2.SetColor(main_.MainScreen.StartColor());
  TMarsCaption caption = CaptionPainter();
  caption.ActiveStart = main_.MainScreen.StartColor();
  caption.ActiveEnd = main_.MainScreen.EndColor();
  caption.ActiveText = main_.Setup_Header.Font().Color;
  SetCaptionPainter(caption);
  // Lets the window paint before the timer starts the expansion, which blocks.
  App().ProcessMessages();
  PictureShown = false;
  Timer1.SetEnabled(true);
}

void TUnzip::Timer1Timer() {
  Timer1.SetEnabled(false);
  // The flag is cleared again right before expanding, so only a cancel made during this run
  // counts.
  main_.InstallCancelled = false;
  RunExpansion();
}

void TUnzip::RunExpansion() {
  SegReader1.SetSegBaseName("disk");
  SegReader1.SetSegDir(main_.SourceDir);
  SegReader1.SetSegTmpDir(main_.WindowsDir() + "\\temp");
  // The archive list and the source are emptied so that every run starts from nothing.
  SegReader1.SegArcList.Clear();
  SegReader1.SegSource.clear();
  // Both the work folder and the temp folder are created before the reader writes into them.
  CreatePath(main_.WorkDir);
  CreatePath(SegReader1.SegTmpDir());
  try {
    SegReader1.ExpandSegments();
  } catch (const std::exception& e) {
    // The box names no cause. The reason goes only to OnExpansionError, the pending reboot is
    // cleared, and InstallCancelled is set for the main setup to see.
    SetupBoxes().ShowMessage("Error Expanding Files!!");
    if (OnExpansionError) OnExpansionError(FailureReason(e));
    main_.ClearReboot();
    main_.InstallCancelled = true;
  }
  // The window closes whether or not the expansion failed; InstallCancelled carries which one
  // happened.
  Close();
}

void TUnzip::SegReader1SegBefore(TSegMode SegMode, const std::string& SegName, uint16_t SegNumber) {
  // A segment number above kMaxSegments is refused: a box is shown and an ESegError is thrown out
  // of this callback into ExpandSegments.
  if (SegNumber > kMaxSegments) {
    std::string message = "Setup cannot read disk #" + std::to_string(SegNumber) + ": a distribution may have at most " +
                          std::to_string(kMaxSegments) + " disks.";
    SetupBoxes().ShowMessage(message);
    throw ESegError(message);
  }
  char number[8];
  // The number is padded to three digits. Segment 7, with the base name disk that RunExpansion
  // sets, gives SourceDir followed by disk.007.
  std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(SegNumber));
  App().ProcessMessages();
  DiskFileName = main_.SourceDir + SegReader1.SegBaseName() + "." + number;
  // At most two prompts are shown. Only a file that is found is noted as part of the distribution;
  // a file still missing is left for the reader to deal with.
  for (int prompt = 0; prompt < 2 && !FileSys().FileExists(DiskFileName); ++prompt)
    SetupBoxes().ShowMessage("Please Insert Disk #" + std::to_string(SegNumber) + " into Floppy Drive.");
  if (FileSys().FileExists(DiskFileName)) main_.NoteDistributionFile(DiskFileName);

  // On segment 1 the gauge's maximum is the number of listed files plus 3. The two copies below
  // take steps 1 and 2, and each checked file adds one more: 10 listed files give a maximum of 13,
  // and no settings give 3.
  if (SegNumber == 1) {
    int files = main_.InstallSettings ? static_cast<int>(main_.InstallSettings->FileList.size()) : 0;
    ProgressBar2.SetMaxValue(files + 3);
    ProgressBar2.SetProgress(0);
    App().ProcessMessages();
    CopyFileTo(main_.SourceDir + "install.exe", main_.WorkDir);
    ProgressBar2.SetProgress(1);
    App().ProcessMessages();
    CopyFileTo(main_.SourceDir + "install.cfg", main_.WorkDir);
    ProgressBar2.SetProgress(2);
    App().ProcessMessages();
  }
  App().ProcessMessages();
}

void TUnzip::SegReader1CheckFile(std::string& filepath, TCProcessMode mode) {
  // filepath is passed by reference and rewritten so that each file lands flat in the work folder:
  // only its name is kept, whatever folder the archive recorded.
  filepath = main_.WorkDir + "\\" + ExtractFileName(filepath);
  ProgressBar2.AddProgress(1);
  App().ProcessMessages();
  const InstallSettings* settings = main_.InstallSettings.get();
  // The picture is shown once, as soon as the file named by BitmapFile has been expanded into the
  // work folder.
  if (settings && !settings->BitmapFile.empty() && !PictureShown &&
      FileSys().FileExists(main_.WorkDir + "\\" + settings->BitmapFile))
    ShowPicture();
}

void TUnzip::ShowPicture() {
  const InstallSettings& settings = *main_.InstallSettings;
  PictureShown = true;
  main_.Image3.SetVisible(false);
  main_.Image4.SetVisible(false);
  std::string path = main_.WorkDir + "\\" + settings.BitmapFile;
  TControl* shown;
  // A name that contains GIF anywhere, in any case, is loaded into the animated Image3; any other
  // name goes to Image4.
  if (Pos("GIF", UpperCase(settings.BitmapFile)) != 0) {
    main_.Image3.LoadFromFile(path);
    main_.Image3.SetAnimate(true);
    shown = &main_.Image3;
  } else {
    main_.Image4.LoadFromFile(path);
    shown = &main_.Image4;
  }
  shown->SetLeft(5);
  shown->SetTop(5);
  shown->SetVisible(true);
  // The frame is the picture plus 5 pixels on each side, which matches the picture's offset of
  // 5,5.
  main_.bitmapscreen.SetWidth(shown->Width() + 10);
  main_.bitmapscreen.SetHeight(shown->Height() + 10);
  main_.bitmapscreen.SetVisible(true);
  main_.Update();
  main_.bitmapscreen.SetTop(main_.Setup_Header2.Top() + 30);
  int left;
  // The frame is centred, placed 20 pixels from the left, or by default placed 20 pixels from the
  // right edge. On a main screen 640 wide, a frame 110 wide sits at 265, 20 or 510.
  if (settings.AlignCenter)
    left = main_.MainScreen.Width() / 2 - main_.bitmapscreen.Width() / 2;
  else if (settings.AlignLeft)
    left = 20;
  else
    left = main_.MainScreen.Width() - main_.bitmapscreen.Width() - 20;
  main_.bitmapscreen.SetLeft(left);
  main_.Repaint();
  App().ProcessMessages();
}

void TUnzip::SegReader1ShowProgress(int32_t& PercentageDone) {
  // The reader's percentage is replaced by -1 only once InstallCancelled is set; otherwise it is
  // left as the reader passed it.
  if (main_.InstallCancelled) PercentageDone = -1;
}

void TUnzip::FormClick() {
  // Clicking the window offers to abort. On confirmation the reboot is cleared, the work folder is
  // emptied and the application ends.
  if (!SetupBoxes().WarningNoAbort("Abort Setup Process ?")) return;
  main_.InstallCancelled = true;
  main_.ClearReboot();
  main_.ClearWorkFolder();
  App().Terminate();
}

}  // namespace zub
