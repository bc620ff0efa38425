#include "archive/arc_engine.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "archive/codec_io.h"
#include "archive/codec_run.h"
#include "base/ansi_string.h"
#include "base/exceptions.h"

namespace zub {

namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
const char kInvalidKeyText[] = "File locked -- valid key required";

// Everything up to and including the last backslash.
std::string DirectoryPart(const std::string& path) {
  size_t p = path.rfind('\\');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

bool SameAsciiText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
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

bool TArcEngine::NameInList(const TArcNameList& List, const std::string& name) {
  for (const TArcNameList::Entry& e : List.Items) {
    if (SameAsciiText(e.Text, name)) return true;
  }
  return false;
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

void TArcEngine::DecodeMember(Stream& target, Stream& archive, int32_t CompressedSize, int32_t ExpandedSize,
                              int32_t Checksum, TCompressionMethod Method, const std::string& MethodId,
                              int32_t Lock) {
  if (Method != coNone && Lock > 0 && Key == 0) throw EInvalidKey(kInvalidKeyText);
  uint32_t computed = 0;
  switch (Method) {
    case coNone:
      if (CompressedSize > 0) target.CopyFrom(archive, CompressedSize);
      return;  // stored members carry no tested checksum
    case coRLE:
    case coLZH:
    case coLZH5: {
      CodecRunOptions options;
      options.Scrambled = Lock == 2;
      options.Key = Key;
      options.OnShowProgress = OnShowProgress;
      if (App) {
        Application* app = App;
        options.YieldTimeSlice = [app] { app->YieldTimeSlice(); };
      }
      try {
        // The codec asks for 8 KB at a time; the stored data is read in larger
        // blocks, and the archive is left where the codec stopped reading.
        ReadAheadStream stored(archive, CompressedSize);
        computed = RunCodec(target, stored, CompressedSize, ExpandedSize, Method, options);
        stored.Settle();
      } catch (const ELZHBadDecodeTable&) {
        if (Lock > 0) throw EInvalidKey(kInvalidKeyText);
        throw;
      }
      break;
    }
    case coCustom:
      if (OnExpand) {
        int32_t sum = 0;
        OnExpand(target, archive, CompressedSize, ExpandedSize, MethodId, sum);
        computed = static_cast<uint32_t>(sum);
      }
      break;
    default:
      break;
  }
  uint32_t stored = static_cast<uint32_t>(Checksum);
  if (computed == stored) return;
  if (Lock > 0) {
    if (computed + static_cast<uint32_t>(Key) == stored) return;
    throw EInvalidKey(kInvalidKeyText);
  }
  throw EBadChecksum("Bad checksum during expansion -- data may be invalid");
}

void TArcEngine::ExpandMembers(const std::string& ArchiveFileName, TArcNameList* List) {
  FileSystem& fs = FileSys();
  std::unique_ptr<FileStream> archive = fs.OpenRead(ArchiveFileName, ShareMode::Exclusive);
  TArcNameList written;

  std::string methodId;
  TArchiveHeader header = ReadArchiveHeader(*archive, methodId);
  // Kept wide so that a damaged archive's sizes cannot wrap the total around.
  int64_t runningTotal = 0;

  TMemberHeader mh;
  std::string name;
  while (ReadMemberHeader(*archive, mh, name) && runningTotal < header.TotalSize) {
    if (mh.CompressedSize < 0 || mh.ExpandedSize < 0)
      throw EInvalidHeader("Invalid member header in compressed file: " + name);
    const int64_t dataEnd = archive->Position() + mh.CompressedSize;
    auto skipData = [&] { archive->SetPosition(dataEnd); };

    if (List && !NameInList(*List, name)) {
      skipData();
      runningTotal += mh.ExpandedSize;
      continue;
    }
    // A member nothing can decode is passed over whole rather than read as headers.
    TCompressionMethod method = static_cast<TCompressionMethod>(mh.Method);
    if (mh.Method > coLZH5 || (method == coCustom && !OnExpand)) {
      skipData();
      runningTotal += mh.ExpandedSize;
      continue;
    }
    if (!IsSafeMemberName(name))
      throw EUnsafeMemberName("Refusing to expand a file outside the target directory: " + name);

    std::string target = (!name.empty() && name[0] == '\\') ? name : TargetPath() + name;
    if (OnCheckFile) {
      OnCheckFile(target, cpExpand);
      if (target.empty()) {
        skipData();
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
      skipData();
      continue;
    }

    const uint32_t attributes = static_cast<uint32_t>(static_cast<int32_t>(mh.FileAttr));
    // The codec run produces its 8 KB chunks straight into the file's block; a
    // member gets whole chunks of block, no more than it fills, so that it is
    // written with as few system calls as its size allows.
    const int32_t chunks = mh.ExpandedSize / kCodecChunkSize + (mh.ExpandedSize % kCodecChunkSize != 0);
    WriteBehindStream buffered(
        *out, std::clamp(chunks, 1, WriteBehindStream::kDefaultBlock / kCodecChunkSize) * kCodecChunkSize);
    try {
      DecodeMember(buffered, *archive, mh.CompressedSize, mh.ExpandedSize, mh.Checksum, method, methodId, mh.Lock);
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
    // Decoders stop where their output is complete; the next header starts after the stored data.
    skipData();
    runningTotal += mh.ExpandedSize;
  }

  if (List) {
    List->Clear();
    for (TArcNameList::Entry& e : written.Items) List->Add(std::move(e.Text));
  }
}

}  // namespace zub
