// How the core reaches the user and the message loop. The setup program's form
// layer implements these; zub and the tests pass their own.
#pragma once

#include <string>

namespace zub {

// Every box the program shows.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Plain message: no icon, OK, the application title as caption.
  virtual void ShowMessage(const std::string& text) = 0;
  // Confirmation: Yes and No, caption "Confirm", question icon. True for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // Error box with OK and Cancel. True for OK.
  virtual bool ErrorOkCancel(const std::string& text) = 0;
  // Warning box with No and Abort. True for Abort.
  virtual bool WarningNoAbort(const std::string& text) = 0;
  // Input box: caption, prompt and a text the user may change. False when cancelled.
  virtual bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) = 0;
};

// The message loop as seen from long work.
class Application {
 public:
  virtual ~Application() = default;
  // Lets pending window messages be handled.
  virtual void ProcessMessages() = 0;
  // Gives up the rest of the time slice (a zero-length sleep).
  virtual void YieldTimeSlice() {}
  // Shows the default arrow cursor and returns what was shown, for RestoreCursor.
  virtual int ShowArrowCursor() { return 0; }
  virtual void RestoreCursor(int previous) {}
};

}  // namespace zub
