/*
 * Numbers the player's timed effects. PlayerStatusEffects keys its map by them, so effects are
 * walked in this order, Haste first.
 */
#pragma once
// Timed effects on the player.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_ESTATUSEFFECT(X)                                                                      \
  X(Haste, 0) X(Rage, 1) X(Shield, 2) X(Stonks, 3) X(TimeFreeze, 4) X(Invulnerability, 5) X(Slow, 6) \
  X(Freeze, 7) X(Bleed, 8) X(Poison, 9) X(BossPoison, 10)
QR_ENUM(EStatusEffect, int32_t, QR_ESTATUSEFFECT)
