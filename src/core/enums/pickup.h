/*
 * Numbers the pickup kinds; 0 is Xp, so no value means "no pickup".
 */
#pragma once
#include <cstdint>

#include "engine/text/enum.h"

#define QR_EPICKUP(X) \
  X(Xp, 0) X(Gold, 1) X(Health, 2) X(Nuke, 3) X(Time, 4) X(Shield, 5) X(Rage, 6) X(Haste, 7) X(Stonks, 8) \
  X(Magnet, 9) X(Silver, 10)
QR_ENUM(EPickup, int32_t, QR_EPICKUP)
