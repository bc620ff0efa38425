/*
 * Builds the uninstaller's progress window and ties it to the removal. Once the window shows,
 * FormShow lets pending messages run and then arms a one-shot timer. The timer's tick runs Work
 * from inside the message loop and closes the window when Work returns. View hands the removal
 * callbacks that write into the step label, the item label and the gauge, so the removal never
 * touches these controls itself.
 */
#include "setup/uninstall_window.h"

#include "setup/framed_gauge.h"
#include "setup/resources.h"
#include "ui/application.h"

namespace zub {

using namespace ui;

UninstallWindow::UninstallWindow(const std::string& title) {
  SetCaption(title);
  SetBorderStyle(TFormBorderStyle::ToolWindow);
  SetNoBorderIcons(true);
  SetClientSize(420, 112);
  SetPosition(TPosition::ScreenCenter);

  programIcon.SetBounds(8, 8, 32, 32);
  programIcon.SetPicture(ProgramIcon());

  headline.SetAutoSize(false);
  headline.SetBounds(52, 8, 360, 16);
  headline.SetCaption("Removing " + title + " from your computer.");
  TFont bold = headline.Font();
  bold.Bold = true;
  stepLabel.SetAutoSize(false);
  stepLabel.SetBounds(52, 32, 360, 16);
  stepLabel.SetFont(bold);
  itemLabel.SetAutoSize(false);
  itemLabel.SetBounds(52, 50, 360, 16);

  LayOutFramedGauge(gaugeFrame, gauge, 52, 78, 360);

  // The same title bar as the setup program's preparing window.
  GradientCaption caption;
  caption.Enabled = true;
  SetCaptionPainter(caption);

  startTimer.SetEnabled(false);
  startTimer.OnTimer = [this] { StartTimerTick(); };
  OnShow = [this] { FormShow(); };
}

void UninstallWindow::FormShow() {
  App().ProcessMessages();
  startTimer.SetEnabled(true);
}

void UninstallWindow::StartTimerTick() {
  // The timer is disabled before Work runs, so this tick starts the removal only once.
  startTimer.SetEnabled(false);
  if (Work) Work();
  Close();
}

UninstallView UninstallWindow::View() {
  UninstallView view;
  view.SetStep = [this](const std::string& text) {
    stepLabel.SetCaption(text);
    // A new step clears the previous step's item, so a path from the last step is not left under
    // the new step's name.
    itemLabel.SetCaption("");
  };
  view.SetItem = [this](const std::string& text) { itemLabel.SetCaption(text); };
  view.SetProgressMax = [this](int max) { gauge.SetMaxValue(max); };
  view.SetProgressPosition = [this](int position) { gauge.SetProgress(position); };
  return view;
}

}  // namespace zub
