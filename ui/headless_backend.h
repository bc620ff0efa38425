// The backend without windows. Timers run on a virtual clock: a modal loop
// (or Run) fires the next due timer, in order of due time, advancing the
// clock to it; nothing waits in real time. Message pumping fires only the
// actions a test or the silent mode has queued for it. Text is measured with
// a fixed, font-size-based approximation so layouts are reproducible.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "ui/backend.h"
#include "ui/headless_dialogs.h"

namespace zub::ui {

// A modal loop (or Run) has nothing left that could ever close its form: no
// timer runs and no action is queued. A real user would be stuck too.
ZUB_DECLARE_EXCEPTION(EHeadlessStall, Exception);

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  HeadlessDialogs& Boxes() { return dialogs_; }
  int64_t Now() const { return now_; }
  // Runs `action` from the loop once the virtual clock reaches `atMs`.
  void At(int64_t atMs, std::function<void()> action);
  // Called on every ProcessMessages, with the number of the call (from 1).
  // This is where a test plays the user during long work.
  std::function<void(int)> OnProcessMessages;

  // Backend
  void AttachForm(TForm& form) override;
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  int ShowModal(TForm& form) override;
  void Run(TForm& mainForm) override;
  void ProcessMessages() override;
  void Terminate() override;
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;
  TextExtent MeasureText(const TFont& font, const std::string& text, int wordWrapWidth) override;
  int ScreenWidth() override { return screenWidth_; }
  int ScreenHeight() override { return screenHeight_; }
  Dialogs& GetDialogs() override { return dialogs_; }

 private:
  // Runs until `done` holds: queued actions and timers in time order.
  void Loop(const std::function<bool()>& done);
  struct Scheduled {
    int64_t Due;
    uint64_t Seq;
  };
  std::map<TTimer*, Scheduled> timers_;
  std::vector<std::pair<Scheduled, std::function<void()>>> actions_;
  HeadlessDialogs dialogs_;
  int64_t now_ = 0;
  uint64_t seq_ = 0;
  int pumps_ = 0;
  bool terminated_ = false;
  int screenWidth_ = 1024;
  int screenHeight_ = 768;
};

}  // namespace zub::ui
