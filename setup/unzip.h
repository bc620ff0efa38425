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

class TMainSetup;

class TUnzip : public ui::TForm {
 public:
  explicit TUnzip(TMainSetup& mainSetup);
  ~TUnzip() override;

  ui::TLabel Label1{this};
  ui::TRxGIFAnimator RxGIFAnimator1{this};
  ui::TPanel Panel1{this};
  ui::TGauge ProgressBar2{&Panel1};
  ui::TTimer Timer1{1000};
  TSegSetReader SegReader1;

  std::string DiskFileName;
  bool PictureShown = false;
  // Told why the expansion failed, right after "Error Expanding Files!!":
  // the box itself names no cause, the silent run's log does.
  std::function<void(const std::string&)> OnExpansionError;

  void FormShow();
  void Timer1Timer();
  void RunExpansion();
  void SegReader1SegBefore(TSegMode SegMode, const std::string& SegName, uint16_t SegNumber);
  void SegReader1CheckFile(std::string& filepath, TCProcessMode mode);
  void SegReader1ShowProgress(int32_t& PercentageDone);
  void FormClick();

 private:
  void ShowPicture();
  TMainSetup& main_;
};

}  // namespace zub
