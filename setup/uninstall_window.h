// The uninstaller's progress window: which step is under way, the item being
// removed and a gauge. It runs the removal once it is showing and closes when
// the removal is done.
#pragma once

#include <functional>
#include <string>

#include "setup/uninstall_run.h"
#include "ui/form.h"

namespace zub {

class UninstallWindow : public ui::TForm {
 public:
  // title: the product being removed.
  explicit UninstallWindow(const std::string& title);

  ui::TImage programIcon{this};
  ui::TLabel headline{this};
  ui::TLabel stepLabel{this};
  ui::TLabel itemLabel{this};
  ui::TPanel gaugeFrame{this};
  ui::PercentGauge gauge{&gaugeFrame};
  ui::TTimer startTimer{100};

  // The removal; run from the message loop once the window shows.
  std::function<void()> Work;

  // The view the removal reports to.
  UninstallView View();

  void FormShow();
  void StartTimerTick();
};

}  // namespace zub
