/*
 * Runs forms without windows on a virtual clock. At queues one-off actions and TimerChanged keeps
 * each running timer's next due time, each stamped with a sequence number. Loop keeps picking the
 * earliest entry, moving the clock to it and running it until its stop condition holds, and throws
 * EHeadlessStall when nothing is queued. ShowModal and Run are both built on Loop.
 */
#include "ui/headless_backend.h"

#include <algorithm>

#include "ui/application.h"

namespace zub::ui {

HeadlessBackend::HeadlessBackend() : dialogs_([] { return App().Title(); }) {}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::At(int64_t atMs, std::function<void()> action) {
  // A time already past is raised to now, so the action runs among those due now, after older
  // entries with the same time.
  actions_.push_back({{std::max(atMs, now_), seq_++}, std::move(action)});
}

void HeadlessBackend::AttachForm(TForm& form) {}

void HeadlessBackend::ShowForm(TForm& form) {
  // Returning early on a visible form keeps OnShow from running twice.
  if (form.Visible()) return;
  form.SetVisible(true);
  RunHandler([&] { form.DoShow(); });
  if (form.WindowState() == TWindowState::Maximized)
    form.SetBounds(0, 0, screenWidth_, screenHeight_);
  RunHandler([&] { form.DoResize(); });
}

void HeadlessBackend::HideForm(TForm& form) { form.SetVisible(false); }

int HeadlessBackend::ShowModal(TForm& form) {
  form.SetModal(true);
  ShowForm(form);
  for (;;) {
    Loop([&] { return form.ModalResult() != mrNone || terminated_; });
    if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
    TCloseAction action = TCloseAction::Hide;
    RunHandler([&] { action = form.DoClose(); });
    // When OnClose answers None, the result is cleared and the loop waits again; termination ends
    // the modal run even then.
    if (action != TCloseAction::None || terminated_) break;
    form.SetModalResult(mrNone);
  }
  form.SetModal(false);
  HideForm(form);
  return form.ModalResult();
}

void HeadlessBackend::Run(TForm& mainForm) {
  ShowForm(mainForm);
  Loop([&] { return terminated_; });
}

void HeadlessBackend::Loop(const std::function<bool()>& done) {
  while (!done()) {
    // The earliest of the queued actions and the running timers; ties go to
    // whichever was scheduled first.
    const Scheduled* best = nullptr;
    TTimer* timer = nullptr;
    size_t actionIndex = 0;
    for (auto& [t, s] : timers_)
      if (!best || s.Due < best->Due || (s.Due == best->Due && s.Seq < best->Seq)) best = &s, timer = t;
    for (size_t i = 0; i < actions_.size(); ++i) {
      const Scheduled& s = actions_[i].first;
      if (!best || s.Due < best->Due || (s.Due == best->Due && s.Seq < best->Seq))
        best = &s, timer = nullptr, actionIndex = i;
    }
    if (!best) throw EHeadlessStall("Nothing left that could end the wait (virtual time " + std::to_string(now_) + " ms)");
    now_ = std::max(now_, best->Due);
    if (timer) {
      // The timer is rescheduled before it fires, so an OnTimer that disables or changes it
      // replaces this new entry.
      timers_[timer] = {now_ + timer->Interval(), seq_++};
      RunHandler([&] { timer->Fire(); });
    } else {
      // The action is taken out of the queue before it runs, so it can queue further actions while
      // it runs.
      std::function<void()> action = std::move(actions_[actionIndex].second);
      actions_.erase(actions_.begin() + static_cast<long>(actionIndex));
      RunHandler(action);
    }
  }
}

void HeadlessBackend::ProcessMessages() {
  ++pumps_;
  if (OnProcessMessages) OnProcessMessages(pumps_);
}

void HeadlessBackend::Terminate() { terminated_ = true; }

void HeadlessBackend::TimerChanged(TTimer& timer) {
  if (timer.Enabled() && timer.Interval() > 0)
    timers_[&timer] = {now_ + timer.Interval(), seq_++};
  else
    timers_.erase(&timer);
}

void HeadlessBackend::TimerDestroyed(TTimer& timer) { timers_.erase(&timer); }

TextExtent HeadlessBackend::MeasureText(const TFont& font, const std::string& text, int wordWrapWidth) {
  // An average character is a little over half the character height wide.
  int px = font.PixelHeight();
  int charWidth = std::max(1, (px * 11 + 10) / 20);
  int lineHeight = px + (px + 3) / 6;
  int lines = 0, widest = 0;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\r', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int w = static_cast<int>(line.size()) * charWidth;
    // A line wider than the wrap width takes the rounded-up quotient, e.g. 10 characters of 9
    // pixels in 40 pixels make (90 + 39) / 40 = 3 lines, and the block is then as wide as the wrap
    // width.
    if (wordWrapWidth > 0 && w > wordWrapWidth) {
      lines += (w + wordWrapWidth - 1) / wordWrapWidth;
      widest = wordWrapWidth;
    } else {
      lines += 1;
      widest = std::max(widest, w);
    }
    if (end == std::string::npos) break;
    start = end + 1;
    // Lines end at CR, and an LF right after it is skipped, so CRLF counts once; a lone LF does
    // not split a line.
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return {widest, lines * lineHeight};
}

}  // namespace zub::ui
