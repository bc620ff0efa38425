// The setup's own windows draw their title bars as a gradient in the main
// screen's colours, so that they look like part of it.
#pragma once

#include "setup/main_screen.h"
#include "ui/form.h"

namespace zub {

// Takes the colours as they are now: call it from FormCreate, before any
// script has coloured the main screen.
inline void UseMainScreenCaption(ui::TForm& form, const MainScreen& mainScreen) {
  ui::GradientCaption caption = form.CaptionPainter();
  caption.ActiveStart = mainScreen.background.StartColor();
  caption.ActiveEnd = mainScreen.background.EndColor();
  caption.ActiveText = mainScreen.header.Font().Color;
  caption.InactiveStart = ui::clGray;
  caption.InactiveEnd = ui::clSilver;
  caption.InactiveText = ui::clSilver;
  caption.Steps = 64;
  caption.Enabled = true;
  form.SetCaptionPainter(caption);
}

}  // namespace zub
