#pragma once
// The crosshair and the screen point that aiming casts through.
#include "engine/math/math.h"

class CrosshairUi {
 public:
  // Vertical range of the crosshair, as a share of half the screen height above the centre.
  static inline float yMin = 0.0f;
  static inline float yMax = 0.5f;

  // x = half the screen width; y = half the screen height x (1 + yMin + h x (yMax - yMin)) with h
  // the crosshair-height setting clamped to [0, 1] (0.5 without saves); z = 0.
  static engine::Vector3 GetCrosshairRaycastPosition();
};
