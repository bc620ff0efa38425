// The destination dialog: a small topmost window in which the user picks
// another install directory from a directory list and a drive selector, or
// types one. It only chooses a path; nothing is created on disk here.
#pragma once

#include "ui/directory_controls.h"
#include "ui/form.h"

namespace zub {

class MainScreen;

class DestinationDialog : public ui::TForm {
 public:
  explicit DestinationDialog(MainScreen& mainScreen);

  ui::TGroupBox hintFrame{this};
  ui::TMemo hintText{&hintFrame};
  ui::TLabel locationCaption{this};
  ui::TEdit locationEdit{this};
  ui::TLabel directoriesCaption{this};
  ui::TDirectoryListBox directoryList{this};
  ui::TLabel drivesCaption{this};
  ui::TDriveComboBox driveBox{this};
  ui::TButton okButton{this};
  ui::TButton cancelButton{this};

  void FormCreate();
  void FormShow();
  void DirectoryListChange();

  // The control that has the focus when the dialog opens.
  ui::TControl* ActiveControl = &okButton;

 private:
  MainScreen& main_;
};

}  // namespace zub
