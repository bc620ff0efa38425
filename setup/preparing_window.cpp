/*
 * Shows a small progress window while the distribution's segment set is expanded into the work
 * folder. The constructor wires the segment reader's callbacks to this window's methods. FormShow
 * recolours the window from the main screen and arms a one-second timer; its first tick disarms it
 * and runs RunExpansion once. While ExpandSegments runs, the reader calls SegmentBefore for each
 * segment, CheckFile for each file and ShowProgress to poll for a stop. pictureShown_, reset on
 * each show, lets CheckFile put the install picture on the main screen only once, and the window
 * closes at the end whether expansion succeeded or failed.
 */
#include "setup/preparing_window.h"

#include <cstdio>

#include "base/ansi_string.h"
#include "base/exceptions.h"
#include "base/file_system.h"
#include "base/path.h"
#include "setup/framed_gauge.h"
#include "setup/main_screen.h"
#include "setup/resources.h"
#include "ui/application.h"
#include "win/routines.h"

namespace zub {

using namespace ui;

PreparingWindow::PreparingWindow(MainScreen& mainScreen) : main_(mainScreen) {
  SetCaption("Preparing Zub Setup");
  SetBorderStyle(TFormBorderStyle::ToolWindow);
  SetNoBorderIcons(true);
  SetClientSize(375, 92);
  SetPosition(TPosition::ScreenCenter);

  messageLabel.SetAutoSize(false);
  messageLabel.SetWordWrap(true);
  messageLabel.SetBounds(44, 4, 325, 53);
  messageLabel.SetCaption(
      "Setup is preparing the Zub Install Wizard which will guide you in the rest of you setup process.");

  animation.SetAutoSize(false);
  animation.SetStretch(true);
  animation.SetBounds(2, 8, 32, 32);
  animation.SetImage(PreparingAnimation());
  animation.SetAnimate(true);

  LayOutFramedGauge(gaugeFrame, gauge, 44, 64, 325);

  GradientCaption caption;  // the navy-to-blue title bar with the name in bold
  caption.Enabled = true;
  SetCaptionPainter(caption);

  // No prompt for a directory before each segment: SegmentBefore asks for a
  // missing disk by its number.
  segReader.SegPopUp = false;
  segReader.Dlg = &SetupBoxes();
  segReader.App = &App();
  segReader.RepaintOwner = [this] { Update(); };
  segReader.OnSegBefore = [this](TSegMode mode, const std::string& name, uint16_t n) {
    SegmentBefore(mode, name, n);
  };
  segReader.OnCheckFile = [this](std::string& path, TCProcessMode mode) { CheckFile(path, mode); };
  segReader.OnShowProgress = [this](int32_t& percent) { ShowProgress(percent); };

  // Left off until FormShow, so the expansion starts a second after the window is shown rather
  // than at construction.
  startTimer.SetEnabled(false);
  startTimer.SetInterval(1000);
  startTimer.OnTimer = [this] { StartTimerTick(); };
  OnShow = [this] { FormShow(); };
  OnClick = [this] { FormClick(); };
}

PreparingWindow::~PreparingWindow() = default;

void PreparingWindow::FormShow() {
  // The main screen's header caption goes in front of the text, and the \r starts the "Please
  // Standby." line in the word-wrapped label.
  messageLabel.SetCaption(main_.header.Caption() + " " + messageLabel.Caption() + "\r" + "Please Standby.");
  gauge.SetColor(main_.background.StartColor());
  GradientCaption caption = CaptionPainter();
  caption.ActiveStart = main_.background.StartColor();
  caption.ActiveEnd = main_.background.EndColor();
  caption.ActiveText = main_.header.Font().Color;
  SetCaptionPainter(caption);
  App().ProcessMessages();
  pictureShown_ = false;
  startTimer.SetEnabled(true);
}

void PreparingWindow::StartTimerTick() {
  // Disarmed first, so a later tick cannot start the expansion again while it processes messages.
  startTimer.SetEnabled(false);
  RunExpansion();
}

void PreparingWindow::RunExpansion() {
  // Each run starts from an empty archive list and source, reads disk.NNN files from the source
  // folder and uses temp under the Windows folder as scratch space.
  segReader.SetSegBaseName("disk");
  segReader.SetSegDir(main_.SourceDir);
  segReader.SetSegTmpDir(main_.WindowsDir() + "\\temp");
  segReader.SegArcList.Clear();
  segReader.SegSource.clear();
  CreatePath(main_.WorkDir);
  CreatePath(segReader.SegTmpDir());
  // Any std::exception from the expansion, including the ESegError thrown by SegmentBefore, is
  // shown in a box and fails the main screen's run; Close follows in both cases.
  try {
    segReader.ExpandSegments();
  } catch (const std::exception& e) {
    SetupBoxes().ShowMessage(main_.Texts.ExpansionFailed);
    main_.Fail("expansion failed: " + FailureReason(e));
  }
  Close();
}

void PreparingWindow::SegmentBefore(TSegMode, const std::string&, uint16_t segment) {
  if (segment > kMaxSegments) {
    std::string message = "Setup cannot read disk #" + std::to_string(segment) + ": a distribution may have at most " +
                          std::to_string(kMaxSegments) + " disks.";
    SetupBoxes().ShowMessage(message);
    throw ESegError(message);
  }
  char number[8];
  // Three digits with leading zeros: segment 7 gives "007", so DiskFileName becomes SourceDir
  // followed by "disk.007".
  std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(segment));
  App().ProcessMessages();
  DiskFileName = main_.SourceDir + segReader.SegBaseName() + "." + number;
  if (main_.SourceIsProgram()) {
    // No disk can be put in: the program carries every segment there is.
    if (ProbeSegmentFile(DiskFileName, segment, ShareMode::DenyWrite).State != SegmentFileState::Found)
      RaiseSegError("The setup program carries no segment " + ExtractFileName(DiskFileName) +
                    ", which the set goes on to");
  }
  // At most two prompts while the file is missing; after them the method goes on whether or not
  // the disk appeared, and only a file that exists is noted with the main screen.
  for (int prompt = 0; prompt < 2 && !FileSys().FileExists(DiskFileName); ++prompt)
    SetupBoxes().ShowMessage("Please Insert Disk #" + std::to_string(segment) + " into Floppy Drive.");
  if (FileSys().FileExists(DiskFileName)) main_.NoteDistributionFile(DiskFileName);

