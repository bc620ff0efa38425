/*
 * Reads a segment set for the setup program. ExpandSegmentSet builds a SegmentStream over this
 * reader's mount methods (Open, Leave, Transferred) and hands it to SegSetReader. The set reader's
 * visitor, ArchiveExpansion, passes the list to OnSegBeforeExpand and sends each archive block to
 * ExpandArchive. ExpandArchive copies the archive into one temporary file under SegTmpDir, expands
 * it with ExpandMembers, and a guard deletes the file afterwards. Open keeps prompting or asking
 * to retry until the segment file is found; if the user gives up, it sets segAbort_ and raises.
 */
#include "segment/seg_reader.h"

#include <algorithm>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"

namespace zub {

namespace {

const char kAborted[] = "Operation aborted by user";
const char kOpenFailed[] = "Stream open failed";
const char kRetryText[] = "\n\rCorrect and then press OK, or Cancel to abort";

// Removes a temporary file, read-only or not; quiet when it is not there.
void DeleteTemp(const std::string& path) {
  FileSystem& fs = FileSys();
  // Returning early keeps a missing file quiet. Setting only faArchive clears a read-only
  // attribute that would otherwise make Delete fail.
  if (fs.GetAttributes(path) == kInvalidFileAttributes) return;
  fs.SetAttributes(path, faArchive);
  fs.Delete(path);
}

// Deletes a temporary file when the scope is left, whichever way.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  ~TempFileGuard() { DeleteTemp(path_); }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

 private:
  std::string path_;
};

// Segment files and temporary files move in blocks larger than the transfer
// chunks: the reader still hands out and pumps messages per 8192-byte chunk, but
// a system call per chunk cost more than the copy itself.
constexpr int32_t kFileBlock = 262144;

}  // namespace

// Hands the set reader's findings to the application's events and expands each archive.
class TSegReader::ArchiveExpansion : public SegSetVisitor {
 public:
  explicit ArchiveExpansion(TSegReader& reader) : reader_(reader) {}
  void BeforeExpand(TSegArcList& list) override {
    if (reader_.OnSegBeforeExpand) reader_.OnSegBeforeExpand(list);
  }
  void Archive(TSegArc& entry, const TSegArcHeader& header, Stream& data) override {
    reader_.ExpandArchive(entry, header, data);
  }

 private:
  TSegReader& reader_;
};

// Calling the setter with an empty value makes segTmpDir_ start as the current directory,
// lower-cased and without a trailing backslash.
TSegReader::TSegReader() { SetSegTmpDir(""); }

TSegReader::~TSegReader() = default;

void TSegReader::SetSegBaseName(const std::string& value) {
  // "C:\Dist\Disk" becomes "disk". An empty value gives "SegData" as written, not lower-cased.
  segBaseName_ = value.empty() ? std::string("SegData") : LowerCase(ExtractFileName(value));
}

void TSegReader::SetSegDir(const std::string& value) { segDir_ = value.empty() ? std::string("a:\\") : LowerCase(value); }

// "abcd" keeps "abc". An empty extension makes SegmentFileName use the segment number instead.
void TSegReader::SetSegExt(const std::string& value) { segExt_ = value.substr(0, 3); }

void TSegReader::SetSegSize(int32_t value) { segSize_ = std::max<int32_t>(value, 16384); }

void TSegReader::SetSegTmpDir(const std::string& value) {
  std::string dir = value.empty() ? FileSys().CurrentDirectory() : value;
  // "C:\Temp\" becomes "c:\temp", so TempArcName gives "c:\temp\SegData.$A$" with the default base
  // name.
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  segTmpDir_ = LowerCase(dir);
}

std::string TSegReader::TempArcName() const { return segTmpDir_ + "\\" + segBaseName_ + ".$A$"; }

void TSegReader::Fail(const std::string& what) { RaiseSegError(what); }

void TSegReader::BuildName() {
  segName_ = SegmentFileName(segBaseName_, segExt_, segNumber_);
  segPath_ = SegmentFilePath(segDir_, segName_);
}

bool TSegReader::PromptSegmentDir() {
  // The arrow cursor is shown only for the prompt, and the saved cursor is restored on every way
  // out of the loop.
  int cursor = App ? App->ShowArrowCursor() : 0;
  bool ok = false;
  for (;;) {
    std::string text = segDir_;
    // Cancel, or having no Dlg, leaves the loop with ok false. An empty entry asks again, starting
    // from the current segDir_.
    if (!Dlg || !Dlg->InputBox("Mount Segment #" + std::to_string(segNumber_), "Directory Path:", text)) break;
    if (!text.empty()) {
      segDir_ = text;  // as typed: the prompt bypasses the setter
      ok = true;
      break;
    }
  }
  if (App) App->RestoreCursor(cursor);
  return ok;
}

void TSegReader::AnnounceSegment() {
  if (SegPopUp) {
    bool ok = PromptSegmentDir();
    // segAbort_ is set and the owner repainted before Fail raises, so an abort leaves both done.
    if (!ok) segAbort_ = true;
    if (RepaintOwner) RepaintOwner();
    if (!ok) Fail(kAborted);
    // The name is rebuilt because the prompt may have changed segDir_.
    BuildName();
  }
  if (OnSegBefore) OnSegBefore(segMode_, segName_, segNumber_);
}

