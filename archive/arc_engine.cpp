#include "archive/arc_engine.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "archive/arc_methods.h"
#include "archive/member_decoder.h"
#include "archive/member_reader.h"
#include "base/exceptions.h"

namespace zub {

namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// Everything up to and including the last backslash.
std::string DirectoryPart(const std::string& path) {
  size_t p = path.rfind('\\');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

}  // namespace

void TArcEngine::SetTargetPath(const std::string& value) {
  if (!value.empty() && value.back() != '\\')
    targetPath_ = value + "\\";
  else
    targetPath_ = value;
}

void TArcEngine::ReadCatalogue(const std::string& ArchiveFileName, TArcNameList& List) {
  zub::ReadCatalogue(ArchiveFileName, List, OnRecognize);
}

TArchiveHeader TArcEngine::ReadArchiveHeader(Stream& stream, std::string& MethodId) {
  return zub::ReadArchiveHeader(stream, MethodId, OnRecognize);
}

TCompressionMethod TArcEngine::RecognizeMethod(const std::string& MethodId) {
  return zub::RecognizeMethod(MethodId, OnRecognize);
}

bool TArcEngine::ReadMemberHeader(Stream& stream, TMemberHeader& header, std::string& name) {
  return zub::ReadMemberHeader(stream, header, name);
}

TArchiveHeader TArcEngine::FillArchiveHeader(const std::string& MethodId, int32_t TotalSize, uint8_t ArchiveType) {
  return zub::FillArchiveHeader(MethodId, TotalSize, ArchiveType, Key);
}

bool TArcEngine::IsDirectory(const std::string& path) {
  uint32_t a = FileSys().GetAttributes(path);
  return a != kInvalidFileAttributes && (a & faDirectory) != 0;
}

void TArcEngine::ForceDirectoryPath(const std::string& path) {
  if (path.empty()) return;
  std::string dir = path;
  if (dir.back() == '\\') dir.pop_back();
  if (dir.size() < 3) return;
  if (IsDirectory(dir)) return;
  ForceDirectoryPath(DirectoryPart(dir));
  FileSystem& fs = FileSys();
  // A path ending in two backslashes names its directory twice; the second time it exists.
  if (!fs.MakeDirectory(dir) && !IsDirectory(dir)) throw EInOutError(fs.LastError());
}

int32_t TArcEngine::FreeSpaceFor(const std::string& target) {
  if (!CheckSpaceBeforeExpand) return kMaxInt;
  FileSystem& fs = FileSys();
  // The seam answers for the volume that holds the path (or its nearest existing
  // parent), which is the drive of a "X:" path and the current drive otherwise.
  int64_t free = fs.FreeSpace(target);
  if (free < 0 || free > kMaxInt) return kMaxInt;
  if (fs.FileExists(target)) {
    int64_t size = fs.FileSize(target);
    if (size < 0) throw EInOutError(fs.LastError());
    free += size;
  }
  // Old file plus free space may pass 2 GB; more than any member can need.
  return free > kMaxInt ? kMaxInt : static_cast<int32_t>(free);
}

void TArcEngine::DecodeMember(Stream& target, Stream& archive, const TMemberHeader& header,
                              const std::string& MethodId) {
  MemberDecodeOptions options;
  options.Key = Key;
  options.OnShowProgress = OnShowProgress;
  options.OnExpand = OnExpand;
  options.MethodId = MethodId;
  if (App) {
    Application* app = App;
    options.YieldTimeSlice = [app] { app->YieldTimeSlice(); };
  }
  MemberDecodeResult decoded;
  const CompressionMethod* method = FindMethod(header.Method);
  if (method && method->Coding == MethodCoding::Coded) {
    // The codec asks for 8 KB at a time; the stored data is read in larger
    // blocks, and the archive is left where the codec stopped reading.
    ReadAheadStream stored(archive, header.CompressedSize);
    decoded = DecodeMemberData(target, stored, header, options);
    stored.Settle();
  } else {
    decoded = DecodeMemberData(target, archive, header, options);
  }
  CheckMemberSum(header, decoded, Key);
}

void TArcEngine::ExpandMembers(const std::string& ArchiveFileName, TArcNameList* List) {
  FileSystem& fs = FileSys();
  std::unique_ptr<FileStream> archive = fs.OpenRead(ArchiveFileName, ShareMode::Exclusive);
  TArcNameList written;

  ArchiveMemberReader members(*archive, OnRecognize);
  std::unique_ptr<FoldedNameIndex> selection;
  if (List) selection = std::make_unique<FoldedNameIndex>(*List);
  while (members.NextToExpand(selection.get(), static_cast<bool>(OnExpand))) {
    const TMemberHeader& mh = members.Header();
    const std::string& name = members.Name();
    std::string target = (!name.empty() && name[0] == '\\') ? name : TargetPath() + name;
    if (OnCheckFile) {
      OnCheckFile(target, cpExpand);
      if (target.empty()) {
        members.SkipData();
        continue;
      }
      if (target == "*") break;
    }
    if (FreeSpaceFor(target) < mh.ExpandedSize)
      throw EInsufficientDiskSpace("Not enough disk space to expand " + target);
    if (MakeDirectories) ForceDirectoryPath(DirectoryPart(target));

    std::unique_ptr<FileStream> out;
    try {
      out = fs.Create(target);
    } catch (const EFCreateError&) {
      if (ExceptionOnFileError) throw;
      members.SkipData();
      continue;
    }

    const uint32_t attributes = static_cast<uint32_t>(static_cast<int32_t>(mh.FileAttr));
    // The codec run produces its 8 KB chunks straight into the file's block.
    WriteBehindStream buffered(*out, MemberWriteBlock(mh.ExpandedSize));
    try {
      DecodeMember(buffered, *archive, mh, members.MethodId());
      buffered.Flush();
    } catch (const EInvalidKey&) {
      out.reset();
      fs.Delete(target);
      throw;
    } catch (const EWriteError& e) {
      out.reset();
      if (!e.DiskFull) {
        fs.SetAttributes(target, attributes);
        throw;
      }
      // The volume is full: what was written is only the member's head, and
      // removing it gives back the room the clean-up after a failed run needs.
      fs.Delete(target);
      throw EInsufficientDiskSpace("Not enough disk space to expand " + target);
    } catch (...) {
      // What was decoded before the failure stays in the file, as it would unbuffered.
      try {
        buffered.Flush();
      } catch (const Exception&) {
      }
      out.reset();
      fs.SetAttributes(target, attributes);
      throw;
    }
    out->SetDosFileTime(static_cast<uint32_t>(mh.FileDate));
    written.Add(target);
    out.reset();
    fs.SetAttributes(target, attributes);
    members.SkipData();
    members.Count();
  }

  if (List) {
    List->Clear();
    for (TArcNameList::Entry& e : written.Items) List->Add(std::move(e.Text));
  }
}

}  // namespace zub
