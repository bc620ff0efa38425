#include "segment/seg_reader.h"

#include <algorithm>
#include <cstring>

#include "base/ansi_string.h"
#include "base/file_system.h"
#include "base/path.h"

namespace zub {

namespace {

const char kPrefix[] = "(TSegReader) ";
const char kAborted[] = "Operation aborted by user";
const char kOpenFailed[] = "Stream open failed";
const char kReadFailed[] = "Stream read failed";
const char kRetryText[] = "\n\rCorrect and then press OK, or Cancel to abort";
// Template texts and scan records must fit the transfer buffer with a closing NUL.
const int32_t kMaxTextLen = TSegReader::kSegBufferSize - 1;

// Removes a temporary file, read-only or not; quiet when it is not there.
void DeleteTemp(const std::string& path) {
  FileSystem& fs = FileSys();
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

// Reads until count bytes have arrived or the stream gives no more.
int32_t ReadFully(Stream& s, uint8_t* buffer, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    int32_t n = s.Read(buffer + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// Segment files and temporary files move in blocks larger than the transfer
// chunks: the reader still hands out and pumps messages per 8192-byte chunk, but
// a system call per chunk cost more than the copy itself.
constexpr int32_t kFileBlock = 262144;

std::string TextUpToNul(const uint8_t* data, size_t max) {
  const void* nul = std::memchr(data, 0, max);
  size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : max;
  return std::string(reinterpret_cast<const char*>(data), len);
}

}  // namespace

TSegReader::TSegReader() { SetSegTmpDir(""); }

TSegReader::~TSegReader() = default;

void TSegReader::SetSegBaseName(const std::string& value) {
  segBaseName_ = value.empty() ? std::string("SegData") : LowerCase(ExtractFileName(value));
}

void TSegReader::SetSegDir(const std::string& value) { segDir_ = value.empty() ? std::string("a:\\") : LowerCase(value); }

void TSegReader::SetSegExt(const std::string& value) { segExt_ = value.substr(0, 3); }

void TSegReader::SetSegSize(int32_t value) { segSize_ = std::max<int32_t>(value, 16384); }

void TSegReader::SetSegTmpDir(const std::string& value) {
  std::string dir = value.empty() ? FileSys().CurrentDirectory() : value;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  segTmpDir_ = LowerCase(dir);
}

std::string TSegReader::TempArcName() const { return segTmpDir_ + "\\" + segBaseName_ + ".$A$"; }

// The scan list always goes to this one name: a compressed scan list names its
// file as it likes, and nothing of it may land outside SegTmpDir.
std::string TSegReader::ScanListName() const { return segTmpDir_ + "\\" + segBaseName_ + ".$S$"; }

void TSegReader::Fail(const std::string& what) { throw ESegError(kPrefix + what); }

void TSegReader::BuildName() {
  segName_ = SegmentFileName(segBaseName_, segExt_, segNumber_);
  segPath_ = SegmentFilePath(segDir_, segName_);
}

bool TSegReader::PromptSegmentDir() {
  int cursor = App ? App->ShowArrowCursor() : 0;
  bool ok = false;
  for (;;) {
    std::string text = segDir_;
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
    if (!ok) segAbort_ = true;
    if (RepaintOwner) RepaintOwner();
    if (!ok) Fail(kAborted);
    BuildName();
  }
  if (OnSegBefore) OnSegBefore(segMode_, segName_, segNumber_);
}

std::unique_ptr<Stream> TSegReader::OpenSegment(uint16_t n) {
  segNumber_ = n;
  BuildName();
  for (;;) {
    AnnounceSegment();
    std::string message;
    FileSystem& fs = FileSys();
    if (!fs.FileExists(segPath_)) {
      message = "Unable to locate \"" + segName_ + "\" on this segment!" + kRetryText;
    } else {
      uint8_t id[TSegIdHeader::Size];
      int32_t got = 0;
      try {
        std::unique_ptr<FileStream> probe = fs.OpenRead(segPath_, ShareMode::Exclusive);
        got = ReadFully(*probe, id, TSegIdHeader::Size);
      } catch (const Exception&) {
        Fail(kOpenFailed);
      }
      TSegIdHeader h = TSegIdHeader::Unpack(id);
      if (got < TSegIdHeader::Size || !HasId(h.Id, "SSeg")) Fail(kOpenFailed);
      if (h.SegNumber == n) {
        std::unique_ptr<FileStream> s;
        try {
          s = fs.OpenRead(segPath_, ShareMode::Exclusive);
        } catch (const Exception&) {
          Fail(kOpenFailed);
        }
        segRemaining_ = s->Size();
        return std::make_unique<ReadAheadStream>(std::move(s), kFileBlock);
      }
      message = std::string("Incorrect segmented mounted!") + kRetryText;
    }
    if (!Dlg || !Dlg->ErrorOkCancel(message)) {
      segAbort_ = true;
      Fail(kAborted);
    }
  }
}

void TSegReader::CheckSegmentId(Stream& stream) {
  uint8_t id[TSegIdHeader::Size];
  int32_t got = ReadFully(stream, id, TSegIdHeader::Size);
  if (got < TSegIdHeader::Size || !HasId(TSegIdHeader::Unpack(id).Id, "SSeg")) Fail("Invalid Segment ID Header");
  segRemaining_ -= got;
}

void TSegReader::CloseSegment() {
  segStream_.reset();
  segRemaining_ = 0;
}

void TSegReader::ReadSegmentBytes(void* buffer, int32_t count) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (segRemaining_ <= 0) {
      CloseSegment();
      if (OnSegAfter) OnSegAfter(segMode_, segName_, segNumber_);
      if (segNumber_ == 0xFFFF) Fail("Too many segments");
      segStream_ = OpenSegment(static_cast<uint16_t>(segNumber_ + 1));
      CheckSegmentId(*segStream_);
      continue;
    }
    int32_t want = static_cast<int32_t>(std::min<int64_t>({kSegBufferSize, count, segRemaining_}));
    int32_t got = segStream_->Read(out, want);
    // A file that gives nothing while bytes of it remain was cut short under us.
    if (got <= 0) Fail("Segment file ended early: " + segName_);
    out += got;
    count -= got;
    segRemaining_ -= got;
    if (App) App->ProcessMessages();
  }
}

void TSegReader::SkipSegmentBytes(int64_t count) {
  while (count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, kSegBufferSize));
    ReadSegmentBytes(segBuffer_.data(), n);
    count -= n;
  }
}

