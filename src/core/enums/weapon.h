/*
 * Defines two enums from X-macro lists, the built-in weapons and the amplification modes, each
 * list being handed to QR_ENUM with a 32-bit base.
 */
#pragma once
// Built-in weapons (`None` means no weapon). Content-package weapons use content ids.
#include <cstdint>

#include "engine/text/enum.h"

// Since None is -1, 0 is a real weapon (FireStaff) and a zeroed value does not mean "no weapon".
// The weapons run without gaps up to Scythe at 30, which makes 31 weapons in 32 rows.
#define QR_EWEAPON(X)     \
  X(None, -1)             \
  X(FireStaff, 0)         \
  X(HeroSword, 1)         \
  X(Axe, 2)               \
  X(Aura, 3)              \
  X(Revolver, 4)          \
  X(Katana, 5)            \
  X(Bow, 6)               \
  X(Frostwalker, 7)       \
  X(Aegis, 8)             \
  X(LightningStaff, 9)    \
  X(Sniper, 10)           \
  X(Shotgun, 11)          \
  X(Rockets, 12)          \
  X(Flamewalker, 13)      \
  X(Mine, 14)             \
  X(Tornado, 15)          \
  X(PoisonFlask, 16)      \
  X(BluetoothDagger, 17)  \
  X(Bananarang, 18)       \
  X(Dexecutioner, 19)     \
  X(DragonsBreath, 20)    \
  X(CorruptSword, 21)     \
  X(BlackHole, 22)        \
  X(Spear, 23)            \
  X(BloodMagic, 24)       \
  X(Chakram, 25)          \
  X(Dice, 26)             \
  X(Flail, 27)            \
  X(Whip, 28)             \
  X(Hammer, 29)           \
  X(Scythe, 30)
QR_ENUM(EWeapon, int32_t, QR_EWEAPON)

// How a weapon's projectiles grow with upgrades.
#define QR_EAMPLIFICATIONMODE(X) X(Bounce, 0) X(Pierce, 1) X(ShieldStack, 2)
QR_ENUM(EAmplificationMode, int32_t, QR_EAMPLIFICATIONMODE)
