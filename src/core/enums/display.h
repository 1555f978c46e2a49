#pragma once
// Palette choices shared by health bars, warnings and achievement lists.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_EHPBARCOLOR(X) X(Red, 0) X(White, 1) X(Yellow, 2) X(Blue, 3) X(Magenta, 4)
QR_ENUM(EHpBarColor, int32_t, QR_EHPBARCOLOR)

#define QR_EACHIEVEMENTDIFFICULTY(X) X(Easy, 0) X(Medium, 1) X(Hard, 2) X(Cooked, 3)
QR_ENUM(EAchievementDifficulty, int32_t, QR_EACHIEVEMENTDIFFICULTY)
