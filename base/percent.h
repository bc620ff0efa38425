#pragma once

#include <cstdint>

namespace zub {

// Share of part in whole in percent, integer division truncating toward zero.
// Large wholes are divided first so that part * 100 cannot overflow.
inline int32_t PercentOf(int32_t part, int32_t whole) {
  if (whole > 100000) return part / (whole / 100);
  if (whole == 0) return 0;  // nothing to do: report no progress rather than divide by zero
  return part * 100 / whole;
}

}  // namespace zub
