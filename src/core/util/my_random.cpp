/*
 * Builds the generator when random is empty, reading seed only then.
 */
#include "core/util/my_random.h"

#include "engine/loop/loop.h"

engine::SystemRandom& MyRandom::Get() {
  if (!random) random = std::make_unique<engine::SystemRandom>(seed ? *seed : engine::Time::TickCount());
  return *random;
}
