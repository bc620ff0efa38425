// A one-file program: the setup program with its distribution behind it, so
// that one download installs the product.
//
//   setup program   a Windows program image as built (headers, sections and
//                   any COFF symbols); the program's own end is where it ends
//   stored files    install.cfg, disk.001, disk.002 ... one after the other
//   table           per stored file: int64 offset, int64 size, uint8 name
//                   length, the name (a plain file name, ANSI)
//   footer          uint32 table size, uint32 count of stored files, uint32
//                   CRC-32 of the table, uint32 format version (1), and the
//                   8-byte signature "ZUB1FILE" as the file's last bytes
//
// Numbers are little-endian. The table and the footer are the trailer. A
// program with bytes after its image is a one-file program, intact or not: a
// download cut short has lost its trailer and is refused, never taken for a
// plain setup program. The trailer alone is read to check everything: every
// stored file lies between the setup program and the trailer, none overlaps
// another, names hold no path, and the set is complete (install.cfg,
// disk.001 and every segment up to the last without a gap).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/stream.h"

namespace zub {

// A one-file program that cannot be read as one; the message says what is
// wrong in plain words, without the file's name.
ZUB_DECLARE_EXCEPTION(EOneFileError, Exception);

constexpr char kOneFileSignature[8] = {'Z', 'U', 'B', '1', 'F', 'I', 'L', 'E'};
constexpr uint32_t kOneFileVersion = 1;
constexpr int32_t kOneFileFooterSize = 24;
constexpr int32_t kOneFileEntryFixedSize = 17;  // offset, size, name length
// install.cfg and 999 segments, with room to spare.
constexpr uint32_t kMaxStoredFiles = 1024;
// The name under which the setup program itself appears among the stored files.
extern const char* const kSetupProgramName;
extern const char* const kScriptName;

struct StoredFile {
  std::string Name;
  int64_t Offset = 0;
  int64_t Size = 0;
};

struct OneFileDirectory {
  int64_t ProgramEnd = 0;    // bytes of the setup program, which starts the file
  int64_t FileSize = 0;      // of the whole one-file program
  int64_t TrailerSize = 0;   // table and footer
  uint16_t SegmentCount = 0; // disk.001 to this one
  std::vector<StoredFile> Files;  // in the trailer's order
  // The stored file of that name (letter case aside), or null.
  const StoredFile* Find(const std::string& name) const;
};

enum class ProgramKind {
  NotAProgram,   // no Windows program image at the start
  PlainProgram,  // a Windows program and nothing after it
  OneFile,       // a Windows program with a distribution behind it
};

// Where the image of the Windows program at the start of file ends: its
// headers, its sections' data and any COFF symbol table with its strings.
// -1 when file does not start with a Windows program image. Raises
// EOneFileError when the image runs past the end of the file.
int64_t ProgramImageEnd(Stream& file);

// What file is; for a one-file program its directory, checked as the header
// comment says. Raises EOneFileError for a damaged one-file program.
ProgramKind InspectProgram(Stream& file, OneFileDirectory* directory);

// The checks of InspectProgram on a trailer found at the end of a file of
// fileSize bytes whose setup program ends at programEnd.
OneFileDirectory ReadOneFileTrailer(Stream& file, int64_t programEnd, int64_t fileSize);

// A name the trailer may hold: a plain file name, no path, drive or wildcard,
// no control character and no trailing dot or blank (which Windows drops,
// making two names one). Empty when it may; else why not.
std::string StoredNameProblem(const std::string& name);

// A file to store: its name and its bytes, read from where Data stands.
struct OneFileSource {
  std::string Name;
  Stream* Data = nullptr;
  int64_t Size = 0;
};

// Writes setupProgram (a plain Windows program), the files in order and the
// trailer to out, which stands at its start. Raises EOneFileError when the
// setup program is no plain Windows program or a name cannot be stored, and
// what the streams raise.
void WriteOneFileProgram(Stream& out, Stream& setupProgram, const std::vector<OneFileSource>& files);

// The trailer (table and footer) for files laid out behind a setup program.
std::vector<uint8_t> MakeOneFileTrailer(const std::vector<StoredFile>& files);
// The CRC-32 that the footer holds for a table.
uint32_t OneFileTableChecksum(const uint8_t* table, size_t size);

}  // namespace zub
