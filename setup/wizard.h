// The install wizard: seven pages in one page book (warning, licence,
// destination, folders and shortcuts, install type, finishing choice, progress)
// above a strip of four buttons. Its controls carry the user's choices to the
// install run and to the main screen's close.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "setup/install_run.h"
#include "setup/wizard_hook.h"
#include "ui/form.h"
#include "win/shortcuts.h"

namespace zub {

class TMainSetup;
class TForm3;

class TZub : public ui::TForm {
 public:
  TZub(TMainSetup& mainSetup, TForm3& form3);
  ~TZub() override;

  // ---- the button strip ----
  ui::TPanel Panel1{this};
  ui::TBevel Bevel1{&Panel1};
  ui::TRxSpeedButton cancel{&Panel1};
  ui::TRxSpeedButton back{&Panel1};
  ui::TRxSpeedButton next{&Panel1};
  ui::TRxSpeedButton install{&Panel1};

  ui::TNotebook Notebook1{this};
  // 0: warning
  ui::TPage page1{&Notebook1};
  ui::TImage Image1{&page1};
  ui::TMemo Memo1{&page1};
  // 1: licence
  ui::TPage Page2{&Notebook1};
  ui::TLabel Label3{&Page2};
  ui::TMemo Memo3{&Page2};
  ui::TPanel Panel2{&Page2};
  ui::TLabel Label4{&Panel2};
  ui::TButton decline{&Panel2};
  ui::TButton accept{&Panel2};
  // 2: destination
  ui::TPage Page3{&Notebook1};
  ui::TPanel Panel3{&Page3};
  ui::TImage Image2{&Panel3};
  ui::TMemo Memo2{&Page3};
  ui::TGroupBox GroupBox1{&Page3};
  ui::TLabel Label1{&GroupBox1};
  ui::TButton browse{&GroupBox1};
  // 3: folders and shortcuts
  ui::TPage Page4{&Notebook1};
  ui::TImage Image3{&Page4};
  ui::TLabel Label5{&Page4};
  ui::TLabel Label6{&Page4};
  ui::TLabel CreateFolder{&Page4};
  ui::TCheckBox CheckBox1{&Page4};
  ui::TCheckBox CheckBox2{&Page4};
  ui::TLabel Label7{&Page4};
  ui::TLabel Label8{&Page4};
  ui::TRxCheckListBox DK{&Page4};
  ui::TRxCheckListBox SM{&Page4};
  // 4: install type
  ui::TPage installtype{&Notebook1};
  ui::TImage Image4{&installtype};
  ui::TLabel Label9{&installtype};
  ui::TRadioButton full{&installtype};
  ui::TRadioButton min{&installtype};
  // 5: finishing choice and summary
  ui::TPage Page5{&Notebook1};
  ui::TImage Image5{&Page5};
  ui::TLabel Label10{&Page5};
  ui::TRadioButton RadioButton1{&Page5};
  ui::TRadioButton RadioButton2{&Page5};
  ui::TRadioButton reboot{&Page5};
  ui::TLabel Label2{&Page5};
  ui::TMemo Memo4{&Page5};
  // 6: progress
  ui::TPage installPage{&Notebook1};
  ui::TImage Image6{&installPage};
  ui::TLabel source{&installPage};
  ui::TLabel Dest{&installPage};
  ui::TProgressBar ProgressBar1{&installPage};

  TShortcuts Shortcuts1;

  // ---- handlers ----
  void FormCreate();
  void FormShow();
  void Notebook1PageChanged();
  void nextClick();
  void backClick();
  void acceptClick();
  void declineClick();
  void cancelClick();
  void browseClick();
  void installClick();
  void FormClose(ui::TCloseAction& action);

  // The install run behind installClick; tests put their own in.
  std::function<InstallOutcome(InstallSettings&, const WizardChoices&, const InstallPaths&, const std::string&,
                               const InstallView&, Dialogs&, Application&)>
      Runner;
  // The user's choices as the controls hold them now.
  WizardChoices Choices() const;
  // The run has started (Install was pressed); closing no longer cancels.
  bool InstallStarted() const { return runStarted_; }

 private:
  const InstallSettings& Settings() const;
  // Moves to index (the page-change handler runs before it returns).
  void GoTo(int index);
  void BuildSummaryAndLists();
  void Cancelled();
  InstallView MakeView();
  TMainSetup& main_;
  TForm3& form3_;
  bool runStarted_ = false;
  bool runFailed_ = false;
};

// The wizard's side of the main screen's hook: owns nothing the application
// does not; keeps the restart choice once the wizard has been released.
class WizardForms : public WizardHook {
 public:
  explicit WizardForms(TMainSetup& mainSetup);
  void ApplyScript(const InstallScript& script) override;
  void ShowWizard() override;
  bool RebootSelected() const override;
  void ClearReboot() override;

  TForm3* Form3 = nullptr;
  // Released (and null) once it has closed.
  TZub* Zub = nullptr;

 private:
  TMainSetup& main_;
  bool reboot_ = false;
};

// The forms the last CreateWizardForms made (null before the first).
WizardForms* CurrentWizardForms();

// The built-in licence text, replaced when the wizard is shown.
extern const char* const kBuiltInLicence;

}  // namespace zub