TSegSetHeader TSegReader::ReadSetHeader() {
  uint8_t raw[TSegSetHeader::Size] = {};
  ReadSegmentBytes(raw, TSegSetHeader::Size);
  TSegSetHeader h = TSegSetHeader::Unpack(raw);
  if (!HasId(h.Id, "SHdr")) Fail("Invalid Segment Header ID");
  return h;
}

void TSegReader::SuspendEvents() {
  savedEvents_ = std::make_unique<SavedEvents>(
      SavedEvents{OnExpand, OnRecognize, OnCheckFile, OnShowProgress});
  OnExpand = [](Stream&, Stream&, int32_t, int32_t, const std::string&, int32_t&) {};
  OnRecognize = [](const std::string&, bool&) {};
  OnShowProgress = [](int32_t&) {};
  // The first file of a compressed scan list goes to the one scan-list name;
  // the run ends there, so further files are never written anywhere.
  OnCheckFile = [this](std::string& filepath, TCProcessMode) {
    filepath = scanFileTaken_ ? std::string("*") : ScanListName();
    scanFileTaken_ = true;
  };
}

void TSegReader::RestoreEvents() {
  if (!savedEvents_) return;
  OnExpand = std::move(savedEvents_->OnExpand);
  OnRecognize = std::move(savedEvents_->OnRecognize);
  OnCheckFile = std::move(savedEvents_->OnCheckFile);
  OnShowProgress = std::move(savedEvents_->OnShowProgress);
  savedEvents_.reset();
}

void TSegReader::CopyToTempFile(const std::string& path, int32_t size, bool reportProgress) {
  std::unique_ptr<FileStream> out;
  try {
    out = FileSys().Create(path);
  } catch (const Exception&) {
    Fail(kOpenFailed);
  }
  try {
    WriteBehindStream writer(*out, kFileBlock);
    for (int32_t copied = 0; copied < size;) {
      int32_t n = std::min(size - copied, kSegBufferSize);
      ReadSegmentBytes(writer.Reserve(n), n);
      copied += n;
      if (reportProgress && OnSegShowProgress) OnSegShowProgress(static_cast<int32_t>(int64_t(copied) * 100 / size));
    }
    writer.Flush();
  } catch (const EWriteError& e) {
    if (!e.DiskFull) throw;
    throw EInsufficientDiskSpace("Not enough disk space for the temporary archive file " + path);
  }
}

