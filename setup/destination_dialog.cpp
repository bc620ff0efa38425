/*
 * Builds the destination dialog's controls in code and ties the drive selector to the directory
 * list. The location edit is kept in step with the list: each directory change of the list is
 * written into the edit. When the dialog is shown, the edit's text is tried as the list's
 * directory.
 */
#include "setup/destination_dialog.h"

#include "base/file_system.h"
#include "setup/caption_colors.h"
#include "setup/main_screen.h"

namespace zub {

using namespace ui;

DestinationDialog::DestinationDialog(MainScreen& mainScreen) : main_(mainScreen) {
  SetCaption("Select Directory");
  SetBorderStyle(TFormBorderStyle::Dialog);
  SetStayOnTop(true);
  SetPosition(TPosition::ScreenCenter);
  SetClientSize(238, 296);

  hintFrame.SetBounds(4, 2, 229, 85);
  hintText.SetBounds(6, 14, 217, 65);
  hintText.SetBorderStyle(TBorderStyle::None);
  hintText.SetColor(clBtnFace);
  hintText.SetReadOnly(true);
  hintText.Lines.Assign({"Double click on directory to open folder or type ", "directory location in box bellow.", "",
                         "if directory does not exists it will automaticaly be", "created."});

  locationCaption.SetBounds(6, 94, 0, 0);
  locationCaption.SetCaption("File Location");
  locationEdit.SetBounds(6, 110, 225, 21);
  // The edit starts with the main screen's program files directory, which FormShow then tries to
  // open in the list.
  locationEdit.SetText(main_.ProgramFilesDir());
  directoriesCaption.SetBounds(6, 138, 0, 0);
  directoriesCaption.SetCaption("Directories");
  directoryList.SetBounds(6, 154, 137, 97);
  drivesCaption.SetBounds(6, 254, 0, 0);
  drivesCaption.SetCaption("Drives:");
  driveBox.SetBounds(6, 270, 137, 21);
  okButton.SetBounds(156, 160, 75, 25);
  okButton.SetCaption("&OK");
  okButton.SetDefault(true);
  okButton.SetModalResult(mrOk);
  cancelButton.SetBounds(156, 194, 75, 25);
  cancelButton.SetCaption("&Cancel");
  cancelButton.SetCancelButton(true);
  cancelButton.SetModalResult(mrCancel);

  // Choosing a drive moves the directory list to it.
  driveBox.SetDirList(&directoryList);
  // Until a destination names an existing directory the list shows the
  // current one.
  try {
    directoryList.SetDirectory(FileSys().CurrentDirectory());
  } catch (const EDirectoryListError&) {
  }
  // The handler is set after the first SetDirectory, so the starting directory does not overwrite
  // the edit's text.
  directoryList.OnDirectoryChange = [this] { DirectoryListChange(); };

  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
}

void DestinationDialog::FormCreate() {
  // The caption colours are read at creation, before any script recolours the main screen.
  UseMainScreenCaption(*this, main_);
}

void DestinationDialog::FormShow() {
  // OK takes the focus on every showing.
  ActiveControl = &okButton;
  try {
    directoryList.SetDirectory(locationEdit.Text());
  } catch (const EDirectoryListError&) {
    // Not a directory (yet): the list stays where it was and the text as given.
  }
}

// Every directory change in the list overwrites whatever was typed in the edit.
void DestinationDialog::DirectoryListChange() { locationEdit.SetText(directoryList.Directory()); }

}  // namespace zub
