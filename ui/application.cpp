/*
 * Implements the one application object. It owns the window backend and every form, and makes the
 * first registered form the main one. The message loop, termination and dialogs are handed to the
 * backend. Forms are destroyed newest first, before the backend they were attached to, and
 * RunHandler sends event-handler exceptions to HandleException.
 */
#include "ui/application.h"

#include <windows.h>

#include <algorithm>

namespace zub::ui {

TApplication::TApplication() = default;

TApplication::~TApplication() {
  // Forms go first and newest first, while the backend they are attached to still exists; plain
  // member destruction would destroy the vector's forms oldest first.
  DestroyForms();
  backend_.reset();
}

void TApplication::SetBackend(std::unique_ptr<Backend> backend) {
  // Forms attached to the old backend are destroyed before it is replaced, and clearing
  // terminated_ lets Run start again.
  DestroyForms();
  backend_ = std::move(backend);
  terminated_ = false;
}

Backend& TApplication::GetBackend() {
  if (!backend_) throw Exception("No window backend");
  return *backend_;
}

void TApplication::RegisterForm(std::unique_ptr<TForm> form) {
  // The reference is taken before the move, because form is empty afterwards.
  TForm& ref = *form;
  forms_.push_back(std::move(form));
  if (!mainForm_) mainForm_ = &ref;
  GetBackend().AttachForm(ref);
  // DoCreate runs after AttachForm, so creation handlers already find the form's windows made.
  ref.DoCreate();
}

void TApplication::ReleaseForm(TForm& form) {
  auto it = std::find_if(forms_.begin(), forms_.end(), [&](const auto& f) { return f.get() == &form; });
  if (it == forms_.end()) return;
  // The form is moved into a local, so it is out of forms_ and mainForm_ is cleared before its
  // destructor runs at the end of the function; a form not found is ignored.
  std::unique_ptr<TForm> doomed = std::move(*it);
  forms_.erase(it);
  if (mainForm_ == &form) mainForm_ = nullptr;
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    std::unique_ptr<TForm> doomed = std::move(forms_.back());
    forms_.pop_back();
  }
  mainForm_ = nullptr;
}

void TApplication::Run() {
  // Does nothing without a main form or after Terminate.
  if (!mainForm_ || terminated_) return;
  GetBackend().Run(*mainForm_);
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (backend_) backend_->Terminate();
}

void TApplication::HandleException(const std::exception& e) {
  std::string text = e.what();
  // "Disk full" is shown as "Disk full."; an empty message stays empty.
  if (!text.empty() && text.back() != '.') text += ".";
  GetDialogs().ShowException(text);
  if (OnException) OnException(e);
}

void TApplication::ProcessMessages() {
  if (backend_) backend_->ProcessMessages();
}

void TApplication::YieldTimeSlice() { Sleep(0); }

int TApplication::ShowArrowCursor() {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_ARROW));
  // The previous cursor handle travels as an int so RestoreCursor can hand it back to SetCursor.
  return static_cast<int>(reinterpret_cast<intptr_t>(previous));
}

void TApplication::RestoreCursor(int previous) {
  SetCursor(reinterpret_cast<HCURSOR>(static_cast<intptr_t>(previous)));
}

TApplication& App() {
  static TApplication app;
  return app;
}

void RunHandler(const std::function<void()>& handler) {
  // An empty handler does nothing; only std::exception and its subclasses are caught here.
  if (!handler) return;
  try {
    handler();
  } catch (const std::exception& e) {
    App().HandleException(e);
  }
}

}  // namespace zub::ui
