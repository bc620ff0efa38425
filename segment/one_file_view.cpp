/*
 * Presents a one-file program as a read-only directory inside another FileSystem. The program's
 * path with a trailing backslash lists the setup program under kSetupProgramName and each stored
 * file, and each of these is read as a slice of the program file. Every call first classifies its
 * path with Locate. Paths outside are passed to the inner file system unchanged, paths inside are
 * answered from the directory, and changes inside are refused. lastErrorOwn_ is set when the view
 * fails a call itself and cleared on most calls it forwards, which decides whose code LastError
 * reports. OpenOneFileProgram inspects a file and builds a view only for a one-file program.
 */
#include "segment/one_file_view.h"

#include <algorithm>
#include <cerrno>

#include "base/ansi_string.h"
#include "base/path.h"

namespace zub {

namespace {

#ifdef _WIN32
constexpr int kAccessDenied = 5;  // ERROR_ACCESS_DENIED
constexpr int kNotFound = 2;      // ERROR_FILE_NOT_FOUND
#else
constexpr int kAccessDenied = EROFS;
constexpr int kNotFound = ENOENT;
#endif

// A stored file: its stretch of the program file, read through a handle of its own.
class StoredFileStream : public FileStream {
 public:
  // Owns its own handle on the program, so several stored files can be read at once without moving
  // each other's positions.
  StoredFileStream(std::unique_ptr<FileStream> program, const StoredFile& file, std::string name)
      : program_(std::move(program)), offset_(file.Offset), size_(file.Size), name_(std::move(name)) {}

  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0 || position_ >= size_) return 0;
    // The request is clipped to the bytes left. With offset 1000, size 10, position 8 and count 5,
    // it reads 2 bytes starting at program offset 1008.
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(count, size_ - position_));
    // programPosition_ starts at -1, so the first read always seeks; a read that continues where
    // the last one ended skips the seek.
    if (programPosition_ != offset_ + position_) {
      programPosition_ = program_->Seek(offset_ + position_, SeekOrigin::Begin);
      if (programPosition_ != offset_ + position_) return 0;
    }
    const int32_t got = program_->Read(buffer, want);
    if (got > 0) {
      position_ += got;
      programPosition_ += got;
    }
    // A failed program read returns 0, never a negative count, and the position only advances by
    // what was actually read.
    return got > 0 ? got : 0;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    // A position past the end is allowed and then reads nothing. Seek(-3, End) on a 10-byte file
    // gives 7.
    const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : size_;
    // A target before the start leaves the position where it was, as a file's does.
    if (base + offset >= 0) position_ = base + offset;
    return position_;
  }
  int64_t Size() override { return size_; }
  bool SetDosFileTime(uint32_t) override { return false; }
  std::string FileName() const override { return name_; }

 private:
  std::unique_ptr<FileStream> program_;
  int64_t offset_;
  int64_t size_;
  std::string name_;
  int64_t position_ = 0;
  // Where the program handle stands, or -1 before any seek.
  int64_t programPosition_ = -1;
};

// Windows' wildcard rules as far as a directory of plain names needs them:
// "*" any run, "?" any one character, letter case aside; "*.*" is everything.
bool MaskMatches(const std::string& name, const std::string& mask) {
  if (mask == "*.*" || mask == "*") return true;
  // Walks the name and the mask together. On a mismatch it returns to the last star, lets that
  // star take one more name character and retries. With "*.cfg" and "a.b.cfg", the star first
  // takes nothing, fails at "a", and grows until ".cfg" matches the tail.
  size_t n = 0, m = 0, starMask = std::string::npos, starName = 0;
  auto same = [](char a, char b) { return UpperCase(std::string(1, a)) == UpperCase(std::string(1, b)); };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && same(mask[m], name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Stars left at the end of the mask match the empty rest, so "install*" matches "install".
  return m == mask.size();
}

}  // namespace

