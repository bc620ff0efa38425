/*
 * Builds an archive on a seekable output stream. The constructor writes a placeholder archive
 * header, and each Add writes a member header, its encoded or stored data, and then rewrites that
 * header with the real sizes and checksum. Finish seeks back and patches TotalSize. Coded data
 * goes first to a scratch stream that is reused for every member. This lets a poor encoding fall
 * back to storing the bytes before anything reaches the archive. The output must stay valid and
 * seekable until Finish.
 */
#include "archive/arc_writer.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "archive/arc_methods.h"
#include "archive/codec_run.h"
#include "base/exceptions.h"
#include "base/little_endian.h"

namespace zub {

namespace {

constexpr int32_t kCopyChunk = 65536;

// Copies count bytes, scrambling them with key when asked.
void CopyScrambled(Stream& from, Stream& to, int64_t count, bool scramble, int32_t key) {
  // The buffer is at least 1 byte and at most 64 KB. It is sized to count when count is smaller,
  // so a short member allocates only what it needs.
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(count, 1), kCopyChunk)));
  // keyPosition starts at 0 for each member's copy and is passed to every chunk's ScrambleBytes
  // call.
  int keyPosition = 0;
  while (count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(buf.size())));
    from.ReadBuffer(buf.data(), n);
    if (scramble) ScrambleBytes(buf.data(), static_cast<size_t>(n), key, keyPosition);
    to.WriteBuffer(buf.data(), n);
    count -= n;
  }
}

}  // namespace

// start_ records where the archive header begins. Finish patches TotalSize at start_ + 8, the
// field's offset in the packed header.
TArcWriter::TArcWriter(Stream& output, const std::string& MethodId, int32_t Key)
    : out_(output), start_(output.Position()), methodId_(MethodId), key_(Key) {
  uint8_t raw[kArchiveHeaderSize];
  PackArchiveHeader(FillArchiveHeader(MethodId, 0, caMulti, Key), raw);
  out_.WriteBuffer(raw, kArchiveHeaderSize);
}

TArcWriter::~TArcWriter() {
  // The scratch stream is closed before its file is deleted.
  scratch_.reset();
  if (!scratchPath_.empty()) FileSys().Delete(scratchPath_);
}

// The scratch stream is created on first use. It is a file at ScratchFile if set, otherwise a file
// at the output file's name plus ".$$$", otherwise memory. A memory scratch is cleared for each
// member. A file scratch is only rewound, and readers rely on PackedSize rather than its length.
Stream& TArcWriter::CodedScratch() {
  if (!scratch_) {
    std::string path = ScratchFile;
    if (path.empty()) {
      if (auto* file = dynamic_cast<FileStream*>(&out_)) path = file->FileName() + ".$$$";
    }
    if (path.empty()) {
      scratch_ = std::make_unique<MemoryStream>();
    } else {
      scratch_ = FileSys().Create(path);
      scratchPath_ = path;
    }
  }
  if (auto* memory = dynamic_cast<MemoryStream*>(scratch_.get())) memory->Clear();
  scratch_->SetPosition(0);
  return *scratch_;
}

void TArcWriter::WriteHeader(const TMemberHeader& header, const std::string& name) {
  uint8_t raw[kMemberHeaderSize];
  PackMemberHeader(header, raw);
  out_.WriteBuffer(raw, kMemberHeaderSize);
  out_.WriteBuffer(name.data(), static_cast<int32_t>(name.size()));
}

