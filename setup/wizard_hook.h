// What the main screen and the preparing window need of the wizard (the
// install wizard and its destination dialog live in their own files).
#pragma once

#include "script/install_settings.h"

namespace zub {

class MainScreen;

class WizardHook {
 public:
  virtual ~WizardHook() = default;
  // The script load presets the finishing choice and may press Next once.
  virtual void ApplyScript(const InstallScript& script) = 0;
  // Shows the wizard modally; it ends the run as installed, cancelled or failed.
  virtual void ShowWizard() = 0;
  // The restart choice, read by the main screen's close.
  virtual bool RebootSelected() const = 0;
  // Whoever cancels the installation clears the restart choice.
  virtual void ClearReboot() = 0;
};

// Creates the destination dialog and the wizard, in that order, right after
// the main screen; returns the wizard's side of the hook.
WizardHook& CreateWizardForms(MainScreen& mainScreen);

}  // namespace zub
