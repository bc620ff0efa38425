/*
 * Checks that DOS date-time values pack and unpack field by field, and survive a round trip
 * through Unix time.
 */
#include "base/dos_time.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

TEST(DosTime, PacksAndUnpacksFields) {
  uint32_t v = PackDosDateTime({1997, 6, 15, 13, 45, 58});
  DosDateTimeParts p = UnpackDosDateTime(v);
  EXPECT_EQ(p.year, 1997);
  EXPECT_EQ(p.month, 6);
  EXPECT_EQ(p.day, 15);
  EXPECT_EQ(p.hour, 13);
  EXPECT_EQ(p.minute, 45);
  EXPECT_EQ(p.second, 58);
  // The high half holds years since 1980 from bit 9, the month in bits 5 to 8 and the day in bits
  // 0 to 4: (17 << 9) | (6 << 5) | 15 = 8911.
  EXPECT_EQ(v >> 16, uint32_t(((1997 - 1980) << 9) | (6 << 5) | 15));
}

TEST(DosTime, LocalTimeRoundTrip) {
  uint32_t v = PackDosDateTime({2004, 2, 29, 23, 59, 30});
  EXPECT_EQ(UnixToDosDateTime(DosDateTimeToUnix(v)), v);
}

}  // namespace
}  // namespace zub
