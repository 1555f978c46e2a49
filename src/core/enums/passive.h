/*
 * Pairs each passive with a fixed number. None is 9 rather than 0, so a zero-initialized value
 * means Bullseye, and code that wants no passive has to set None explicitly.
 */
#pragma once
// Character passive abilities. Content-package characters' passives use content ids.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_EPASSIVE(X)                                                                                  \
  X(Bullseye, 0) X(RngBlessing, 1) X(SpeedDemon, 2) X(Reinforced, 3) X(Flowstate, 4) X(CritHappens, 5)   \
  X(Warrior, 6) X(Flex, 7) X(WallClimb, 8) X(None, 9) X(Float, 10) X(Enduring, 11) X(Plague, 12)         \
  X(Quantum, 13) X(Shadowstep, 14) X(Gamba, 15) X(Vampire, 16) X(Curse, 17) X(Stonks, 18) X(LockIn, 19) \
  X(Zap, 20) X(Hoarder, 21)
QR_ENUM(EPassive, int32_t, QR_EPASSIVE)
