// The directory list and the drive selector: a folder picker made of two
// controls, the selector bound to the list.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "ui/controls.h"

namespace zub::ui {

class TDriveComboBox;

// The directory named is not one the list can show.
ZUB_DECLARE_EXCEPTION(EDirectoryListError, Exception);

// Shows the path of its directory, one line per level from the drive root
// down (each indented one step further), followed by the folders inside it.
// A double-click on a line opens that directory. The process's current
// directory is never changed.
class TDirectoryListBox : public TListBox {
 public:
  explicit TDirectoryListBox(TContainer* parent);

  // The directory shown, as the disk spells it, without a trailing "\"
  // except at a drive root ("C:\").
  const std::string& Directory() const { return directory_; }
  // Shows another directory. A path that names no existing directory raises
  // EDirectoryListError and leaves the list as it was. Raises OnChange when
  // the directory shown changes.
  void SetDirectory(const std::string& path);
  // The drive letter of the directory shown (upper case), 0 when none yet.
  char Drive() const { return directory_.empty() ? 0 : directory_[0]; }

  // The full path a line stands for.
  std::string PathOfItem(int index) const;
  // Lines 0 .. Levels()-1 are the path, the rest the folders inside it.
  int Levels() const { return levels_; }
  // Opens the directory of the selected line (a double-click).
  void OpenSelected();
  void DblClick() override;

  // Raised after the directory changed (OnChange of the list box reports the
  // selected line, as any list box).
  std::function<void()> OnDirectoryChange;

 private:
  friend class TDriveComboBox;
  void Fill();
  TDriveComboBox* driveBox_ = nullptr;
  std::string directory_;
  std::vector<std::string> paths_;
  int levels_ = 0;
};

// Drive selector: one item per drive letter ("c:"); choosing one shows that
// drive's last folder (or its root) in the bound directory list.
class TDriveComboBox : public TComboBox {
 public:
  explicit TDriveComboBox(TContainer* parent);
  ~TDriveComboBox() override;

  // The drives offered; by default the system's drives.
  void SetDrives(const std::vector<char>& letters);
  char Drive() const { return drive_; }
  // Selects a drive: the bound list goes to the last directory it showed on
  // that drive, or the drive's root. A drive that cannot be shown keeps the
  // old selection.
  void SetDrive(char letter);
  // Binds the list: from now on the selector follows the list's drive.
  void SetDirList(TDirectoryListBox* list);

 private:
  friend class TDirectoryListBox;
  void Follow();
  std::vector<char> letters_;
  char drive_ = 0;
  TDirectoryListBox* list_ = nullptr;
  std::map<char, std::string> lastDirectory_;
};

// The drive letters present on the system (upper case).
std::vector<char> SystemDrives();

}  // namespace zub::ui
