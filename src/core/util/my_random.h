#pragma once
// The shared generator for rolls that need not repeat: picks from lists (stat offers, upgrade
// modifiers, level-up choices) and chance rolls. Made at its first use in a run, from the
// process's seed when it has one (--seed: every run of the process draws the same rolls), else
// from the tick counter (so a headless run on the virtual clock repeats, a played one does not).
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/scope.h"
#include "engine/random/random.h"

class MyRandom {
 public:
  // Tests may put a scripted generator here.
  static inline std::unique_ptr<engine::SystemRandom> random;
  QR_SCOPE(Run, random);
  // The process's seed, set by the boot from its options.
  static inline std::optional<int32_t> seed;
  QR_SCOPE(Process, seed);

  static engine::SystemRandom& Get();
};
