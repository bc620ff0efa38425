// TSegReader and TSegSetReader: mount the segment files of a set one after
// another, read the scan blocks into a list of archive entries, and expand each
// archive through the inherited TArcEngine expansion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/arc_engine.h"
#include "base/dialogs.h"
#include "base/exceptions.h"
#include "base/stream.h"
#include "segment/seg_records.h"

namespace zub {

ZUB_DECLARE_EXCEPTION(ESegError, Exception);

enum TSegMode { smIdle = 0, smExpand = 1 };
enum TBuildMode { bmFlat = 0, bmRecursive = 1 };

// One archive of the set.
class TSegArc {
 public:
  std::string Template;
  std::string TargetDir;  // directory part of Template
  uint16_t ArcNumber = 0;
  uint8_t ArcFlags = 0;
  // Before expansion the scan list's names; afterwards the paths written.
  TArcNameList ArcFiles;
};

// Owns its entries; removing an entry destroys it.
class TSegArcList {
 public:
  size_t Count() const { return items_.size(); }
  TSegArc& operator[](size_t i) { return *items_[i]; }
  const TSegArc& operator[](size_t i) const { return *items_[i]; }
  void Add(std::unique_ptr<TSegArc> entry) { items_.push_back(std::move(entry)); }
  void Delete(size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
  // Takes an entry out of the list without destroying it.
  std::unique_ptr<TSegArc> Extract(size_t i) {
    std::unique_ptr<TSegArc> e = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return e;
  }
  void Exchange(size_t i, size_t j) { std::swap(items_[i], items_[j]); }
  // Destroys the entries front first.
  void Clear() {
    while (!items_.empty()) items_.erase(items_.begin());
  }
  ~TSegArcList() { Clear(); }

 private:
  std::vector<std::unique_ptr<TSegArc>> items_;
};

using TSegEvent = std::function<void(TSegMode SegMode, const std::string& SegName, uint16_t SegNumber)>;
using TSegBeforeExpandEvent = std::function<void(TSegArcList& SegArcList)>;
using TSegAfterArchiveEvent = std::function<void(const TSegArcHeader& SegArcHdr, const std::string& Template)>;
using TSegProgressEvent = std::function<void(int32_t PercentageDone)>;

class TSegReader : public TArcEngine {
 public:
  static constexpr int32_t kSegBufferSize = 8192;

  TSegReader();
  ~TSegReader() override;

  // --- properties ---
  const std::string& SegBaseName() const { return segBaseName_; }
  // Empty restores "SegData"; otherwise the file-name part, lower-cased.
  void SetSegBaseName(const std::string& value);
  const std::string& SegDir() const { return segDir_; }
  // Empty restores "a:\"; otherwise lower-cased.
  void SetSegDir(const std::string& value);
  const std::string& SegExt() const { return segExt_; }
  // At most three characters are kept.
  void SetSegExt(const std::string& value);
  bool SegPopUp = true;
  int32_t SegSize() const { return segSize_; }
  // Kept for writers of a set; at least 16384.
  void SetSegSize(int32_t value);
  // Where the temporary archive and scan-list files go.
  const std::string& SegTmpDir() const { return segTmpDir_; }
  // Empty means the current directory; one trailing backslash dropped; lower-cased.
  void SetSegTmpDir(const std::string& value);

  // Answers the missing-segment box and the mount prompt; without it those give up.
  Dialogs* Dlg = nullptr;
  // Repaints the owning window after the mount prompt.
  std::function<void()> RepaintOwner;

  // --- events ---
  TSegEvent OnSegBefore;
  TSegEvent OnSegAfter;
  TSegBeforeExpandEvent OnSegBeforeExpand;
  TSegAfterArchiveEvent OnSegAfterArchive;
  TSegProgressEvent OnSegShowProgress;

  // Expands the set named by SegDir, SegBaseName and SegExt into ArcList, which
  // is cleared first.
  void ExpandSegmentSet(TSegArcList& ArcList);

  // --- state, readable for the application and tests ---
  uint16_t SegNumber() const { return segNumber_; }
  const std::string& SegName() const { return segName_; }
  const std::string& SegPath() const { return segPath_; }
  bool SegAbort() const { return segAbort_; }
  TSegMode SegMode() const { return segMode_; }
  std::string TempArcName() const;
  std::string ScanListName() const;

 protected:
  std::unique_ptr<Stream> OpenSegment(uint16_t n);
  void AnnounceSegment();
  bool PromptSegmentDir();
  void CheckSegmentId(Stream& stream);
  void ReadSegmentBytes(void* buffer, int32_t count);
  TSegSetHeader ReadSetHeader();
  void ReadScan(TSegArc& entry);
  void ExpandArchive(TSegArc& entry);
  void CloseSegment();

 private:
  void BuildName();
  // Copies size bytes of the set into a new file at path (the temporary archive).
  void CopyToTempFile(const std::string& path, int32_t size, bool reportProgress);
  void ReadSet(TSegArcList& ArcList);
  void SkipSegmentBytes(int64_t count);
  void SuspendEvents();
  void RestoreEvents();
  [[noreturn]] void Fail(const std::string& what);

  std::string segBaseName_ = "SegData";
  std::string segDir_ = "a:\\";
  std::string segExt_;
  int32_t segSize_ = 1440000;
  std::string segTmpDir_;

  uint16_t segNumber_ = 0;
  std::string segPath_;
  std::string segName_;
  bool segAbort_ = false;
  TSegMode segMode_ = smIdle;
  std::vector<uint8_t> segBuffer_;
  std::unique_ptr<Stream> segStream_;
  int64_t segRemaining_ = 0;

  struct SavedEvents {
    TExpandEvent OnExpand;
    TRecognizeEvent OnRecognize;
    TFilenameCheckEvent OnCheckFile;
    TShowProgressEvent OnShowProgress;
  };
  std::unique_ptr<SavedEvents> savedEvents_;
  bool scanFileTaken_ = false;
};

class TSegSetReader : public TSegReader {
 public:
  TSegSetReader();
  ~TSegSetReader() override;

  // The archive entries of the last expansion.
  TSegArcList SegArcList;
  // Settings for building a set; the reader does not consult them.
  TBuildMode SegBuildMode = bmRecursive;
  TCompressionMethod SegCompType = coLZH;
  bool SegMultiArc = false;
  // After an expansion: every entry's Template, in list order.
  std::vector<std::string> SegSource;

  // Expands the whole set into SegArcList and fills SegSource.
  void ExpandSegments();
};

}  // namespace zub
