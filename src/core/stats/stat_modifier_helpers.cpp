/*
 * Values and prints one modifier record without changing it; for the total, a count of zero or
 * less skips the loop and yields 0.
 */
#include "core/stats/stat_modifier_helpers.h"

#include "engine/text/text.h"

float GetModificationAtAmount(const StatModifier& modifier, int /*amount*/) {
  return modifier.modification;
}

float GetModificationTotal(const StatModifier& modifier, int amount) {
  float total = 0;
  for (int i = 0; i < amount; ++i) total += modifier.modification;
  return total;
}

std::string ToString(const StatModifier& modifier) {
  return engine::Format("{0}: {1} ({2})\n", modifier.stat, modifier.modification, modifier.modifyType);
}
