#pragma once
// Built-in characters. Content-package characters use content ids (0x40000000 and up) in the same
// type, so code must not assume a value is a declared member.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_ECHARACTER(X) \
  X(Fox, 0)              \
  X(Cl4nk, 1)            \
  X(Megachad, 2)         \
  X(Robinette, 3)        \
  X(Ninja, 4)            \
  X(Vlad, 5)             \
  X(Spaceman, 6)         \
  X(Zoraziv, 7)          \
  X(SirOofie, 8)         \
  X(Athena, 9)           \
  X(Monke, 10)           \
  X(Birdo, 11)           \
  X(Amog, 12)            \
  X(DodaVeVove, 13)      \
  X(Noelle, 14)          \
  X(SirChadwell, 15)     \
  X(Quill, 16)           \
  X(Gorm, 17)            \
  X(Lumen, 18)           \
  X(Marrow, 19)          \
  X(Roberto, 20)
QR_ENUM(ECharacter, int32_t, QR_ECHARACTER)
