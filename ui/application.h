// The application object: title, forms, the message loop and the backend
// behind them. There is one per process, reached through App().
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "ui/backend.h"
#include "ui/form.h"

namespace zub::ui {

class TApplication : public zub::Application {
 public:
  TApplication();
  ~TApplication() override;

  // The backend must be set before the first form is created. The
  // application owns it.
  void SetBackend(std::unique_ptr<Backend> backend);
  Backend& GetBackend();
  bool HasBackend() const { return backend_ != nullptr; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Creates a form, attaches it to the backend and runs its OnCreate. The
  // first form created is the main form. The application owns the form
  // until ReleaseForm.
  template <class T, class... Args>
  T& CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *form;
    RegisterForm(std::move(form));
    return ref;
  }
  // Destroys a form (after its modal run).
  void ReleaseForm(TForm& form);
  // Destroys every form, last created first.
  void DestroyForms();
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it closes. An
  // exception that leaves a handler is shown by HandleException.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // The default handling of an exception that left an event handler: it is
  // shown, then told to OnException.
  void HandleException(const std::exception& e);
  std::function<void(const std::exception&)> OnException;

  // zub::Application
  void ProcessMessages() override;
  void YieldTimeSlice() override;
  int ShowArrowCursor() override;
  void RestoreCursor(int previous) override;

  Dialogs& GetDialogs() { return GetBackend().GetDialogs(); }

 private:
  void RegisterForm(std::unique_ptr<TForm> form);
  std::unique_ptr<Backend> backend_;
  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

// The process's application object.
TApplication& App();

// Runs a handler the way the message loop does: an exception is shown by the
// application and goes no further.
void RunHandler(const std::function<void()>& handler);

}  // namespace zub::ui
