// Forms, timers and the title-bar painter.
#pragma once

#include <functional>
#include <string>

#include "ui/controls.h"

namespace zub::ui {

enum : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

// The keys a form reacts to, as virtual-key codes.
enum : int {
  vkEscape = 0x1B,
  vkF4 = 0x73,
};

enum class TCloseAction { None, Hide, Free, Minimize };
enum class TFormBorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum class TWindowState { Normal, Minimized, Maximized };
enum class TPosition { Designed, ScreenCenter };

// A timer. It runs while Enabled, calling OnTimer every Interval ms from the
// message loop (win32) or the virtual clock (headless).
class TTimer {
 public:
  explicit TTimer(int interval = 1000) : interval_(interval) {}
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  std::function<void()> OnTimer;
  // Called by the backend when the interval has passed.
  void Fire();

 private:
  void Restart();
  bool enabled_ = false;
  int interval_;
};

// Paints a form's title bar as a gradient: active from ActiveStart to
// ActiveEnd with ActiveText, inactive likewise, in Steps colours, the
// application name in bold before the form's caption.
struct GradientCaption {
  TColor ActiveStart = clNavy;
  TColor ActiveEnd = clBlue;
  TColor ActiveText = clWhite;
  TColor InactiveStart = clGray;
  TColor InactiveEnd = clSilver;
  TColor InactiveText = clSilver;
  int Steps = 64;
  bool AppNameBold = true;
  bool Enabled = false;
  bool operator==(const GradientCaption& o) const {
    return ActiveStart == o.ActiveStart && ActiveEnd == o.ActiveEnd && ActiveText == o.ActiveText &&
           InactiveStart == o.InactiveStart && InactiveEnd == o.InactiveEnd && InactiveText == o.InactiveText &&
           Steps == o.Steps && AppNameBold == o.AppNameBold && Enabled == o.Enabled;
  }
};

// A top-level window. Subclasses own their controls as members (constructed
// with `this` as parent) and wire the events in their constructor.
class TForm : public TContainer {
 public:
  TForm();
  ~TForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle s);
  // No system menu, minimise or maximise boxes (a tool window without a close box).
  bool NoBorderIcons() const { return noBorderIcons_; }
  void SetNoBorderIcons(bool on);
  // Stays above the other windows, whichever is active.
  bool StayOnTop() const { return stayOnTop_; }
  void SetStayOnTop(bool on);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState s);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p);
  // Client area size; Width/Height are the client size as well (the backend
  // adds the frame).
  void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  const GradientCaption& CaptionPainter() const { return caption_; }
  void SetCaptionPainter(const GradientCaption& c);

  // ---- lifetime, as the platform's forms ----
  std::function<void()> OnCreate;
  std::function<void()> OnShow;
  std::function<void(TCloseAction&)> OnClose;
  std::function<void()> OnResize;
  // A key pressed while the form itself has the focus: its virtual-key code,
  // and whether Alt is held. True when handled: the system then does nothing
  // more with it.
  std::function<bool(int key, bool alt)> OnKeyDown;

  // Shows the form modally; returns its ModalResult.
  int ShowModal();
  void Show();
  void Hide();
  // Closes: raises OnClose; a modal form ends its loop with mrCancel (unless
  // a result is set); the main form ends the application.
  void Close();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }
  // Paints pending changes now.
  void Update();

  // Called by the backends.
  void DoCreate();
  void DoShow();
  void DoResize();
  bool DoKeyDown(int key, bool alt) { return OnKeyDown && OnKeyDown(key, alt); }
  // Runs OnClose; returns the action taken.
  TCloseAction DoClose();
  void SetModal(bool on) { modal_ = on; }

 private:
  TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
  bool noBorderIcons_ = false;
  bool stayOnTop_ = false;
  TWindowState windowState_ = TWindowState::Normal;
  TPosition position_ = TPosition::Designed;
  GradientCaption caption_;
  int modalResult_ = mrNone;
  bool modal_ = false;
};

}  // namespace zub::ui
