#pragma once
// Marks ground with a friction kind that movement reads from what it stands on; no behaviour.
#include <cstdint>

#include "engine/core/core.h"
#include "engine/text/enum.h"

#define QR_EFRICTIONSURFACE(X) X(Normal, 0) X(Ice, 1)
QR_ENUM(EFrictionSurface, int32_t, QR_EFRICTIONSURFACE)

class FrictionModifier : public engine::Component {
 public:
  using EFrictionSurface = ::EFrictionSurface;
  EFrictionSurface frictionSurface = EFrictionSurface::Normal;
};