std::unique_ptr<Stream> TSegReader::Open(uint16_t number) {
  segNumber_ = number;
  BuildName();
  for (;;) {
    // Each pass announces the segment again (prompt and OnSegBefore) before probing, so a retry
    // sees a directory the user has just typed.
    AnnounceSegment();
    std::string message;
    const SegmentProbe probe = ProbeSegmentFile(segPath_, number, ShareMode::Exclusive);
    switch (probe.State) {
      case SegmentFileState::NotAFile:
        // Only a directory can stand there on Windows; it is no file, as if none were there.
        if (probe.Kind != FileKind::Directory) Fail(kOpenFailed);
        [[fallthrough]];
      case SegmentFileState::Missing:
        message = "Unable to locate \"" + segName_ + "\" on this segment!" + kRetryText;
        break;
      case SegmentFileState::WrongNumber:
        message = std::string("Incorrect segmented mounted!") + kRetryText;
        break;
      case SegmentFileState::Found: {
        std::unique_ptr<FileStream> file;
        try {
          file = FileSys().OpenRead(segPath_, ShareMode::Exclusive);
        } catch (const Exception&) {
          Fail(kOpenFailed);
        }
        // Fail never returns, so file is not null here. The segment is then read in kFileBlock
        // pieces.
        return std::make_unique<ReadAheadStream>(std::move(file), kFileBlock);
      }
      default:
        Fail(kOpenFailed);
    }
    // Having no Dlg, or pressing Cancel, aborts. OK loops back to announce and probe again.
    if (!Dlg || !Dlg->ErrorOkCancel(message)) {
      segAbort_ = true;
      Fail(kAborted);
    }
  }
}

void TSegReader::Leave(uint16_t number) {
  if (OnSegAfter) OnSegAfter(segMode_, segName_, number);
}

void TSegReader::Transferred() {
  if (App) App->ProcessMessages();
}

void TSegReader::CopyToTempFile(const std::string& path, Stream& data, int32_t size) {
  std::unique_ptr<FileStream> out;
  try {
    out = FileSys().Create(path);
  } catch (const Exception&) {
    Fail(kOpenFailed);
  }
  try {
    WriteBehindStream writer(*out, kFileBlock);
    for (int32_t copied = 0; copied < size;) {
      // The data moves in kSegBufferSize pieces. Progress is computed in 64 bits because
      // copied*100 overflows int32 past about 21 MB. A size of 0 skips the loop, so there is no
      // division by zero.
      int32_t n = std::min(size - copied, kSegBufferSize);
      data.ReadBuffer(writer.Reserve(n), n);
      copied += n;
      if (OnSegShowProgress) OnSegShowProgress(static_cast<int32_t>(int64_t(copied) * 100 / size));
    }
    writer.Flush();
  } catch (const EWriteError& e) {
    // Write errors other than a full disk propagate unchanged.
    if (!e.DiskFull) throw;
    throw EInsufficientDiskSpace("Not enough disk space for the temporary archive file " + path);
  }
}

void TSegReader::ExpandArchive(TSegArc& entry, const TSegArcHeader& header, Stream& data) {
  const std::string tempArc = TempArcName();
  // The guard exists before the copy, so the temporary file goes even if copying or expanding
  // throws. The explicit delete clears a leftover before Create.
  TempFileGuard arcGuard(tempArc);
  DeleteTemp(tempArc);
  CopyToTempFile(tempArc, data, header.ArcSize);

  // Directory creation is switched on for every archive, and members go under the entry's own
  // TargetDir.
  MakeDirectories = true;
  SetTargetPath(entry.TargetDir);
  ExpandMembers(tempArc, &entry.ArcFiles);
  if (OnSegAfterArchive) OnSegAfterArchive(header, entry.Template);
}

void TSegReader::ExpandSegmentSet(TSegArcList& ArcList) {
  // The abort flag and mode are reset on each run.
  segAbort_ = false;
  segMode_ = smExpand;
  SegmentStream stream(*this);
  try {
    // The temporary directory must exist before the first archive is copied into it.
    ForceDirectoryPath(segTmpDir_);
    ArcList.Clear();
    SegSetReader set(stream, Key);
    ArchiveExpansion expansion(*this);
    set.Read(ArcList, expansion);
  } catch (...) {
    // The stream is closed on both the error path and the normal path; the error is rethrown
    // unchanged.
    stream.Close();
    throw;
  }
  stream.Close();
}

TSegSetReader::TSegSetReader() = default;

TSegSetReader::~TSegSetReader() = default;

void TSegSetReader::ExpandSegments() {
  // The target path is cleared before and after, so no entry's TargetDir set by ExpandArchive
  // lingers.
  SetTargetPath("");
  ExpandSegmentSet(SegArcList);
  SegSource.clear();
  for (size_t i = 0; i < SegArcList.Count(); ++i) SegSource.push_back(SegArcList[i].Template);
  SetTargetPath("");
}

}  // namespace zub
