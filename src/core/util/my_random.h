#pragma once
// The shared generator for rolls that need not repeat: picks from lists (stat offers, upgrade
// modifiers, level-up choices) and chance rolls. Made at its first use, seeded from the tick
// counter (so a headless run on the virtual clock repeats, a played one does not).
#include <memory>

#include "engine/core/scope.h"
#include "engine/random/random.h"

class MyRandom {
 public:
  // Tests may put a scripted generator here.
  static inline std::unique_ptr<engine::SystemRandom> random;
  QR_SCOPE(Run, random);

  static engine::SystemRandom& Get();
};
