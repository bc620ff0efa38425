// The progress gauge of the setup program's small windows: a borderless
// percent gauge filling a thin single-line frame.
#pragma once

#include "ui/controls.h"

namespace zub {

inline void LayOutFramedGauge(ui::TPanel& frame, ui::PercentGauge& gauge, int left, int top, int width) {
  frame.SetBounds(left, top, width, 23);
  frame.SetBorderStyle(ui::TBorderStyle::Single);
  frame.SetBevelOuter(ui::TBevelCut::None);
  frame.SetBevelInner(ui::TBevelCut::None);
  gauge.SetBounds(0, 0, width, 23);
  gauge.SetBorderStyle(ui::TBorderStyle::None);
  gauge.SetForeColor(ui::clHighlight);
  gauge.SetBackColor(ui::clBtnFace);
  gauge.SetProgress(0);
}

}  // namespace zub
