// The four records of a segment set and the names of its segment files.
#pragma once

#include <cstdint>
#include <string>

namespace zub {

// Opens every segment file.
struct TSegIdHeader {
  static constexpr int32_t Size = 8;
  char Id[4] = {'S', 'S', 'e', 'g'};
  uint16_t Reserved = 0;
  uint16_t SegNumber = 0;

  void Pack(uint8_t* out) const;
  static TSegIdHeader Unpack(const uint8_t* in);
};

// First in the logical stream.
struct TSegSetHeader {
  static constexpr int32_t Size = 21;
  char Id[4] = {'S', 'H', 'd', 'r'};
  uint16_t Reserved = 0;
  uint16_t ArcCount = 0;
  uint8_t Reserved2[13] = {};

  void Pack(uint8_t* out) const;
  static TSegSetHeader Unpack(const uint8_t* in);
};

// Opens each scan block; the template text and the compressed scan list follow.
struct TSegScanHeader {
  static constexpr int32_t Size = 17;
  char Id[4] = {'S', 'c', 'a', 'n'};
  uint16_t Reserved = 0;
  uint16_t TemplateLen = 0;
  uint8_t ArcFlags = 0;
  int32_t RecordLen = 0;
  int32_t ScanSize = 0;

  void Pack(uint8_t* out) const;
  static TSegScanHeader Unpack(const uint8_t* in);
};

// Opens each archive block; ArcSize bytes of compressed archive follow.
struct TSegArcHeader {
  static constexpr int32_t Size = 16;
  char Id[4] = {'S', 'A', 'r', 'c'};
  uint16_t Reserved = 0;
  uint16_t ArcNumber = 0;
  uint8_t Reserved2[4] = {};
  int32_t ArcSize = 0;

  void Pack(uint8_t* out) const;
  static TSegArcHeader Unpack(const uint8_t* in);
};

// True when the record's four-letter Id equals id (case-sensitive).
bool HasId(const char (&recordId)[4], const char* id);

// The base name of a distribution's segment files: disk.001, disk.002 ...
constexpr char kSegmentBaseName[] = "disk";

// The setup program names its segment files with three digits and refuses a
// set of more segments than that.
constexpr int kMaxSegments = 999;

// File name of segment number: base "." ext, or the number with at least three digits.
std::string SegmentFileName(const std::string& baseName, const std::string& ext, uint32_t number);
// Directory (one trailing backslash dropped) "\" name: a:\ and a: give the same path.
std::string SegmentFilePath(const std::string& dir, const std::string& name);

}  // namespace zub
