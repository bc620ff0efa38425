// The boxes of the setup program: the core's Dialogs plus the box the
// application shows for an exception nobody caught.
#pragma once

#include <string>

#include "base/dialogs.h"

namespace zub::ui {

class Dialogs : public zub::Dialogs {
 public:
  // Error icon, OK, the application title as caption: the application's
  // default handling of an exception that left an event handler.
  virtual void ShowException(const std::string& text) = 0;
};

}  // namespace zub::ui
