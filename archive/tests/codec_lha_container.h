// A minimal LHA level-0 archive around one raw -lh5- stream, so that the Debian
// LHA tools can check and time our streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zub::testing {

// CRC-16 as LHA archives carry it (reflected polynomial 0xA001, start 0).
inline uint16_t LhaCrc16(const uint8_t* data, size_t size) {
  uint16_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

inline std::vector<uint8_t> WrapInLhaArchive(const std::string& name, const std::vector<uint8_t>& original,
                                             const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> h;
  auto put32 = [&h](uint32_t v) {
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  h.push_back(0);  // header size, set below
  h.push_back(0);  // header checksum, set below
  for (char c : std::string("-lh5-")) h.push_back(static_cast<uint8_t>(c));
  put32(static_cast<uint32_t>(packed.size()));
  put32(static_cast<uint32_t>(original.size()));
  put32(0x5B8C6000);  // 2025-12-12 12:00:00 in DOS form
  h.push_back(0x20);  // archive attribute
  h.push_back(0);     // header level 0
  h.push_back(static_cast<uint8_t>(name.size()));
  for (char c : name) h.push_back(static_cast<uint8_t>(c));
  uint16_t crc = LhaCrc16(original.data(), original.size());
  h.push_back(static_cast<uint8_t>(crc));
  h.push_back(static_cast<uint8_t>(crc >> 8));
  h[0] = static_cast<uint8_t>(h.size() - 2);
  uint8_t sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum = static_cast<uint8_t>(sum + h[i]);
  h[1] = sum;
  h.insert(h.end(), packed.begin(), packed.end());
  h.push_back(0);  // end of archive
  return h;
}

}  // namespace zub::testing
