// TSegReader and TSegSetReader: the setup program's reader of a segment set. It
// reads the set through the shared set reader, asks the user for every segment
// that is missing or wrong, and copies each archive into a temporary file that
// the inherited TArcEngine expansion expands.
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
#include "segment/seg_set_reader.h"
#include "segment/seg_stream.h"

namespace zub {

enum TSegMode { smIdle = 0, smExpand = 1 };

using TSegEvent = std::function<void(TSegMode SegMode, const std::string& SegName, uint16_t SegNumber)>;
using TSegBeforeExpandEvent = std::function<void(TSegArcList& SegArcList)>;
using TSegAfterArchiveEvent = std::function<void(const TSegArcHeader& SegArcHdr, const std::string& Template)>;
using TSegProgressEvent = std::function<void(int32_t PercentageDone)>;

class TSegReader : public TArcEngine, private SegmentMount {
 public:
  static constexpr int32_t kSegBufferSize = SegmentStream::kTransferSize;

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
  // Where the temporary archive files go.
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

 private:
  class ArchiveExpansion;

  // The mount: announces each segment and asks until it is there or the user gives up.
  std::unique_ptr<Stream> Open(uint16_t number) override;
  void Leave(uint16_t number) override;
  void Transferred() override;
  std::string SegmentName(uint16_t number) const override { return segName_; }

  void AnnounceSegment();
  bool PromptSegmentDir();
  void BuildName();
  // Copies the archive's data into the temporary archive file, reporting progress.
  void CopyToTempFile(const std::string& path, Stream& data, int32_t size);
  void ExpandArchive(TSegArc& entry, const TSegArcHeader& header, Stream& data);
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
};

class TSegSetReader : public TSegReader {
 public:
  TSegSetReader();
  ~TSegSetReader() override;

  // The archive entries of the last expansion.
  TSegArcList SegArcList;
  // After an expansion: every entry's Template, in list order.
  std::vector<std::string> SegSource;

  // Expands the whole set into SegArcList and fills SegSource.
  void ExpandSegments();
};

}  // namespace zub
