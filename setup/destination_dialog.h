// The destination dialog: a small topmost window in which the user picks
// another install directory from a directory list and a drive selector, or
// types one. It only chooses a path; nothing is created on disk here.
#pragma once

#include "ui/directory_controls.h"
#include "ui/form.h"

namespace zub {

class TMainSetup;

class TForm3 : public ui::TForm {
 public:
  explicit TForm3(TMainSetup& mainSetup);

  ui::TGroupBox GroupBox1{this};
  ui::TMemo Memo1{&GroupBox1};
  ui::TLabel Label1{this};
  ui::TEdit Edit1{this};
  ui::TLabel Label2{this};
  ui::TDirectoryListBox DirectoryListBox1{this};
  ui::TLabel Label3{this};
  ui::TDriveComboBox DriveComboBox1{this};
  ui::TButton BitBtn1{this};
  ui::TButton BitBtn2{this};

  void FormCreate();
  void FormShow();
  void DirectoryListBox1Change();

  // The control that has the focus when the dialog opens.
  ui::TControl* ActiveControl = &BitBtn1;

 private:
  TMainSetup& main_;
};

}  // namespace zub
