// One-file programs made at test time: a small stand-in for the setup program
// that is a real Windows program image (headers and one section), the
// program with stored files behind it, and the damage the readers must refuse.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/little_endian.h"
#include "base/stream.h"
#include "segment/one_file.h"

namespace zub::testing {

using StoredBytes = std::vector<std::pair<std::string, std::string>>;

// A program image of 512 bytes of headers and sectionBytes of one section;
// with symbolBytes, a COFF symbol table (and its string table) follows.
inline std::string ProgramImage(uint32_t sectionBytes = 1536, uint32_t symbolCount = 0) {
  const uint32_t headers = 512;
  std::string image(headers + sectionBytes, '\0');
  auto* p = reinterpret_cast<uint8_t*>(&image[0]);
  p[0] = 'M';
  p[1] = 'Z';
  PutLE32(p + 0x3C, 0x40);
  std::memcpy(p + 0x40, "PE\0\0", 4);
  uint8_t* coff = p + 0x44;
  PutLE16(coff, 0x14C);      // i386
  PutLE16(coff + 2, 1);      // one section
  PutLE16(coff + 16, 0xE0);  // the optional header of a 32-bit program
  PutLE16(coff + 18, 0x102);
  uint8_t* optional = coff + 20;
  PutLE16(optional, 0x10B);
  PutLE32(optional + 60, headers);
  PutLE32(optional + 92, 16);
  uint8_t* section = optional + 0xE0;
  std::memcpy(section, ".text", 5);
  PutLE32(section + 8, sectionBytes);
  PutLE32(section + 12, 0x1000);
  PutLE32(section + 16, sectionBytes);
  PutLE32(section + 20, headers);
  for (uint32_t i = 0; i < sectionBytes; ++i) image[headers + i] = static_cast<char>(0x90 + i % 7);
  if (symbolCount > 0) {
    PutLE32(coff + 8, static_cast<uint32_t>(image.size()));
    PutLE32(coff + 12, symbolCount);
    image.append(symbolCount * 18, 'S');
    static const char kNames[] = "____main\0_WinMain@16";
    const std::string strings(kNames, sizeof kNames);
    std::string size(4, '\0');
    PutLE32(reinterpret_cast<uint8_t*>(&size[0]), static_cast<uint32_t>(4 + strings.size()));
    image += size + strings;
  }
  return image;
}

// program, then files, then the trailer, as zub pack writes it.
inline std::string OneFileBytes(const std::string& program, const StoredBytes& files) {
  MemoryStream setup(program.data(), program.size());
  std::vector<MemoryStream> data;
  data.reserve(files.size());
  std::vector<OneFileSource> sources;
  for (const auto& f : files) data.emplace_back(f.second.data(), f.second.size());
  for (size_t i = 0; i < files.size(); ++i)
    sources.push_back({files[i].first, &data[i], static_cast<int64_t>(files[i].second.size())});
  MemoryStream out;
  WriteOneFileProgram(out, setup, sources);
  return std::string(out.Data().begin(), out.Data().end());
}

// The stored files of a program that OneFileBytes made: what the trailer says.
inline std::vector<StoredFile> TrailerOf(const std::string& bytes, int64_t programEnd) {
  MemoryStream s(bytes.data(), bytes.size());
  return ReadOneFileTrailer(s, programEnd, static_cast<int64_t>(bytes.size())).Files;
}

// The same program with its trailer made anew from files (names, offsets and
// sizes as a damaged or forged trailer would give them; the checksum right).
inline std::string WithTrailer(const std::string& bytes, int64_t trailerSize, const std::vector<StoredFile>& files) {
  const std::vector<uint8_t> trailer = MakeOneFileTrailer(files);
  return bytes.substr(0, bytes.size() - static_cast<size_t>(trailerSize)) +
         std::string(trailer.begin(), trailer.end());
}

}  // namespace zub::testing
