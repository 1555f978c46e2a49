#pragma once
// Whole amounts granted from outside input (a content script's experience or gold).
#include <cmath>
#include <cstdint>

#include "engine/math/math.h"

namespace engine {

// Truncation toward zero and saturation at the int limits like SatToInt, NaN 0, but positive
// infinity gives INT_MIN, so that neither NaN nor an infinite answer ever grants anything
// (callers grant only amounts above 0).
inline int32_t GrantToInt(double v) {
  if (std::isinf(v) && v > 0) return INT32_MIN;
  return SatToInt(v);
}

}  // namespace engine
