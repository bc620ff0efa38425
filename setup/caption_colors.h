// The setup's own windows draw their title bars as a gradient in the main
// screen's colours, so that they look like part of it.
#pragma once

#include "setup/main_screen.h"
#include "ui/form.h"

namespace zub {

// Takes the colours as they are now: call it from FormCreate, before any
// script has coloured the main screen.
inline void UseMainScreenCaption(ui::TForm& form, const TMainSetup& mainSetup) {
  ui::TMarsCaption caption = form.CaptionPainter();
  caption.ActiveStart = mainSetup.MainScreen.StartColor();
  caption.ActiveEnd = mainSetup.MainScreen.EndColor();
  caption.ActiveText = mainSetup.Setup_Header.Font().Color;
  caption.InactiveStart = ui::clGray;
  caption.InactiveEnd = ui::clSilver;
  caption.InactiveText = ui::clSilver;
  caption.Steps = 64;
  caption.Enabled = true;
  form.SetCaptionPainter(caption);
}

}  // namespace zub
