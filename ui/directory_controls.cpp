/*
 * Implements a directory list and a drive selector that keep each other in step. TDirectoryListBox
 * normalises a requested path by trimming it, expanding it, checking that it exists and restoring
 * the disk's letter case. It then fills its items with one line per level of the path, followed by
 * the sorted subfolders, and keeps each line's full path in paths_. A linked TDriveComboBox lists
 * drive letters; picking one asks the list to change directory, and the list calls back Follow,
 * which remembers each drive's last directory and selects its line.
 */
#include "ui/directory_controls.h"

#include <windows.h>

#include <algorithm>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"

namespace zub::ui {

namespace {

bool IsDriveRoot(const std::string& path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

// A root such as "C:\" joined with "x" gives "C:\x", with no doubled backslash.
std::string Join(const std::string& dir, const std::string& name) { return IncludeTrailingBackslash(dir) + name; }

// The path as the disk spells it: drive letter upper case, every level in
// the case its directory entry has.
std::string DiskSpelling(const std::string& full) {
  // Paths without a drive prefix are returned as given.
  if (full.size() < 3 || full[1] != ':' || full[2] != '\\') return full;
  std::string result = UpperCase(full.substr(0, 1)) + ":\\";
  size_t start = 3;
  while (start < full.size()) {
    size_t end = full.find('\\', start);
    std::string part = full.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!part.empty()) {
      std::string spelled = part;
      // The last case-insensitive match supplies the spelling; with no match, the caller's
      // spelling stays. Example: "c:\program files" becomes "C:\Program Files".
      for (const FindEntry& e : FileSys().Enumerate(Join(result, part)))
        if (SameText(e.Name, part)) spelled = e.Name;
      result = Join(result, spelled);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(TContainer* parent) : TListBox(parent) {}

void TDirectoryListBox::SetDirectory(const std::string& path) {
  std::string trimmed = Trim(path);
  // An empty path and wildcard or quote characters are rejected before touching the disk.
  if (trimmed.empty() || trimmed.find_first_of("*?\"<>|") != std::string::npos)
    throw EDirectoryListError("Invalid directory: " + path);
  std::string full = FileSys().ExpandFileName(trimmed);
  // Trailing backslashes are stripped except at a drive root, so "C:\Temp\" and "C:\Temp" compare
  // equal.
  if (!IsDriveRoot(full)) full = ExcludeTrailingBackslash(full);
  if (!FileSys().DirectoryExists(full))
    throw EDirectoryListError("Invalid directory: " + path);
  full = DiskSpelling(full);
  // The same directory causes no refill and no events.
  if (full == directory_) return;
  directory_ = full;
  // Fill runs first, so both Follow and OnDirectoryChange see the new items.
  Fill();
  if (driveBox_) driveBox_->Follow();
  if (OnDirectoryChange) OnDirectoryChange();
}

void TDirectoryListBox::Fill() {
  paths_.clear();
  std::vector<std::string> lines;
  // The path, level by level.
  std::string root = directory_.substr(0, 3);
  // Example: "C:\Windows\System" gives lines "C:\", "Windows" and "System", with full paths built
  // cumulatively, and levels_ 3.
  if (IsDriveRoot(root)) {
    paths_.push_back(root);
    lines.push_back(root);
    size_t start = 3;
    while (start < directory_.size()) {
      size_t end = directory_.find('\\', start);
      std::string part = directory_.substr(start, end == std::string::npos ? std::string::npos : end - start);
      paths_.push_back(Join(paths_.back(), part));
      lines.push_back(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  } else {
    // A path without a drive root is a single line.
    paths_.push_back(directory_);
    lines.push_back(directory_);
  }
  // Items below levels_ are the path's levels; subfolders start at index levels_.
  levels_ = static_cast<int>(paths_.size());
  // The folders inside it, in name order.
  std::vector<std::string> folders;
  // Keeps only directories and skips the "." and ".." entries.
  for (const FindEntry& e : FileSys().Enumerate(Join(directory_, "*.*")))
    if ((e.Attributes & faDirectory) && e.Name != "." && e.Name != "..") folders.push_back(e.Name);
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  for (const std::string& f : folders) {
    paths_.push_back(Join(directory_, f));
    lines.push_back(f);
  }
  Items.Assign(std::move(lines));
  // Selects the line of the current directory, the deepest level.
  SetItemIndex(levels_ - 1);
}

std::string TDirectoryListBox::PathOfItem(int index) const {
  // Out of range gives an empty string, which OpenSelected treats as nothing to open.
  if (index < 0 || index >= static_cast<int>(paths_.size())) return {};
  return paths_[static_cast<size_t>(index)];
}

void TDirectoryListBox::OpenSelected() {
  std::string path = PathOfItem(ItemIndex());
  if (path.empty()) return;
  try {
    SetDirectory(path);
  } catch (const EDirectoryListError&) {
    // Removed since the list was filled: show what is there now.
    Fill();
  }
}

void TDirectoryListBox::DblClick() {
  OpenSelected();
  // The directory changes before OnDblClick runs, so the handler sees the new one.
  TListBox::DblClick();
}

// ---- drive selector ----

std::vector<char> SystemDrives() {
  std::vector<char> letters;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) letters.push_back(static_cast<char>('A' + i));
  return letters;
}

TDriveComboBox::TDriveComboBox(TContainer* parent) : TComboBox(parent) {
  SetDrives(SystemDrives());
  // The user picked a line: show that drive.
  OnChange = [this] {
    int i = ItemIndex();
    // Choosing the current drive again does nothing.
    if (i >= 0 && i < static_cast<int>(letters_.size()) && letters_[static_cast<size_t>(i)] != drive_)
      SetDrive(letters_[static_cast<size_t>(i)]);
  };
}

TDriveComboBox::~TDriveComboBox() {
  if (list_) list_->driveBox_ = nullptr;
}

void TDriveComboBox::SetDrives(const std::vector<char>& letters) {
  letters_.clear();
  std::vector<std::string> items;
  for (char c : letters) {
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    letters_.push_back(up);
    // letters_ holds upper-case letters; the lines read as lower case, for example "c:".
    items.push_back(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(up)))) + ":");
  }
  Items.Assign(std::move(items));
  auto it = std::find(letters_.begin(), letters_.end(), drive_);
  SetItemIndex(it == letters_.end() ? -1 : static_cast<int>(it - letters_.begin()));
}

void TDriveComboBox::SetDrive(char letter) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (up == drive_) return;
  if (list_) {
    auto last = lastDirectory_.find(up);
    // Returns to the last directory visited on that drive, or to its root on the first visit.
    std::string target = last != lastDirectory_.end() ? last->second : std::string(1, up) + ":\\";
    try {
      list_->SetDirectory(target);
    } catch (const EDirectoryListError&) {
      try {
        list_->SetDirectory(std::string(1, up) + ":\\");
      } catch (const EDirectoryListError&) {
        // No disk in the drive: keep the old one.
        auto it = std::find(letters_.begin(), letters_.end(), drive_);
        // Neither path works, so the line of the previous drive is selected again.
        SetItemIndex(it == letters_.end() ? -1 : static_cast<int>(it - letters_.begin()));
        return;
      }
    }
    // drive_ is not set here: SetDirectory calls Follow through driveBox_, and Follow sets it.
    return;  // Follow has taken the new drive
  }
  drive_ = up;
  auto it = std::find(letters_.begin(), letters_.end(), up);
  SetItemIndex(it == letters_.end() ? -1 : static_cast<int>(it - letters_.begin()));
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
  // Unlinks the previous list so it no longer calls back.
  if (list_) list_->driveBox_ = nullptr;
  list_ = list;
  if (!list_) return;
  list_->driveBox_ = this;
  // Takes the list's current drive at once.
  Follow();
}

void TDriveComboBox::Follow() {
  char d = list_->Drive();
  // A zero drive leaves the selection and the memory unchanged.
  if (!d) return;
  // Remembers this directory for the next time the drive is picked.
  lastDirectory_[d] = list_->Directory();
  drive_ = d;
  auto it = std::find(letters_.begin(), letters_.end(), d);
  SetItemIndex(it == letters_.end() ? -1 : static_cast<int>(it - letters_.begin()));
}

}  // namespace zub::ui