// The setup program becomes an entry of its own, covering bytes 0 to ProgramEnd, and is listed and
// opened like a stored file; CheckNames keeps every stored file from sharing its name.
OneFileView::OneFileView(FileSystem& inner, std::string programPath, OneFileDirectory directory)
    : inner_(inner),
      programPath_(std::move(programPath)),
      dir_(IncludeTrailingBackslash(programPath_)),
      directory_(std::move(directory)) {
  program_.Name = kSetupProgramName;
  program_.Offset = 0;
  program_.Size = directory_.ProgramEnd;
}

// Compares with SameText against the program path plus a backslash. That exact path is the
// directory, a single name below it is Stored or Missing, deeper paths are Missing, and everything
// else, including the program file's own path, is Outside. *file is written only for single names
// below the directory, and is null when the name is missing.
OneFileView::Where OneFileView::Locate(const std::string& path, const StoredFile** file) const {
  if (SameText(path, dir_)) return Where::Directory;
  if (path.size() <= dir_.size() || !StartsText(dir_, path)) return Where::Outside;
  const std::string name = path.substr(dir_.size());
  if (name.find('\\') != std::string::npos) return Where::Missing;
  if (SameText(name, kSetupProgramName)) {
    *file = &program_;
    return Where::Stored;
  }
  *file = directory_.Find(name);
  return *file ? Where::Stored : Where::Missing;
}

bool OneFileView::Refuse() { return Fail(kAccessDenied); }

// Records the view's own error code so that LastError reports it instead of the inner file
// system's. It returns false so that refusals can return it directly.
bool OneFileView::Fail(int code) {
  lastErrorOwn_ = true;
  ownError_ = code;
  return false;
}

std::unique_ptr<FileStream> OneFileView::OpenRead(const std::string& path, ShareMode share) {
  const StoredFile* file = nullptr;
  switch (Locate(path, &file)) {
    case Where::Outside:
      lastErrorOwn_ = false;
      return inner_.OpenRead(path, share);
    case Where::Stored:
      lastErrorOwn_ = false;
      // Other readers of the running program share it; nobody may write it.
      return std::make_unique<StoredFileStream>(inner_.OpenRead(programPath_, ShareMode::DenyWrite), *file, path);
    // The directory itself and missing names cannot be opened.
    default:
      Fail(kNotFound);
      throw EFOpenError::ForFile(path);
  }
}

std::unique_ptr<FileStream> OneFileView::Create(const std::string& path) {
  const StoredFile* file = nullptr;
  if (Locate(path, &file) == Where::Outside) {
    lastErrorOwn_ = false;
    return inner_.Create(path);
  }
  // Every path in the view, the directory included, refuses creation.
  Fail(kAccessDenied);
  throw EFCreateError::ForFile(path);
}

bool OneFileView::Delete(const std::string& path) {
  const StoredFile* file = nullptr;
  if (Locate(path, &file) != Where::Outside) return Refuse();
  lastErrorOwn_ = false;
  return inner_.Delete(path);
}

bool OneFileView::Rename(const std::string& from, const std::string& to, bool replace) {
  const StoredFile* file = nullptr;
  // Both ends must lie outside the view, so nothing is moved into it or out of it.
  if (Locate(from, &file) != Where::Outside || Locate(to, &file) != Where::Outside) return Refuse();
  lastErrorOwn_ = false;
  return inner_.Rename(from, to, replace);
}

bool OneFileView::MakeDirectory(const std::string& path) {
  const StoredFile* file = nullptr;
  if (Locate(path, &file) != Where::Outside) return Refuse();
  lastErrorOwn_ = false;
  return inner_.MakeDirectory(path);
}

bool OneFileView::RemoveDir(const std::string& path) {
  const StoredFile* file = nullptr;
  if (Locate(path, &file) != Where::Outside) return Refuse();
  lastErrorOwn_ = false;
  return inner_.RemoveDir(path);
}

uint32_t OneFileView::GetAttributes(const std::string& path) {
  const StoredFile* file = nullptr;
  switch (Locate(path, &file)) {
    case Where::Outside:
      lastErrorOwn_ = false;
      return inner_.GetAttributes(path);
    case Where::Directory:
      // These branches leave lastErrorOwn_ as it was.
      return faDirectory | faReadOnly;
    case Where::Stored:
      return faArchive | faReadOnly;
    default:
      Fail(kNotFound);
      return kInvalidFileAttributes;
  }
}

