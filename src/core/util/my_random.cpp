#include "core/util/my_random.h"

#include "engine/loop/loop.h"

engine::SystemRandom& MyRandom::Get() {
  if (!random) random = std::make_unique<engine::SystemRandom>(engine::Time::TickCount());
  return *random;
}
