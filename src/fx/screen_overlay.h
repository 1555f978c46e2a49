#pragma once
// Flat colour drawn over the whole view of the main camera, or over a band of it: the transition
// fade, the start overlay and the letterbox bars, until the interface canvas draws them. Each is a
// quad just beyond the camera's near plane, queued for the next frame only.
#include "engine/math/math.h"

class ScreenOverlay {
 public:
  // The band between `fromTop` and `toTop` (fractions of the view height from its top edge).
  static void DrawBand(float fromTop, float toTop, engine::Color color);
  static void DrawFull(engine::Color color) { DrawBand(0, 1, color); }
};