FileKind OneFileView::KindOf(const std::string& path) {
  const StoredFile* file = nullptr;
  switch (Locate(path, &file)) {
    case Where::Outside:
      lastErrorOwn_ = false;
      return inner_.KindOf(path);
    case Where::Directory:
      return FileKind::Directory;
    case Where::Stored:
      return FileKind::Regular;
    default:
      // A missing name is reported without recording an error code.
      return FileKind::None;
  }
}

bool OneFileView::SetAttributes(const std::string& path, uint32_t attributes) {
  const StoredFile* file = nullptr;
  if (Locate(path, &file) != Where::Outside) return Refuse();
  lastErrorOwn_ = false;
  return inner_.SetAttributes(path, attributes);
}

uint32_t OneFileView::GetDosFileTime(const std::string& path) {
  const StoredFile* file = nullptr;
  // The directory itself also takes the program file's time, and a missing name gives 0.
  const Where where = Locate(path, &file);
  if (where == Where::Outside) return inner_.GetDosFileTime(path);
  // Stored files are as old as the program that carries them.
  return where == Where::Missing ? 0 : inner_.GetDosFileTime(programPath_);
}

bool OneFileView::SetDosFileTime(const std::string& path, uint32_t dosDateTime) {
  const StoredFile* file = nullptr;
  if (Locate(path, &file) != Where::Outside) return Refuse();
  lastErrorOwn_ = false;
  return inner_.SetDosFileTime(path, dosDateTime);
}

int64_t OneFileView::FileSize(const std::string& path) {
  const StoredFile* file = nullptr;
  switch (Locate(path, &file)) {
    case Where::Outside:
      return inner_.FileSize(path);
    case Where::Stored:
      // The directory and missing names give -1.
      return file->Size;
    default:
      return -1;
  }
}

int64_t OneFileView::FreeSpace(const std::string& path) {
  const StoredFile* file = nullptr;
  // The view has no space, so any space check for writing inside it fails.
  return Locate(path, &file) == Where::Outside ? inner_.FreeSpace(path) : 0;
}

std::vector<FindEntry> OneFileView::Enumerate(const std::string& pattern) {
  const std::string dir = ExtractFilePath(pattern);
  const StoredFile* file = nullptr;
  // A pattern whose directory part is the view's directory is answered from the trailer. Any other
  // pattern inside the view, such as one below a stored file, finds nothing instead of reaching
  // the inner system.
  if (Locate(dir, &file) != Where::Directory) {
    if (Locate(pattern, &file) != Where::Outside) return {};
    return inner_.Enumerate(pattern);
  }
  const std::string mask = ExtractFileName(pattern);
  std::vector<FindEntry> entries;
  auto add = [&](const StoredFile& f) {
    if (MaskMatches(f.Name, mask)) entries.push_back({f.Name, faArchive | faReadOnly, f.Size});
  };
  // The setup program's entry comes first, then the stored files in trailer order, each filtered
  // by the mask.
  add(program_);
  for (const StoredFile& f : directory_.Files) add(f);
  return entries;
}

int OneFileView::LastError() { return lastErrorOwn_ ? ownError_ : inner_.LastError(); }

bool OneFileView::ChangeDirectory(const std::string& path) {
  const StoredFile* file = nullptr;
  if (Locate(path, &file) != Where::Outside) return Refuse();
  lastErrorOwn_ = false;
  return inner_.ChangeDirectory(path);
}

// The program file is opened only for inspection and is closed at the end of the block, before the
// view exists; the view later opens stored files through fs. Errors from InspectProgram propagate,
// and View stays empty for anything but a one-file program.
OneFileProgram OpenOneFileProgram(FileSystem& fs, const std::string& path) {
  OneFileProgram result;
  OneFileDirectory directory;
  {
    std::unique_ptr<FileStream> file = fs.OpenRead(path, ShareMode::DenyWrite);
    result.Kind = InspectProgram(*file, &directory);
  }
  if (result.Kind == ProgramKind::OneFile) result.View = std::make_unique<OneFileView>(fs, path, std::move(directory));
  return result;
}

}  // namespace zub
