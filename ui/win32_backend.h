// The backend with real windows. Forms and containers (panels, pages, group
// boxes, page books) get a window of our own class that paints the graphic
// controls on it (gradient, labels with shadows, pictures, GIF animations,
// gauges, bevels) double-buffered in creation order; buttons, edits, memos,
// lists and progress bars are the system's controls. Timers are thread
// timers, so they also run inside message boxes, as the platform's do.
#pragma once

#include <memory>
#include <string>

#include "ui/backend.h"

namespace zub::ui {

class Win32Backend : public Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;

  // The icon of every form's window (title bar, task bar).
  void SetApplicationIcon(const TPicture& icon);
  // Puts other dialogs in place of the message boxes (not owned; nullptr
  // restores them): real windows with recorded, scripted answers.
  void SetDialogs(Dialogs* dialogs);

  void AttachForm(TForm& form) override;
  void AttachControl(TControl& control) override;
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  int ShowModal(TForm& form) override;
  void Run(TForm& mainForm) override;
  void ProcessMessages() override;
  void Terminate() override;
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;
  TextExtent MeasureText(const TFont& font, const std::string& text, int wordWrapWidth) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  Dialogs& GetDialogs() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The installed face that stands in for `name`: the face itself when it is
// installed, else a similar one (a serif for a serif, a heavy sans for a
// heavy display face, ...), else `name` for the font mapper to resolve.
std::string ResolveFontFace(const std::string& name);

}  // namespace zub::ui
