#pragma once
// One timed effect on the player, with the stat modifiers it carries while active.
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/enums/status_effect.h"

struct StatusEffect {
  EStatusEffect eStatusEffect = EStatusEffect::Haste;
  std::vector<StatModifier> modifiers;  // possibly none
  float expirationTime = 0;             // game time (MyTime::time) at which it ends
  float addedTime = 0;                  // game time when it was made

  // addedTime is the current game time.
  StatusEffect(EStatusEffect type, float expiration, std::vector<StatModifier> statModifiers);
};
