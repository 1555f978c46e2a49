#pragma once
// Rarity of level-up and encounter offers; `New` is an upgradable the player does not own yet.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_ERARITY(X) X(New, 0) X(Common, 1) X(Uncommon, 2) X(Rare, 3) X(Epic, 4) X(Legendary, 5)
QR_ENUM(ERarity, int32_t, QR_ERARITY)
