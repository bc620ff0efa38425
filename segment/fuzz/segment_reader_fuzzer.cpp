// Feeds arbitrary bytes to the segment set reader as the logical stream of a
// set, cut into segment files at a size the first input byte chooses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/file_system.h"
#include "segment/seg_reader.h"
#include "segment/seg_writer.h"
#include "testing/fault_file_system.h"
#include "testing/temp_dir.h"

namespace {

// Every box is cancelled: a missing segment ends the run.
class CancelDialogs : public zub::Dialogs {
 public:
  void ShowMessage(const std::string&) override {}
  bool Confirm(const std::string&) override { return false; }
  bool ErrorOkCancel(const std::string&) override { return false; }
  bool WarningNoAbort(const std::string&) override { return false; }
  bool InputBox(const std::string&, const std::string&, std::string&) override { return false; }
};

void EmptyDir(const std::string& dir) {
  zub::FileSystem& fs = zub::NativeFileSys();
  for (const zub::FindEntry& e : fs.Enumerate(dir + "\\*.*")) {
    if (e.Attributes & zub::faDirectory) {
      zub::testing::RemoveTree(dir + "\\" + e.Name);
    } else {
      fs.SetAttributes(dir + "\\" + e.Name, zub::faArchive);
      fs.Delete(dir + "\\" + e.Name);
    }
  }
}

// The host's file system with a small disk: a member that a tiny input declares
// to be huge is refused by the space test instead of being written out.
class SmallDisk : public zub::testing::ForwardingFileSystem {
 public:
  int64_t FreeSpace(const std::string&) override { return 16 << 20; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // libFuzzer ends with exit(), so the scratch directory goes with an exit hook.
  static zub::testing::TempDir* root = [] {
    auto* dir = new zub::testing::TempDir();
    std::atexit([] { delete root; });
    return dir;
  }();
  static const std::string segDir = *root / "seg";
  static const std::string tmpDir = *root / "tmp";
  static const std::string outFile = *root / "out.bin";
  zub::NativeFileSys().MakeDirectory(segDir);
  EmptyDir(segDir);

  std::vector<uint8_t> stream(data + 1, data + size);
  int64_t limit = data[0] == 0 ? 0 : zub::TSegIdHeader::Size + data[0];
  std::vector<std::vector<uint8_t>> segments = zub::CutSegmentStream(stream, zub::TSegLayout{limit, {}});
  if (segments.size() > 64) segments = zub::CutSegmentStream(stream, zub::TSegLayout{});
  for (size_t i = 0; i < segments.size(); ++i)
    zub::testing::WriteFile(segDir + "\\" + zub::SegmentFileName("f", "", static_cast<uint32_t>(i + 1)),
                            std::string(segments[i].begin(), segments[i].end()));

  CancelDialogs dialogs;
  zub::TSegSetReader reader;
  reader.SetSegDir(segDir);
  reader.SetSegBaseName("f");
  reader.SetSegTmpDir(tmpDir);
  reader.SegPopUp = false;
  static SmallDisk smallDisk;
  zub::SetFileSys(&smallDisk);
  reader.CheckSpaceBeforeExpand = true;
  reader.Dlg = &dialogs;
  // Whatever the templates say, every payload file goes to one scratch file.
  reader.OnCheckFile = [](std::string& path, zub::TCProcessMode) { path = outFile; };
  // Bounds the work of a decoder that a tiny input tells to write a huge file.
  int reports = 0;
  reader.OnShowProgress = [&reports](int32_t& percent) {
    if (++reports > 64) percent = -1;
  };
  try {
    reader.ExpandSegments();
  } catch (const zub::Exception&) {
  }
  zub::SetFileSys(nullptr);
  // The reader leaves no temporary file behind, whatever the input.
  if (!zub::NativeFileSys().Enumerate(tmpDir + "\\*.*").empty()) __builtin_trap();
  zub::NativeFileSys().Delete(outFile);
  return 0;
}
