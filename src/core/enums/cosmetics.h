#pragma once
// Hats and skins.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_EHAT(X)      \
  X(None, 0)            \
  X(Glasses, 1)         \
  X(Kevin, 2)           \
  X(Cheese, 3)          \
  X(Crown, 4)           \
  X(Magic, 5)           \
  X(Medieval, 6)        \
  X(Pot, 7)             \
  X(Sheriff, 8)         \
  X(Sunglasses, 9)      \
  X(Tophat, 10)         \
  X(TophatLong, 11)     \
  X(Beanie, 12)         \
  X(Halo, 13)           \
  X(Horns, 14)          \
  X(Bandana, 15)        \
  X(Santa, 16)          \
  X(Antlers, 17)        \
  X(Helmet, 18)         \
  X(Beret, 19)          \
  X(Bucket, 20)         \
  X(Flower, 21)         \
  X(Headset, 22)
QR_ENUM(EHat, int32_t, QR_EHAT)

// A skin's type is also its price step (see SkinData::GetPrice).
#define QR_ESKINTYPE(X) \
  X(Default, 0)         \
  X(Kills, 1)           \
  X(Speedrun, 2)        \
  X(FinalBoss, 3)       \
  X(Gold, 4)            \
  X(Extra1, 5)          \
  X(Extra2, 6)          \
  X(Extra3, 7)          \
  X(Extra4, 8)          \
  X(Extra5, 9)          \
  X(Extra6, 10)         \
  X(Crypt, 11)          \
  X(Custom1, 12)
QR_ENUM(ESkinType, int32_t, QR_ESKINTYPE)

// Which detail level of the character mesh a hat is fitted to.
#define QR_EMESHFORHAT(X) X(Default, 0) X(Low, 1) X(Lowest, 2)
QR_ENUM(EMeshForHat, int32_t, QR_EMESHFORHAT)
