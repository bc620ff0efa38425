/*
 * Recognises, checks and writes one-file programs: a Windows program image followed by stored
 * files, a table of them and a fixed footer. InspectProgram first measures the image with
 * ProgramImageEnd. A file that ends exactly there is a plain program. Anything after the image
 * must be a trailer, which ReadOneFileTrailer parses and then checks in turn for names
 * (CheckNames), placement (CheckLayout) and segment identification records (CheckSegmentHeads).
 * WriteOneFileProgram builds the same layout by copying a plain program, appending the files and
 * adding the trailer from MakeOneFileTrailer, so reading and writing share the footer's field
 * order and OneFileTableChecksum.
 */
#include "segment/one_file.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/ansi_string.h"
#include "base/little_endian.h"
#include "segment/seg_records.h"

namespace zub {

const char* const kSetupProgramName = "install.exe";
const char* const kScriptName = "install.cfg";

namespace {

// The longest name allowed, which also fits the single length byte that each table entry stores
// for its name.
constexpr int32_t kMaxNameLength = 255;
// The most sections a Windows program image may have.
constexpr uint32_t kMaxSections = 96;

}  // namespace

// Table-driven CRC-32 over the given bytes. The 256-entry lookup table is computed on the first
// call and kept in statics; after that, each byte picks an entry by its XOR with the low byte of
// the running value.
uint32_t OneFileTableChecksum(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

namespace {

// count bytes at offset, or fewer where the file ends.
int32_t ReadAt(Stream& file, int64_t offset, void* buffer, int32_t count) {
  // A negative offset, or a seek that lands elsewhere, counts as nothing read, so callers see the
  // same short count they would see at the end of the file.
  if (offset < 0 || file.Seek(offset, SeekOrigin::Begin) != offset) return 0;
  return ReadFully(file, buffer, count);
}

// Names a stored file with its position, for error messages.
std::string Place(const StoredFile& f) {
  return f.Name + " (offset " + std::to_string(f.Offset) + ", " + std::to_string(f.Size) + " bytes)";
}

// The segment number of a name "disk.NNN", 0 for any other name.
int SegmentNumberOf(const std::string& name) {
  // Exactly three decimal digits must follow the base name and a dot. With base disk, disk.012
  // gives 12, while disk.12 and disk.01a give 0, and so does disk.000, which is therefore not
  // counted as a segment.
  const std::string prefix = std::string(kSegmentBaseName) + ".";
  if (name.size() != prefix.size() + 3 || !StartsText(prefix, name)) return 0;
  int number = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// Every stored file inside the file's room for them, none over another.
void CheckLayout(const OneFileDirectory& d, int64_t roomEnd) {
  for (const StoredFile& f : d.Files) {
    // The size is compared with the room left after the offset rather than added to the offset, so
    // huge values from the table cannot overflow a sum.
    if (f.Offset < d.ProgramEnd || f.Size < 0 || f.Offset > roomEnd || f.Size > roomEnd - f.Offset)
      throw EOneFileError("its trailer points outside the file: stored file " + Place(f) +
                          ", where the stored files lie between offsets " + std::to_string(d.ProgramEnd) + " and " +
                          std::to_string(roomEnd));
  }
  std::vector<const StoredFile*> byOffset;
  for (const StoredFile& f : d.Files) byOffset.push_back(&f);
  // Sorting by offset, then size, brings any overlap between neighbours: a file that reaches into
  // a later one reaches into the very next. An empty file at another's offset sorts first and
  // never counts, but one strictly inside another's bytes does: 100+50 bytes followed by 120+0
  // bytes throws, since 150 > 120.
  std::sort(byOffset.begin(), byOffset.end(), [](const StoredFile* a, const StoredFile* b) {
    return a->Offset != b->Offset ? a->Offset < b->Offset : a->Size < b->Size;
  });
  for (size_t i = 1; i < byOffset.size(); ++i) {
    const StoredFile& a = *byOffset[i - 1];
    const StoredFile& b = *byOffset[i];
    if (a.Offset + a.Size > b.Offset)
      throw EOneFileError("its stored files " + Place(a) + " and " + Place(b) + " overlap");
  }
}

// Plain names, each once, and a whole set: the script, disk.001 and every
// segment up to the last.
uint16_t CheckNames(const OneFileDirectory& d) {
  // Keyed by upper-cased name, so two names that differ only in letter case count as one file.
  std::map<std::string, const StoredFile*> seen;
  // Marks which segment numbers are present; index 0 is never set, since SegmentNumberOf returns 0
  // for names that are not segments.
  std::vector<bool> segments(kMaxSegments + 1, false);
  int last = 0;
  for (const StoredFile& f : d.Files) {
    const std::string problem = StoredNameProblem(f.Name);
    if (!problem.empty()) throw EOneFileError("its trailer names a stored file \"" + f.Name + "\": " + problem);
    // OneFileView lists the setup program under this name and finds it before any stored file, so
    // a stored file with the same name would be unreachable there.
    if (SameText(f.Name, kSetupProgramName))
      throw EOneFileError(std::string("its trailer stores a file named ") + kSetupProgramName +
                          ", the name of the setup program itself");
    if (!seen.emplace(UpperCase(f.Name), &f).second)
      throw EOneFileError("its trailer stores " + f.Name + " twice");
    if (const int n = SegmentNumberOf(f.Name)) {
      segments[static_cast<size_t>(n)] = true;
      last = std::max(last, n);
    }
  }
  if (!seen.count(UpperCase(kScriptName))) throw EOneFileError(std::string("it stores no ") + kScriptName);
  const std::string first = SegmentFileName(kSegmentBaseName, "", 1);
  if (!segments[1]) throw EOneFileError("it stores no " + first);
  // Segments 1 and last are known to be present, so only the numbers between them are checked. For
  // example, disk.001 and disk.003 give last 3; n runs once, at 2, and the set is refused for
  // lacking disk.002.
  for (int n = 2; n < last; ++n)
    if (!segments[static_cast<size_t>(n)])
      throw EOneFileError("it stores " + SegmentFileName(kSegmentBaseName, "", static_cast<uint32_t>(last)) +
                          " but not " + SegmentFileName(kSegmentBaseName, "", static_cast<uint32_t>(n)));
  // At least 1 here, and at most 999 because SegmentNumberOf reads three digits, so it fits the
  // uint16.
  return static_cast<uint16_t>(last);
}

// Each segment begins with its identification record and its own number.
void CheckSegmentHeads(Stream& file, const OneFileDirectory& d) {
  for (const StoredFile& f : d.Files) {
    const int n = SegmentNumberOf(f.Name);
    if (n == 0) continue;
    uint8_t id[TSegIdHeader::Size] = {};
    // A file shorter than the record is not read at all. The zero-filled buffer then fails the
    // identifier test, as a short read does.
    const int32_t got = f.Size >= TSegIdHeader::Size ? ReadAt(file, f.Offset, id, TSegIdHeader::Size) : 0;
    const TSegIdHeader h = TSegIdHeader::Unpack(id);
    if (got < TSegIdHeader::Size || !HasId(h.Id, "SSeg") || h.SegNumber != n)
      throw EOneFileError("its stored " + Place(f) + " is not segment " + std::to_string(n) + " of a set");
  }
}

}  // namespace

// Linear search in trailer order with SameText. In a directory that CheckNames accepted, at most
// one name can match.
const StoredFile* OneFileDirectory::Find(const std::string& name) const {
  for (const StoredFile& f : Files)
    if (SameText(f.Name, name)) return &f;
  return nullptr;
}

// Checks run from whole-name cases to per-byte ones and return the first problem found. For
// example, "a.txt." passes every byte test and is refused at the end for its trailing dot.
std::string StoredNameProblem(const std::string& name) {
  if (name.empty()) return "an empty name";
  if (name.size() > static_cast<size_t>(kMaxNameLength)) return "a name longer than 255 bytes";
  if (name == "." || name == "..") return "a name that stands for a directory";
  for (unsigned char c : name) {
    // The colon is refused together with the separators because it would name a drive.
    if (c == '\\' || c == '/' || c == ':') return "a name with a path in it";
    if (c < 0x20 || std::strchr("*?\"<>|", c)) return "a name with a character Windows does not allow in file names";
  }
  if (name.back() == '.' || name.back() == ' ') return "a name ending in a dot or blank, which Windows drops";
  return "";
}

// Returns -1 only while the start does not yet look like a Windows program. Once the headers are
// recognised, a layout that needs bytes the file lacks raises EOneFileError instead, so a
// truncated file is reported as cut short.
int64_t ProgramImageEnd(Stream& file) {
  const int64_t fileSize = file.Size();
  uint8_t dos[64];
  if (ReadAt(file, 0, dos, sizeof dos) < static_cast<int32_t>(sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return -1;
  // The DOS header's last field gives the offset of the PE signature; an offset inside the 64-byte
  // DOS header itself is refused.
  const int64_t peAt = GetLE32(dos + 0x3C);
  uint8_t pe[24];
  if (peAt < 64 || ReadAt(file, peAt, pe, sizeof pe) < static_cast<int32_t>(sizeof pe) ||
      std::memcmp(pe, "PE\0\0", 4) != 0)
    return -1;
  // Fields of the COFF file header that follows the 4-byte signature: section count, symbol table
  // offset, symbol count and optional header size.
  const uint32_t sections = GetLE16(pe + 6);
  const int64_t symbolsAt = GetLE32(pe + 12);
  const int64_t symbolCount = GetLE32(pe + 16);
  const uint32_t optionalSize = GetLE16(pe + 20);
  uint8_t optional[64];
  // The optional header must hold at least the 64 bytes read here, so that SizeOfHeaders at byte
  // 60 lies inside it. The cap of 96 sections keeps the section table read below within 3840
  // bytes.
  if (sections == 0 || sections > kMaxSections || optionalSize < sizeof optional) return -1;
  if (ReadAt(file, peAt + 24, optional, sizeof optional) < static_cast<int32_t>(sizeof optional)) return -1;
  const uint16_t magic = GetLE16(optional);
  // The optional header's magic must be one of the two the PE format defines, for 32-bit and
  // 64-bit images.
  if (magic != 0x10B && magic != 0x20B) return -1;

  const std::string cut = "the setup program at its start is cut short";
  // The headers end where they say, but never before the section table does,
  // whatever a damaged SizeOfHeaders claims: no stored file may lie in them.
  const int64_t tableEnd = peAt + 24 + optionalSize + static_cast<int64_t>(sections) * 40;
  // For example, headers that claim 0x200 bytes while the section table ends at 0x230 give end
  // 0x230.
  int64_t end = std::max<int64_t>(GetLE32(optional + 60), tableEnd);  // SizeOfHeaders
  std::vector<uint8_t> table(sections * 40);
  if (ReadAt(file, peAt + 24 + optionalSize, table.data(), static_cast<int32_t>(table.size())) <
      static_cast<int32_t>(table.size()))
    throw EOneFileError(cut);
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* s = table.data() + i * 40;
    const int64_t rawSize = GetLE32(s + 16);
    // Each section with raw data pushes the end to its file offset plus its raw size; data at
    // 0x400 of 0x1000 bytes makes the end at least 0x1400. Sections without raw data take no file
    // space.
    if (rawSize > 0) end = std::max(end, static_cast<int64_t>(GetLE32(s + 20)) + rawSize);
  }
  if (symbolsAt > 0) {
    // The symbol records, then the string table, which begins with its own size.
    const int64_t strings = symbolsAt + symbolCount * 18;
    uint8_t size[4];
    if (ReadAt(file, strings, size, 4) < 4) throw EOneFileError(cut);
    // Each symbol record is 18 bytes. The string table's length field counts itself, so a value
    // under 4 is treated as 4.
    end = std::max(end, strings + std::max<int64_t>(GetLE32(size), 4));
  }
  // An image that reaches past fileSize means the file was cut short, not that it is some other
  // kind of file.
  if (end > fileSize)
    throw EOneFileError(cut + " (its image takes " + std::to_string(end) + " bytes, the file has " +
                        std::to_string(fileSize) + ")");
  return end;
}

// Checks run cheapest first: footer signature and version, sizes against the room, table checksum,
// entry parsing, and only then names, layout and segment records, the last of which reads from the
// file. The footer fields lie at 0, 4, 8, 12 and 16, in the order MakeOneFileTrailer writes them.
OneFileDirectory ReadOneFileTrailer(Stream& file, int64_t programEnd, int64_t fileSize) {
  OneFileDirectory d;
  d.ProgramEnd = programEnd;
  d.FileSize = fileSize;
  // Bytes after the image, which must hold the stored files and the whole trailer.
  const int64_t behind = fileSize - programEnd;
  uint8_t footer[kOneFileFooterSize];
  if (behind < kOneFileFooterSize || ReadAt(file, fileSize - kOneFileFooterSize, footer, kOneFileFooterSize) <
                                         kOneFileFooterSize ||
      std::memcmp(footer + 16, kOneFileSignature, sizeof kOneFileSignature) != 0)
    throw EOneFileError("it ends without the trailer that lists its stored files: it was cut short, or something "
                        "was added at its end");
  const uint32_t tableSize = GetLE32(footer);
  const uint32_t count = GetLE32(footer + 4);
  const uint32_t crc = GetLE32(footer + 8);
  const uint32_t version = GetLE32(footer + 12);
  if (version != kOneFileVersion)
    throw EOneFileError("its trailer has format version " + std::to_string(version) + "; this program reads version " +
                        std::to_string(kOneFileVersion));
  const int64_t room = behind - kOneFileFooterSize;
  if (tableSize > room)
    throw EOneFileError("its trailer points outside the file: a table of " + std::to_string(tableSize) +
                        " bytes, where " + std::to_string(room) + " lie between the setup program and the footer");
  if (count == 0 || count > kMaxStoredFiles)
    throw EOneFileError("its trailer counts " + std::to_string(count) + " stored files, where 1 to " +
                        std::to_string(kMaxStoredFiles) + " may be");
  // Bounds the table, and so its allocation, by the most that count entries could need. With 2
  // files that is 2 × (17 + 255) = 544 bytes.
  if (tableSize > count * static_cast<uint32_t>(kOneFileEntryFixedSize + kMaxNameLength))
    throw EOneFileError("its trailer's table of " + std::to_string(tableSize) + " bytes is too large for " +
                        std::to_string(count) + " stored files");
  std::vector<uint8_t> table(tableSize);
  if (tableSize && ReadAt(file, fileSize - kOneFileFooterSize - tableSize, table.data(),
                          static_cast<int32_t>(tableSize)) < static_cast<int32_t>(tableSize))
    throw EOneFileError("its trailer cannot be read");
  // The checksum is tested before any entry is parsed.
  if (OneFileTableChecksum(table.data(), table.size()) != crc) throw EOneFileError("its trailer is damaged (its checksum does not match)");

  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // The remaining bytes must hold the fixed part, and then the length byte at offset 16 says how
    // many more follow. Subtracting instead of adding keeps this test free of overflow. For
    // example, 20 bytes left with length 5 fails, since 20 − 17 = 3 < 5.
    if (table.size() - at < static_cast<size_t>(kOneFileEntryFixedSize) ||
        table.size() - at - kOneFileEntryFixedSize < table[at + 16])
      throw EOneFileError("its trailer's table ends inside stored file " + std::to_string(i + 1));
    StoredFile f;
    f.Offset = static_cast<int64_t>(GetLE64(&table[at]));
    f.Size = static_cast<int64_t>(GetLE64(&table[at + 8]));
    const size_t length = table[at + 16];
    f.Name.assign(reinterpret_cast<const char*>(&table[at + kOneFileEntryFixedSize]), length);
    at += kOneFileEntryFixedSize + length;
    d.Files.push_back(std::move(f));
  }
  // Every table byte must belong to an entry, so bytes left over are refused just as missing ones
  // are.
  if (at != table.size()) throw EOneFileError("its trailer's table holds more than its " + std::to_string(count) + " stored files");
  d.TrailerSize = static_cast<int64_t>(tableSize) + kOneFileFooterSize;

  // Names are checked before layout, so a bad name is reported even when the same entry also
  // points outside the room.
  d.SegmentCount = CheckNames(d);
  CheckLayout(d, fileSize - d.TrailerSize);
  // Runs last because it reads each segment's first bytes, which only CheckLayout has shown to lie
  // inside the file.
  CheckSegmentHeads(file, d);
  return d;
}

ProgramKind InspectProgram(Stream& file, OneFileDirectory* directory) {
  // EOneFileError from the image or the trailer propagates to the caller; directory is filled only
  // for OneFile.
  const int64_t end = ProgramImageEnd(file);
  if (end < 0) return ProgramKind::NotAProgram;
  const int64_t size = file.Size();
  if (end == size) return ProgramKind::PlainProgram;
  OneFileDirectory d = ReadOneFileTrailer(file, end, size);
  if (directory) *directory = std::move(d);
  return ProgramKind::OneFile;
}

// Writes the entries in the given order, with offsets and sizes as given. Each name's length goes
// into one byte, which any name within 255 bytes fits. The footer follows, in the layout
// ReadOneFileTrailer expects.
std::vector<uint8_t> MakeOneFileTrailer(const std::vector<StoredFile>& files) {
  std::vector<uint8_t> trailer;
  for (const StoredFile& f : files) {
    uint8_t fixed[kOneFileEntryFixedSize];
    PutLE64(fixed, static_cast<uint64_t>(f.Offset));
    PutLE64(fixed + 8, static_cast<uint64_t>(f.Size));
    fixed[16] = static_cast<uint8_t>(f.Name.size());
    trailer.insert(trailer.end(), fixed, fixed + sizeof fixed);
    trailer.insert(trailer.end(), f.Name.begin(), f.Name.end());
  }
  uint8_t footer[kOneFileFooterSize];
  PutLE32(footer, static_cast<uint32_t>(trailer.size()));
  PutLE32(footer + 4, static_cast<uint32_t>(files.size()));
  PutLE32(footer + 8, OneFileTableChecksum(trailer.data(), trailer.size()));
  PutLE32(footer + 12, kOneFileVersion);
  std::memcpy(footer + 16, kOneFileSignature, sizeof kOneFileSignature);
  trailer.insert(trailer.end(), footer, footer + sizeof footer);
  return trailer;
}

void WriteOneFileProgram(Stream& out, Stream& setupProgram, const std::vector<OneFileSource>& files) {
  switch (InspectProgram(setupProgram, nullptr)) {
    case ProgramKind::NotAProgram:
      throw EOneFileError("the setup program is not a Windows program");
    case ProgramKind::OneFile:
      throw EOneFileError("the setup program already carries a distribution");
    case ProgramKind::PlainProgram:
      break;
  }
  if (files.size() > kMaxStoredFiles)
    throw EOneFileError("more than " + std::to_string(kMaxStoredFiles) + " files to store in one program");
  // A plain program's image ends at its size, so the stored files start right after it and each
  // takes the next offset. A 0x5000-byte program with files of 10 and 20 bytes gives offsets
  // 0x5000 and 0x500A.
  const int64_t programEnd = setupProgram.Size();
  setupProgram.SetPosition(0);
  out.CopyFrom(setupProgram, programEnd);
  std::vector<StoredFile> stored;
  int64_t offset = programEnd;
  for (const OneFileSource& source : files) {
    const std::string problem = StoredNameProblem(source.Name);
    // A bad name is found only when its turn comes, after the program and any earlier files are
    // already in out.
    if (!problem.empty()) throw EOneFileError("cannot store \"" + source.Name + "\": " + problem);
    stored.push_back({source.Name, offset, source.Size});
    out.CopyFrom(*source.Data, source.Size);
    offset += source.Size;
  }
  const std::vector<uint8_t> trailer = MakeOneFileTrailer(stored);
  out.WriteBuffer(trailer.data(), static_cast<int32_t>(trailer.size()));
}

}  // namespace zub
