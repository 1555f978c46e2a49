/*
 * Computes two levelling-off curves from their arguments alone: PowerScaling(5, 10, 100, 2) is (1
 * - 0.5 ^ 2) x 100 = 75.
 */
#include "core/stats/stat_scaling.h"

#include "engine/math/math.h"

float StatScaling::HyperbolicScaling(float input, float maxValue, float scaling) {
  return input / (input + scaling) * maxValue;
}

float StatScaling::PowerScaling(float inputValue, float maxInputValue, float maxValue,
                                float diminishingEffect) {
  const float x = engine::Mathf::Clamp(inputValue, 0.0f, maxInputValue);
  return (1.0f - engine::Mathf::Pow(1.0f - x / maxInputValue, diminishingEffect)) * maxValue;
}
