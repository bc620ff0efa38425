// DOS date and time: date in the high 16 bits (years since 1980, month, day),
// time in the low 16 bits (hours, minutes, seconds / 2). Taken as local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace zub {

struct DosDateTimeParts {
  int year, month, day, hour, minute, second;
};

DosDateTimeParts UnpackDosDateTime(uint32_t value);
uint32_t PackDosDateTime(const DosDateTimeParts& parts);
// Local-time conversions; seconds are rounded down to even.
std::time_t DosDateTimeToUnix(uint32_t value);
uint32_t UnixToDosDateTime(std::time_t t);

}  // namespace zub
