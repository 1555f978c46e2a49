#pragma once
// The generated stage's bounds, written once per stage by the generator and read by spawning,
// enemies, the player, the maps and the challenge rules.
#include "engine/math/math.h"

class MapInfo {
 public:
  static inline engine::Vector3 mapBoundsLower{0, 0, 0};  // below its y the player has fallen out
  static inline engine::Vector3 mapBoundsUpper{0, 0, 0};
  static inline engine::Vector3 mapCenter{0, 0, 0};
  static inline engine::Vector3 mapSize{0, 0, 0};

  // Enemies at or below this height have fallen out of the stage.
  static float DespawnEnemyHeight() { return mapBoundsLower.y - 10; }

  // Sets all four from the stage's lower and upper corners.
  static void SetBounds(engine::Vector3 lower, engine::Vector3 upper) {
    mapBoundsLower = lower;
    mapBoundsUpper = upper;
    mapCenter = (lower + upper) * 0.5f;
    mapSize = upper - lower;
  }
};
