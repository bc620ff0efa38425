/*
 * Reads a segment set's payloads as one forward-only stream. SegmentStream asks its SegmentMount
 * for one segment file at a time and checks that it starts with a valid identification record. It
 * then hands out bytes until that file's payload count runs out, and opens the next file.
 * ProbeSegmentFile checks a candidate file by path without keeping it open, and reports why it
 * cannot serve as the wanted segment. Failures raise ESegError with a fixed prefix, which
 * SegErrorText strips off again for display.
 */
#include "segment/seg_stream.h"

#include <algorithm>

#include "segment/seg_records.h"

namespace zub {

namespace {

// sizeof kPrefix counts the terminating NUL, so every use below subtracts 1 to get the prefix
// length.
const char kPrefix[] = "(TSegReader) ";

}  // namespace

void RaiseSegError(const std::string& what) { throw ESegError(kPrefix + what); }

std::string SegErrorText(const Exception& e) {
  const std::string& m = e.Message();
  // Only a leading prefix is removed; any other message passes through unchanged. Example:
  // "(TSegReader) Too many segments" becomes "Too many segments".
  return m.compare(0, sizeof kPrefix - 1, kPrefix) == 0 ? m.substr(sizeof kPrefix - 1) : m;
}

SegmentProbe ProbeSegmentFile(const std::string& path, uint16_t number, ShareMode share) {
  FileSystem& fs = FileSys();
  SegmentProbe probe;
  probe.Kind = fs.KindOf(path);
  // Nothing at path leaves State at its default, Missing.
  if (probe.Kind == FileKind::None) return probe;
  if (probe.Kind != FileKind::Regular) {
    probe.State = SegmentFileState::NotAFile;
    return probe;
  }
  uint8_t id[TSegIdHeader::Size] = {};
  int32_t got = 0;
  try {
    std::unique_ptr<FileStream> file = fs.OpenRead(path, share);
    // The file is closed when the try block ends, so the checks below run on the buffer alone; a
    // short file gives got below the header size.
    got = ReadFully(*file, id, TSegIdHeader::Size);
  } catch (const Exception&) {
    probe.State = SegmentFileState::CannotOpen;
    probe.Reason = fs.ErrorText(fs.LastError());
    return probe;
  }
  // Unpack reads the zero-filled buffer even after a short read; its fields are only trusted once
  // got reaches the full size.
  const TSegIdHeader h = TSegIdHeader::Unpack(id);
  if (got < TSegIdHeader::Size)
    probe.State = SegmentFileState::TooShort;
  else if (!HasId(h.Id, "SSeg"))
    probe.State = SegmentFileState::NotASegment;
  else if (h.SegNumber != number)
    probe.State = SegmentFileState::WrongNumber;
  else
    probe.State = SegmentFileState::Found;
  probe.Number = h.SegNumber;
  return probe;
}

SegmentStream::SegmentStream(SegmentMount& mount) : mount_(mount) {}

SegmentStream::~SegmentStream() = default;

void SegmentStream::Close() {
  file_.reset();
  remaining_ = 0;
}

void SegmentStream::OpenNext() {
  // number_ 0 means no segment is open yet, so Leave is never called before segment 1.
  if (number_ > 0) {
    Close();
    mount_.Leave(number_);
  }
  // Stops the 16-bit counter from wrapping back to 0 on the next increment.
  if (number_ == 0xFFFF) RaiseSegError("Too many segments");
  file_ = mount_.Open(static_cast<uint16_t>(number_ + 1));
  ++number_;
  // Checked again on the stream that is read: the file may have changed since the mount looked.
  uint8_t id[TSegIdHeader::Size] = {};
  const int32_t got = ReadFully(*file_, id, TSegIdHeader::Size);
  if (got < TSegIdHeader::Size || !HasId(TSegIdHeader::Unpack(id).Id, "SSeg")) RaiseSegError("Invalid Segment ID Header");
  // The payload is what follows the identification record. For example, a 3008-byte file with an
  // 8-byte record leaves 3000.
  remaining_ = file_->Size() - got;
}

int32_t SegmentStream::Read(void* buffer, int32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  const int32_t asked = count;
  while (count > 0) {
    // A segment with an empty payload is passed straight over: the loop opens the next one without
    // reading.
    if (remaining_ <= 0) {
      OpenNext();
      continue;
    }
    // Each transfer is bounded by kTransferSize, the bytes still asked for and the open payload.
    // For example, count 10000 with remaining_ 3000 reads 3000, then opens the next segment.
    const int32_t want = static_cast<int32_t>(std::min<int64_t>({kTransferSize, count, remaining_}));
    const int32_t got = file_->Read(out, want);
    // A file that gives nothing while bytes of it remain was cut short under us.
    if (got <= 0) RaiseSegError("Segment file ended early: " + SegmentName());
    out += got;
    count -= got;
    remaining_ -= got;
    position_ += got;
    mount_.Transferred();
  }
  // The loop either delivers every asked byte or throws, so the full count is returned.
  return asked;
}

int64_t SegmentStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t target = origin == SeekOrigin::Begin ? offset : position_ + offset;
  // SeekOrigin::End cannot work because Size reports INT64_MAX rather than the set's length.
  if (origin == SeekOrigin::End || target < position_) throw EReadError("Backward seek in a segment set");
  for (int64_t left = target - position_; left > 0;) {
    if (remaining_ <= 0) {
      OpenNext();
      continue;
    }
    const int64_t step = std::min(left, remaining_);
    // Skips within the file without reading, so Transferred is not called for sought bytes.
    file_->Seek(step, SeekOrigin::Current);
    remaining_ -= step;
    position_ += step;
    left -= step;
  }
  return position_;
}

void SegmentStream::Skip(int64_t count) {
  // The scratch buffer keeps its capacity across calls and is only a sink for dropped bytes.
  scratch_.resize(kTransferSize);
  while (count > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, kTransferSize));
    Read(scratch_.data(), n);
    count -= n;
  }
}

}  // namespace zub
