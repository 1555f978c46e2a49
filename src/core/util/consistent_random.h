#pragma once
// Seeded subtractive generator whose sequence for a seed is fixed bit for bit on every device:
// stage terrain and crypt layouts are rebuilt from their seed, so changing one step of this class
// changes every seeded stage. All state arithmetic wraps in 32 bits (done in uint32_t, so there is
// no signed overflow).
#include <cstdint>
#include <span>
#include <stdexcept>

#include "engine/random/random.h"

// A SystemRandom, so it goes wherever the general generator is taken; it replaces every drawing
// operation, and its argument checks throw where the engine's only log.
class ConsistentRandom : public engine::SystemRandom {
 public:
  static constexpr int32_t MBIG = 2147483647;
  static constexpr int32_t MSEED = 161803398;
  static constexpr int32_t MZ = 0;

  // Seeded from the system tick count.
  ConsistentRandom();
  explicit ConsistentRandom(int32_t seed);

  // [0, 1). Every double-based draw below goes through this, so a subtype can replace it.
  double Sample() override;
  // [0, MBIG).
  int32_t Next() override;
  // [minValue, maxValue), or minValue when they are equal (the state still advances).
  // Throws std::out_of_range ("minValue") when maxValue < minValue.
  int32_t Next(int32_t minValue, int32_t maxValue) override;
  // [0, maxValue); throws std::out_of_range ("maxValue") for a negative maxValue.
  int32_t Next(int32_t maxValue) override;
  double NextDouble() override { return Sample(); }
  // Each byte is the low 8 bits of one step. A null buffer throws std::invalid_argument ("buffer").
  void NextBytes(uint8_t* buffer, int length) override;
  void NextBytes(std::span<uint8_t> buffer);

 private:
  int32_t InternalSample();
  double GetSampleForLargeRange();

  int32_t inext = 0;
  int32_t inextp = 21;
  int32_t SeedArray[56] = {};
};