  // The gauge runs from 0 to the file count plus 3: the two copies below take it to 2 and
  // CheckFile adds 1 per file, so with 10 files it ends at 12 of 13; without settings the count is
  // 0.
  if (segment == 1) {
    int files = main_.InstallSettings ? static_cast<int>(main_.InstallSettings->FileList.size()) : 0;
    gauge.SetMaxValue(files + 3);
    gauge.SetProgress(0);
    App().ProcessMessages();
    CopyFileTo(main_.SourceDir + "install.exe", main_.WorkDir);
    gauge.SetProgress(1);
    App().ProcessMessages();
    CopyFileTo(main_.SourceDir + "install.cfg", main_.WorkDir);
    gauge.SetProgress(2);
    App().ProcessMessages();
  }
  App().ProcessMessages();
}

void PreparingWindow::CheckFile(std::string& path, TCProcessMode mode) {
  // Every file is redirected into the work folder under its bare name, so the set expands flat
  // whatever folder it was packed with.
  path = main_.WorkDir + "\\" + ExtractFileName(path);
  gauge.AddProgress(1);
  App().ProcessMessages();
  // The picture appears at the first file after which the bitmap named in the settings exists in
  // the work folder, and only once per show.
  const InstallSettings* settings = main_.InstallSettings.get();
  if (settings && !settings->BitmapFile.empty() && !pictureShown_ &&
      FileSys().FileExists(main_.WorkDir + "\\" + settings->BitmapFile))
    ShowPicture();
}

void PreparingWindow::ShowPicture() {
  const InstallSettings& settings = *main_.InstallSettings;
  pictureShown_ = true;
  main_.animatedPicture.SetVisible(false);
  main_.stillPicture.SetVisible(false);
  std::string path = main_.WorkDir + "\\" + settings.BitmapFile;
  TControl* shown;
  // A name that contains GIF anywhere, compared upper-cased, goes to the animated control; every
  // other name goes to the still one.
  if (Pos("GIF", UpperCase(settings.BitmapFile)) != 0) {
    main_.animatedPicture.LoadFromFile(path);
    main_.animatedPicture.SetAnimate(true);
    shown = &main_.animatedPicture;
  } else {
    main_.stillPicture.LoadFromFile(path);
    shown = &main_.stillPicture;
  }
  shown->SetLeft(5);
  shown->SetTop(5);
  shown->SetVisible(true);
  main_.pictureFrame.SetWidth(shown->Width() + 10);
  main_.pictureFrame.SetHeight(shown->Height() + 10);
  main_.pictureFrame.SetVisible(true);
  main_.Update();
  main_.pictureFrame.SetTop(main_.secondHeader.Top() + 30);
  int left;
  // AlignCenter wins over AlignLeft, and with neither the frame sits 20 pixels from the right.
  // With a 640-wide background and a 210-wide frame: centre gives 320 - 105 = 215, left gives 20,
  // right gives 640 - 210 - 20 = 410.
  if (settings.AlignCenter)
    left = main_.background.Width() / 2 - main_.pictureFrame.Width() / 2;
  else if (settings.AlignLeft)
    left = 20;
  else
    left = main_.background.Width() - main_.pictureFrame.Width() - 20;
  main_.pictureFrame.SetLeft(left);
  main_.Repaint();
  App().ProcessMessages();
}

void PreparingWindow::ShowProgress(int32_t& percentDone) {
  if (!main_.Running()) percentDone = -1;
}

void PreparingWindow::FormClick() {
  // A click anywhere on the window offers to abort; only the Abort answer cancels the run, empties
  // the work folder and ends the application.
  if (!SetupBoxes().WarningNoAbort("Abort Setup Process ?")) return;
  main_.Cancel();
  main_.ClearWorkFolder();
  App().Terminate();
}

}  // namespace zub
