// What the control model needs from a window system. Two implementations:
// Win32Backend (real windows) and HeadlessBackend (none; virtual clock).
#pragma once

#include <string>

#include "ui/dialogs.h"
#include "ui/form.h"

namespace zub::ui {

struct TextExtent {
  int Width = 0;
  int Height = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // A form has been created (its controls exist): make its windows.
  virtual void AttachForm(TForm& form) = 0;
  // A control was created after its form was attached.
  virtual void AttachControl(TControl& control) {}
  virtual void ShowForm(TForm& form) = 0;
  virtual void HideForm(TForm& form) = 0;
  // Runs the form's modal loop until it closes or the application terminates.
  virtual int ShowModal(TForm& form) = 0;
  // Shows the main form and runs until it has closed.
  virtual void Run(TForm& mainForm) = 0;
  virtual void ProcessMessages() = 0;
  // Ends the loops: Run returns, modal loops end.
  virtual void Terminate() = 0;

  virtual void TimerChanged(TTimer& timer) = 0;
  virtual void TimerDestroyed(TTimer& timer) = 0;

  // Size of a text in a font; wordWrapWidth > 0 wraps at that width.
  virtual TextExtent MeasureText(const TFont& font, const std::string& text, int wordWrapWidth) = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;

  virtual Dialogs& GetDialogs() = 0;
};

}  // namespace zub::ui
