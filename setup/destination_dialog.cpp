#include "setup/destination_dialog.h"

#include "base/file_system.h"
#include "setup/caption_colors.h"
#include "setup/main_screen.h"

namespace zub {

using namespace ui;

TForm3::TForm3(TMainSetup& mainSetup) : TForm(), main_(mainSetup) {
  SetCaption("Select Directory");
  SetBorderStyle(TFormBorderStyle::Dialog);
  SetStayOnTop(true);
  SetPosition(TPosition::ScreenCenter);
  SetClientSize(238, 296);

  GroupBox1.SetBounds(4, 2, 229, 85);
  Memo1.SetBounds(6, 14, 217, 65);
  Memo1.SetBorderStyle(TBorderStyle::None);
  Memo1.SetColor(clBtnFace);
  Memo1.SetReadOnly(true);
  Memo1.SetWordWrap(false);
  Memo1.Lines.Assign({"Double click on directory to open folder or type ", "directory location in box bellow.", "",
                      "if directory does not exists it will automaticaly be", "created."});

  Label1.SetBounds(6, 94, 0, 0);
  Label1.SetCaption("File Location");
  Edit1.SetBounds(6, 110, 225, 21);
  Edit1.SetText(main_.ProgramFilesDir());
  Label2.SetBounds(6, 138, 0, 0);
  Label2.SetCaption("Directories");
  DirectoryListBox1.SetBounds(6, 154, 137, 97);
  Label3.SetBounds(6, 254, 0, 0);
  Label3.SetCaption("Drives:");
  DriveComboBox1.SetBounds(6, 270, 137, 21);
  BitBtn1.SetBounds(156, 160, 75, 25);
  BitBtn1.SetCaption("&OK");
  BitBtn1.SetDefault(true);
  BitBtn1.SetModalResult(mrOk);
  BitBtn2.SetBounds(156, 194, 75, 25);
  BitBtn2.SetCaption("&Cancel");
  BitBtn2.SetCancelButton(true);
  BitBtn2.SetModalResult(mrCancel);

  DriveComboBox1.SetDirList(&DirectoryListBox1);
  // Until a destination names an existing directory the list shows the
  // current one.
  try {
    DirectoryListBox1.SetDirectory(FileSys().CurrentDirectory());
  } catch (const EDirectoryListError&) {
  }
  DirectoryListBox1.OnDirectoryChange = [this] { DirectoryListBox1Change(); };

  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
}

void TForm3::FormCreate() {
  UseMainScreenCaption(*this, main_);
}

void TForm3::FormShow() {
  ActiveControl = &BitBtn1;
  try {
    DirectoryListBox1.SetDirectory(Edit1.Text());
  } catch (const EDirectoryListError&) {
    // Not a directory (yet): the list stays where it was and the text as given.
  }
}

void TForm3::DirectoryListBox1Change() { Edit1.SetText(DirectoryListBox1.Directory()); }

}  // namespace zub
