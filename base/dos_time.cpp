/*
 * Converts between the packed 32-bit DOS date-time and its separate fields, and between that
 * packed form and time_t. The two Unix conversions go through Unpack and Pack and the C library's
 * local-time routines, so their results depend on the process's time zone.
 */
#include "base/dos_time.h"

namespace zub {

DosDateTimeParts UnpackDosDateTime(uint32_t value) {
  uint16_t date = uint16_t(value >> 16), time = uint16_t(value);
  DosDateTimeParts p;
  p.year = 1980 + (date >> 9);
  p.month = (date >> 5) & 15;
  p.day = date & 31;
  p.hour = time >> 11;
  p.minute = (time >> 5) & 63;
  // The field holds two-second units, so a stored 5 reads as 10 seconds and odd seconds cannot be
  // kept.
  p.second = (time & 31) * 2;
  return p;
}

uint32_t PackDosDateTime(const DosDateTimeParts& p) {
  // The 7-bit year is clamped rather than wrapped: 1975 packs as 1980 and 2200 as 2107. The other
  // fields are only masked to their widths, never checked.
  int year = p.year < 1980 ? 0 : (p.year > 2107 ? 127 : p.year - 1980);
  uint32_t date = (uint32_t(year) << 9) | (uint32_t(p.month & 15) << 5) | uint32_t(p.day & 31);
  uint32_t time = (uint32_t(p.hour & 31) << 11) | (uint32_t(p.minute & 63) << 5) | uint32_t((p.second / 2) & 31);
  return (date << 16) | time;
}

std::time_t DosDateTimeToUnix(uint32_t value) {
  DosDateTimeParts p = UnpackDosDateTime(value);
  std::tm tm{};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  // A value of -1 lets mktime decide whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

uint32_t UnixToDosDateTime(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return PackDosDateTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

}  // namespace zub
