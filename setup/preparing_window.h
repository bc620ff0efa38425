// The preparing window: expands the distribution's segment set flat into the
// work folder, with a gauge, disk prompts and the install picture on the main
// screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "segment/seg_reader.h"
#include "ui/form.h"

namespace zub {

class MainScreen;

class PreparingWindow : public ui::TForm {
 public:
  explicit PreparingWindow(MainScreen& mainScreen);
  ~PreparingWindow() override;

  ui::TLabel messageLabel{this};
  ui::AnimatedImage animation{this};
  ui::TPanel gaugeFrame{this};
  ui::PercentGauge gauge{&gaugeFrame};
  ui::TTimer startTimer{1000};
  TSegSetReader segReader;

  std::string DiskFileName;

  void FormShow();
  void StartTimerTick();
  void RunExpansion();
  void SegmentBefore(TSegMode mode, const std::string& name, uint16_t segment);
  void CheckFile(std::string& path, TCProcessMode mode);
  void ShowProgress(int32_t& percentDone);
  void FormClick();

 private:
  void ShowPicture();
  bool pictureShown_ = false;
  MainScreen& main_;
};

}  // namespace zub
