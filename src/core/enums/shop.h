#pragma once
// Permanent upgrades sold in the main menu's shop.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_ESHOPITEM(X) \
  X(Refresh, 0) X(Skip, 1) X(Banish, 2) X(Weapons, 3) X(Tomes, 4) X(Gold, 5) X(Silver, 6) X(Boombox, 7) X(Toggler, 8)
QR_ENUM(EShopItem, int32_t, QR_ESHOPITEM)