void TArcWriter::Add(const TArcMemberDef& def, Stream& input, int64_t size) {
  // Sizes must fit the header's int32_t fields, and name lengths its int16_t NameLength.
  if (size < 0 || size > std::numeric_limits<int32_t>::max())
    throw Exception("File too large for a compressed file: " + def.Name);
  if (def.Name.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
    throw Exception("Name too long for a compressed file: " + def.Name);
  const CompressionMethod* method = FindMethod(def.Method);
  if (!method || !method->Encode) throw Exception("No encoder for the method of " + def.Name);

  TMemberHeader h;
  h.NameLength = static_cast<int16_t>(def.Name.size());
  h.FileDate = def.FileDate;
  h.FileAttr = def.FileAttr;
  h.ExpandedSize = static_cast<int32_t>(size);
  h.Method = def.Method;
  h.Lock = def.Lock;

  const int64_t headerPos = out_.Position();
  // This first header holds zero sizes and checksum. The saved headerPos lets it be rewritten once
  // the data's length is known.
  WriteHeader(h, def.Name);  // sizes and checksum are patched below
  uint32_t sum = 0;
  const int64_t inputStart = input.Position();
  bool stored = method->Coding == MethodCoding::Stored;
  if (!stored) {
    Stream& scratch = CodedScratch();
    EncodeResult coded = EncodeMember(def.Method, input, size, scratch);
    sum = coded.Checksum;
    // A coded result that is not smaller falls back to storing. For example, 100 input bytes
    // packed to 104 rewind the input to inputStart, and the member is stored with method coNone.
    if (StoreIfNotSmaller && coded.PackedSize >= size) {
      input.SetPosition(inputStart);
      stored = true;
      h.Method = coNone;
    } else {
      scratch.SetPosition(0);
      CopyScrambled(scratch, out_, coded.PackedSize, def.Lock == 2, key_);
      h.CompressedSize = static_cast<int32_t>(coded.PackedSize);
    }
  }
  if (stored) {
    // Stored data is never scrambled, whatever the lock says.
    sum = StoreBytes(input, size, out_).Checksum;
    h.CompressedSize = static_cast<int32_t>(size);
  }
  // A locked member's checksum adds the key with uint32_t wraparound. For example, a sum of
  // 0xFFFFFFF0 with key 0x20 gives 0x10.
  h.Checksum = static_cast<int32_t>(def.Lock > 0 ? sum + static_cast<uint32_t>(key_) : sum);

  const int64_t end = out_.Position();
  out_.SetPosition(headerPos);
  WriteHeader(h, def.Name);
  out_.SetPosition(end);
  last_ = h;
  // totalOverride_ stops members from adding to the total that Finish writes.
  if (!totalOverride_) total_ += h.ExpandedSize;
}

void TArcWriter::AddBytes(const TArcMemberDef& def, const std::string& data) {
  MemoryStream input(data.data(), data.size());
  Add(def, input, static_cast<int64_t>(data.size()));
}

void TArcWriter::AddFile(const std::string& path, TArcMemberDef def, bool keepDef) {
  FileSystem& fs = FileSys();
  std::unique_ptr<FileStream> input = fs.OpenRead(path, ShareMode::DenyWrite);
  if (!keepDef) {
    def.FileDate = static_cast<int32_t>(fs.GetDosFileTime(path));
    uint32_t attributes = fs.GetAttributes(path);
    // Only the read-only, hidden, system and archive bits are kept. Unreadable attributes become
    // just faArchive.
    def.FileAttr = static_cast<int16_t>(attributes == kInvalidFileAttributes ? faArchive : attributes & (faReadOnly | faHidden | faSysFile | faArchive));
  }
  Add(def, *input, input->Size());
}

// The header and bytes are written exactly as given. No size, checksum or lock is computed or
// checked here.
void TArcWriter::AddRaw(const TMemberHeader& header, const std::string& name, const std::string& stored) {
  WriteHeader(header, name);
  out_.WriteBuffer(stored.data(), static_cast<int32_t>(stored.size()));
  last_ = header;
  if (!totalOverride_) total_ += header.ExpandedSize;
}

void TArcWriter::Finish() {
  const int64_t end = out_.Position();
  // A total above the int32_t range is clamped to its maximum before being written.
  int32_t total = total_ > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                : static_cast<int32_t>(total_);
  uint8_t raw[4];
  PutLE32(raw, static_cast<uint32_t>(total));
  out_.SetPosition(start_ + 8);
  out_.WriteBuffer(raw, 4);
  out_.SetPosition(end);
  finished_ = true;
}

}  // namespace zub
