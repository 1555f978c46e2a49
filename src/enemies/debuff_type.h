#pragma once
#include <cstdint>

#include "engine/text/enum.h"

// One bit per debuff kind.
#define QR_EDEBUFF(X) \
  X(Poison, 1)        \
  X(Freeze, 2)        \
  X(Burn, 4)          \
  X(Stun, 8)          \
  X(Echo, 16)         \
  X(Charm, 32)        \
  X(Bloodmark, 64)    \
  X(DebuffsWithCap, 42) /* Freeze | Stun | Charm: the crowd-control kinds */
QR_ENUM(EDebuff, int32_t, QR_EDEBUFF)
QR_ENUM_FLAGS(EDebuff)
