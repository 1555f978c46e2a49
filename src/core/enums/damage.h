#pragma once
// What a hit is made of: its element, how it is shown, and (for hits on the player) its flags.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_EELEMENT(X) X(Neutral, 0) X(Lightning, 1) X(Ice, 2) X(Fire, 3) X(Bleed, 4)
QR_ENUM(EElement, int32_t, QR_EELEMENT)

#define QR_EDAMAGEEFFECT(X)                                                                           \
  X(None, 0) X(Zorv, 1) X(Megacrit, 2) X(Poison, 3) X(Lightning, 4) X(Fire, 5) X(Execute, 6) X(Cursed, 7) \
  X(Echo, 8) X(Bloodmark, 9)
QR_ENUM(EDamageEffect, int32_t, QR_EDAMAGEEFFECT)

// BypassAll is BypassEvade | BypassAegis.
#define QR_DCFLAGS(X)                                                                               \
  X(None, 0) X(BypassEvade, 1) X(BossDamage, 2) X(BypassAegis, 4) X(FinalBossDamage, 8) X(IgnoreArmor, 16) \
  X(BypassAll, 5)
QR_ENUM(DcFlags, int32_t, QR_DCFLAGS)
QR_ENUM_FLAGS(DcFlags)
