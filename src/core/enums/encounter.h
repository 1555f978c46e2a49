/*
 * Pairs each reward window with a fixed number. The chest windows are not contiguous (3 to 5, then
 * 10 and 11), so a range test misses some.
 */
#pragma once
// Kinds of reward windows.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_EENCOUNTER(X) \
  X(Levelup, 0)          \
  X(RandomStats, 1)      \
  X(GreedAltar, 2)       \
  X(ChestNormal, 3)      \
  X(ChestFree, 4)        \
  X(ChestEvil, 5)        \
  X(Moai, 6)             \
  X(ShadyGuy, 7)         \
  X(BalanceShrine, 8)    \
  X(Microwave, 9)        \
  X(ChestFreeCrypt, 10)  \
  X(ChestGhost, 11)
QR_ENUM(EEncounter, int32_t, QR_EENCOUNTER)
