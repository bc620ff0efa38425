/*
 * Implements timers and forms as holders of state that pass each change to the application's
 * backend. Timer setters tell the backend so it can reschedule, and showing, hiding and modal runs
 * are handed to it. Closing runs the OnClose handler, which chooses what happens.
 */
#include "ui/form.h"

#include "ui/application.h"

namespace zub::ui {

// ---- TTimer ----

TTimer::~TTimer() {
  if (App().HasBackend()) App().GetBackend().TimerDestroyed(*this);
}

void TTimer::SetEnabled(bool on) {
  // Unchanged values return early, so the backend is not asked to reschedule the timer for
  // nothing.
  if (enabled_ == on) return;
  enabled_ = on;
  Restart();
}

void TTimer::SetInterval(int ms) {
  if (interval_ == ms) return;
  interval_ = ms;
  Restart();
}

void TTimer::Restart() {
  // A timer may exist before any backend is set up; the change is then only stored.
  if (App().HasBackend()) App().GetBackend().TimerChanged(*this);
}

void TTimer::Fire() {
  if (enabled_ && interval_ > 0 && OnTimer) OnTimer();
}

// ---- TForm ----

TForm::TForm() : TContainer(nullptr) {
  SetColor(clBtnFace);
  SetVisible(false);
}

TForm::~TForm() = default;

void TForm::SetBorderStyle(TFormBorderStyle s) {
  borderStyle_ = s;
  Changed();
}

void TForm::SetNoBorderIcons(bool on) {
  noBorderIcons_ = on;
  Changed();
}

void TForm::SetStayOnTop(bool on) {
  if (stayOnTop_ == on) return;
  stayOnTop_ = on;
  Changed();
}

void TForm::SetWindowState(TWindowState s) {
  windowState_ = s;
  Changed();
}

void TForm::SetPosition(TPosition p) {
  position_ = p;
  Changed();
}

void TForm::SetCaptionPainter(const GradientCaption& c) {
  if (caption_ == c) return;
  caption_ = c;
  Changed();
}

int TForm::ShowModal() {
  modalResult_ = mrNone;
  return App().GetBackend().ShowModal(*this);
}

void TForm::Show() { App().GetBackend().ShowForm(*this); }

void TForm::Hide() { App().GetBackend().HideForm(*this); }

void TForm::Close() {
  // On a modal form Close only sets the result the modal loop waits for, and a result already
  // chosen, such as mrOk, is kept.
  if (modal_) {
    // The modal loop runs OnClose when it sees the result.
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  TCloseAction action = DoClose();
  if (action == TCloseAction::None) return;
  Hide();
  if (App().MainForm() == this) App().Terminate();
}

void TForm::Update() {
  if (Peer) Peer->Repaint();
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate();
}

void TForm::DoShow() {
  if (OnShow) OnShow();
}

void TForm::DoResize() {
  if (OnResize) OnResize();
}

TCloseAction TForm::DoClose() {
  // Hide is the default; OnClose may replace it, and None makes Close leave the form open.
  TCloseAction action = TCloseAction::Hide;
  if (OnClose) OnClose(action);
  return action;
}

}  // namespace zub::ui
