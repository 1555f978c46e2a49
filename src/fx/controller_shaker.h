#pragma once
// Controller vibration for hits, landings and explosions.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_ESHAKEMOTOR(X) X(Low, 0) X(High, 1) X(Both, 2)
QR_ENUM(EShakeMotor, int32_t, QR_ESHAKEMOTOR)

class ControllerShaker {
 public:
  // Vibrates the first controller at `intensity` (0..1, scaled by the vibration setting) for
  // `duration` seconds; nothing when vibration is switched off or no controller can rumble.
  static bool Shake(EShakeMotor motor, float intensity, float duration);
};