void TSegReader::ReadScan(TSegArc& entry) {
  uint8_t raw[TSegScanHeader::Size] = {};
  ReadSegmentBytes(raw, TSegScanHeader::Size);
  TSegScanHeader h = TSegScanHeader::Unpack(raw);
  if (!HasId(h.Id, "Scan")) Fail("Invalid Scan ID Header");
  if (h.TemplateLen > kMaxTextLen) Fail("Template text longer than 8191 bytes");
  if (h.RecordLen < 1 || h.RecordLen > kMaxTextLen) Fail("Invalid scan list record length " + std::to_string(h.RecordLen));
  if (h.ScanSize < 0) Fail("Invalid scan list size " + std::to_string(h.ScanSize));

  std::fill(segBuffer_.begin(), segBuffer_.end(), 0);
  ReadSegmentBytes(segBuffer_.data(), h.TemplateLen);
  entry.Template = TextUpToNul(segBuffer_.data(), h.TemplateLen);
  entry.TargetDir = ExtractFilePath(entry.Template);
  entry.ArcFlags = h.ArcFlags;
  entry.ArcFiles.Clear();

  const std::string tempArc = TempArcName();
  const std::string scanList = ScanListName();
  TempFileGuard arcGuard(tempArc);
  TempFileGuard scanGuard(scanList);
  DeleteTemp(tempArc);
  DeleteTemp(scanList);
  CopyToTempFile(tempArc, h.ScanSize, false);

  TArcNameList list;
  std::string savedTarget = TargetPath();
  SetTargetPath(segTmpDir_ + "\\");
  scanFileTaken_ = false;
  try {
    ReadCatalogue(tempArc, list);
    ExpandMembers(tempArc, &list);
  } catch (...) {
    SetTargetPath(savedTarget);
    throw;
  }
  SetTargetPath(savedTarget);
  DeleteTemp(tempArc);
  if (list.Empty() || !FileSys().FileExists(scanList)) Fail("The compressed scan list holds no file");

  std::unique_ptr<Stream> in;
  try {
    // The records are short; they are read from a block, not each from the file.
    in = std::make_unique<ReadAheadStream>(FileSys().OpenRead(scanList, ShareMode::Exclusive), kFileBlock);
  } catch (const Exception&) {
    Fail(kOpenFailed);
  }
  for (int64_t left = in->Size(); left > 0;) {
    std::fill(segBuffer_.begin(), segBuffer_.end(), 0);
    int32_t n = static_cast<int32_t>(std::min<int64_t>(h.RecordLen, left));
    if (ReadFully(*in, segBuffer_.data(), n) != n) Fail(kReadFailed);
    std::string name = TextUpToNul(segBuffer_.data(), static_cast<size_t>(n));
    size_t end = name.find_last_not_of(' ');
    name.erase(end == std::string::npos ? 0 : end + 1);
    entry.ArcFiles.Add(std::move(name));
    left -= n;
  }
  // The guards delete both files once the stream is closed.
  in.reset();
}

void TSegReader::ExpandArchive(TSegArc& entry) {
  TSegArcHeader h;
  for (;;) {
    uint8_t raw[TSegArcHeader::Size] = {};
    ReadSegmentBytes(raw, TSegArcHeader::Size);
    h = TSegArcHeader::Unpack(raw);
    if (!HasId(h.Id, "SArc")) Fail("Invalid Archive ID Header");
    if (h.ArcNumber > entry.ArcNumber) Fail("Invalid Archive sequence number");
    if (h.ArcSize < 0) Fail("Invalid archive size " + std::to_string(h.ArcSize));
    if (h.ArcNumber == entry.ArcNumber) break;
    SkipSegmentBytes(h.ArcSize);
  }

  const std::string tempArc = TempArcName();
  TempFileGuard arcGuard(tempArc);
  DeleteTemp(tempArc);
  CopyToTempFile(tempArc, h.ArcSize, true);

  MakeDirectories = true;
  SetTargetPath(entry.TargetDir);
  ExpandMembers(tempArc, &entry.ArcFiles);
  if (OnSegAfterArchive) OnSegAfterArchive(h, entry.Template);
}

void TSegReader::ReadSet(TSegArcList& ArcList) {
  segStream_ = OpenSegment(1);
  CheckSegmentId(*segStream_);
  TSegSetHeader set = ReadSetHeader();

  SuspendEvents();
  try {
    for (uint32_t i = 0; i < set.ArcCount; ++i) {
      auto entry = std::make_unique<TSegArc>();
      ReadScan(*entry);
      entry->ArcNumber = static_cast<uint16_t>(i);
      ArcList.Add(std::move(entry));
    }
  } catch (...) {
    RestoreEvents();
    throw;
  }
  RestoreEvents();

  if (OnSegBeforeExpand) OnSegBeforeExpand(ArcList);
  size_t count = ArcList.Count();
  // A handler may shrink the list under way; never index past its end.
  for (size_t i = 0; i < count && i < ArcList.Count(); ++i) ExpandArchive(ArcList[i]);
}

void TSegReader::ExpandSegmentSet(TSegArcList& ArcList) {
  segAbort_ = false;
  segMode_ = smExpand;
  segBuffer_.assign(kSegBufferSize, 0);
  try {
    ForceDirectoryPath(segTmpDir_);
    ArcList.Clear();
    ReadSet(ArcList);
  } catch (...) {
    CloseSegment();
    segBuffer_.clear();
    segBuffer_.shrink_to_fit();
    throw;
  }
  CloseSegment();
  segBuffer_.clear();
  segBuffer_.shrink_to_fit();
}

TSegSetReader::TSegSetReader() = default;

TSegSetReader::~TSegSetReader() = default;

void TSegSetReader::ExpandSegments() {
  SetTargetPath("");
  ExpandSegmentSet(SegArcList);
  SegSource.clear();
  for (size_t i = 0; i < SegArcList.Count(); ++i) SegSource.push_back(SegArcList[i].Template);
  SetTargetPath("");
}

}  // namespace zub
