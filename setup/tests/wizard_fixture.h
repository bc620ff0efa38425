// The wizard and its destination dialog on the headless backend, next to a
// main screen that is never shown: the script is loaded into it and applied
// to the wizard as the start-up does, and a test plays the user from the
// moment the wizard is shown.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "script/install_settings.h"
#include "script/profile_reader.h"
#include "setup/destination_dialog.h"
#include "setup/main_screen.h"
#include "setup/wizard.h"
#include "testing/temp_dir.h"
#include "ui/application.h"
#include "ui/headless_backend.h"
#include "win/routines.h"

namespace zub::testing {

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    backend_ = backend.get();
    ui::App().SetBackend(std::move(backend));
    ui::App().SetTitle("Zub - Setup");
    backend_->Boxes().SetAnswerSource(&answers);
    main = &ui::App().CreateForm<MainScreen>(std::vector<std::string>{});
    forms = static_cast<WizardForms*>(&CreateWizardForms(*main));
    main->Wizard = forms;
    main->WindowsDir = [this] { return root / "win"; };
    main->RootDir = "C:\\";
    // Not the root's "Program Files": the proposed destination must come from the shell's folder.
    main->ProgramFilesDir = [] { return std::string("D:\\Programme"); };
    main->SourceDir = root / "src\\";
    main->WorkDir = root / "win\\Temp\\z";
    CreatePath(main->WorkDir);
  }
  void TearDown() override { ui::App().DestroyForms(); }

  // Loads the script text as the main screen's start-up does; licence, when
  // given, becomes license.txt in the work folder (as the payload brings it).
  void Load(const std::string& script, const char* licence = nullptr) {
    if (licence) WriteFile(main->WorkDir + "\\license.txt", licence);
    WriteFile(root / "install.cfg", script);
    ProfileReaderSource source;
    InstallScript loaded = LoadInstallScript(source, root / "install.cfg");
    main->InstallSettings = std::make_unique<InstallSettings>(loaded.Settings);
    forms->ApplyScript(loaded);
  }

  InstallWizard& Wizard() { return *forms->Wizard; }

  // Shows the wizard modally; play runs once it is up. A wizard that play
  // leaves open is closed with its close box.
  void Show(const std::function<void(InstallWizard&)>& play) {
    backend_->At(backend_->Now(), [this, play] {
      InstallWizard& z = Wizard();
      play(z);
      if (z.Visible() && z.ModalResult() == ui::mrNone) z.Close();
    });
    forms->ShowWizard();
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ui::BoxRecord& b : backend_->Boxes().Record()) texts.push_back(b.Text);
    return texts;
  }

  TempDir root;
  ui::HeadlessBackend* backend_ = nullptr;
  ui::ScriptedAnswers answers;
  MainScreen* main = nullptr;
  WizardForms* forms = nullptr;
};

}  // namespace zub::testing
