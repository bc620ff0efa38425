// The boxes on real windows: message boxes where Windows has the button set,
// our own for the No/Abort warning's labels and the input box.
#pragma once

#include "ui/dialogs.h"

namespace zub::ui {

class Win32Dialogs : public Dialogs {
 public:
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool ErrorOkCancel(const std::string& text) override;
  bool WarningNoAbort(const std::string& text) override;
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override;
  void ShowException(const std::string& text) override;
};

}  // namespace zub::ui
