#pragma once
// The draws of the sounds and the music (random clips, pitches, volumes and track choices). They
// have a stream of their own: the game's simulation draws from the engine's shared generator, and a
// sound must never change what a seeded run does. The program seeds it with the run's seed.
#include <cstdint>

#include "engine/random/random.h"

struct AudioRandom {
  static engine::RandomStream& Stream() {
    static engine::RandomStream stream(0);
    return stream;
  }
  static void InitState(int32_t seed) { Stream().InitState(seed); }
};
