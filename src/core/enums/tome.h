/*
 * Lists the tomes once, as an X-macro of name and number pairs, and has QR_ENUM build the 32-bit
 * enum ETome from that list.
 */
#pragma once
// Tomes. 23 to 26 are the special tomes whose offers are not a plain stat change.
#include <cstdint>

#include "engine/text/enum.h"

// Each number is written out, running without gaps from Damage at 0 to Hoarder at 26, so moving a
// row does not change its value.
#define QR_ETOME(X)        \
  X(Damage, 0)             \
  X(Agility, 1)            \
  X(Cooldown, 2)           \
  X(Quantity, 3)           \
  X(Knockback, 4)          \
  X(Armor, 5)              \
  X(Health, 6)             \
  X(Regeneration, 7)       \
  X(Size, 8)               \
  X(ProjectileSpeed, 9)    \
  X(Duration, 10)          \
  X(Evasion, 11)           \
  X(Attraction, 12)        \
  X(Luck, 13)              \
  X(Xp, 14)                \
  X(Golden, 15)            \
  X(Precision, 16)         \
  X(Shield, 17)            \
  X(Blood, 18)             \
  X(Thorns, 19)            \
  X(Bounce, 20)            \
  X(Cursed, 21)            \
  X(Silver, 22)            \
  X(Balance, 23)           \
  X(Chaos, 24)             \
  X(Gambler, 25)           \
  X(Hoarder, 26)
QR_ENUM(ETome, int32_t, QR_ETOME)
