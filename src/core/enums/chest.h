#pragma once
// Kinds of chest; the paid kinds are Normal, Corrupt and Ghost.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_ECHEST(X) X(Normal, 0) X(Corrupt, 1) X(Free, 2) X(FreeCrypt, 3) X(Ghost, 4)
QR_ENUM(EChest, int32_t, QR_ECHEST)
