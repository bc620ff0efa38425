// Writes compressed files: the install maker's packer and the tests' fixtures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/arc_format.h"
#include "base/file_system.h"
#include "base/stream.h"

namespace zub {

// What is stored about one member besides its data.
struct TArcMemberDef {
  std::string Name;                 // stored name
  TCompressionMethod Method = coLZH5;
  int32_t FileDate = 0;             // DOS date (high word) and time (low word)
  int16_t FileAttr = faArchive;
  int32_t Lock = 0;                 // 1 locked, 2 locked and scrambled; needs the writer's Key
};

class TArcWriter {
 public:
  // Writes the archive header to output at once; output must be seekable, since
  // Finish patches TotalSize. Key goes into locked members' checksums.
  TArcWriter(Stream& output, const std::string& MethodId = "LH5", int32_t Key = 0);
  ~TArcWriter();
  TArcWriter(const TArcWriter&) = delete;
  TArcWriter& operator=(const TArcWriter&) = delete;

  // A member whose coded data would not be smaller than the file is stored with coNone.
  bool StoreIfNotSmaller = false;
  // Where coded data waits until its size is known. Empty: next to the output
  // file when output is a file, in memory otherwise.
  std::string ScratchFile;

  // Reads size bytes of input from its position and appends them as a member.
  void Add(const TArcMemberDef& def, Stream& input, int64_t size);
  void AddBytes(const TArcMemberDef& def, const std::string& data);
  // A file of the file system; its date and attributes are taken from the file
  // unless keepDef is true.
  void AddFile(const std::string& path, TArcMemberDef def, bool keepDef = false);
  // Appends a member exactly as given (no checks, no coding): damaged and
  // hand-made members for tests, coCustom data of the application's own.
  void AddRaw(const TMemberHeader& header, const std::string& name, const std::string& stored);

  // Writes TotalSize (the sum of the members' ExpandedSize unless set) into the header.
  void Finish();
  void SetTotalSize(int32_t total) {
    totalOverride_ = true;
    total_ = total;
  }
  int64_t TotalSize() const { return total_; }

  // The header of the member added last, as written.
  const TMemberHeader& LastHeader() const { return last_; }

 private:
  Stream& CodedScratch();
  void WriteHeader(const TMemberHeader& header, const std::string& name);

  Stream& out_;
  int64_t start_;
  std::string methodId_;
  int32_t key_;
  int64_t total_ = 0;
  bool totalOverride_ = false;
  bool finished_ = false;
  TMemberHeader last_;
  std::unique_ptr<Stream> scratch_;
  std::string scratchPath_;
};

}  // namespace zub
