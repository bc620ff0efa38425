// TArcEngine: expands the members of a compressed file to disk, with events
// that let the application redirect, veto, decode and watch each member.
#pragma once

#include <cstdint>
#include <string>

#include "archive/arc_format.h"
#include "archive/arc_types.h"
#include "base/dialogs.h"
#include "base/file_system.h"
#include "base/stream.h"

namespace zub {

class TArcEngine {
 public:
  TArcEngine() = default;
  virtual ~TArcEngine() = default;
  TArcEngine(const TArcEngine&) = delete;
  TArcEngine& operator=(const TArcEngine&) = delete;

  // --- properties ---
  // Directory that relative member names are joined to; a non-empty value
  // gains a trailing backslash.
  const std::string& TargetPath() const { return targetPath_; }
  void SetTargetPath(const std::string& value);
  bool MakeDirectories = false;
  bool ExceptionOnFileError = false;
  int32_t Key = 0;
  bool CheckSpaceBeforeExpand = false;
  // Optional: its YieldTimeSlice runs after each input buffer of a codec run.
  Application* App = nullptr;

  // --- events ---
  TExpandEvent OnExpand;
  TFilenameCheckEvent OnCheckFile;
  TRecognizeEvent OnRecognize;
  TShowProgressEvent OnShowProgress;

  // Expands every member (List null) or those whose stored names are in List
  // (ASCII case-insensitive). Afterwards List holds the full target paths
  // written, in archive order; on an exception it keeps its old content.
  void ExpandMembers(const std::string& ArchiveFileName, TArcNameList* List = nullptr);

  // Appends the members of a compressed file to List.
  void ReadCatalogue(const std::string& ArchiveFileName, TArcNameList& List);

  // Format routines bound to this engine's Key and OnRecognize.
  TArchiveHeader ReadArchiveHeader(Stream& stream, std::string& MethodId);
  TCompressionMethod RecognizeMethod(const std::string& MethodId);
  bool ReadMemberHeader(Stream& stream, TMemberHeader& header, std::string& name);
  TArchiveHeader FillArchiveHeader(const std::string& MethodId, int32_t TotalSize, uint8_t ArchiveType);

 protected:
  // Decodes one member from archive (at its first stored byte) into target and
  // checks key and checksum: EInvalidKey, EBadChecksum, ELZHBadDecodeTable.
  void DecodeMember(Stream& target, Stream& archive, const TMemberHeader& header, const std::string& MethodId);
  // Creates dir and its missing parents; EInOutError when one cannot be made.
  void ForceDirectoryPath(const std::string& dir);
  bool IsDirectory(const std::string& path);
  // Free bytes for target (MaxInt when CheckSpaceBeforeExpand is off or unknown);
  // an existing file at target counts as free since it will be overwritten.
  int32_t FreeSpaceFor(const std::string& target);

 private:
  std::string targetPath_;
};

}  // namespace zub
