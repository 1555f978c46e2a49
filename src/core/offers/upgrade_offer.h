#pragma once
// The stat changes one weapon level-up offer carries: drawn without repeats from the weapon's
// candidate modifiers, scaled by the offer's rarity. A Common offer tosses a coin (the engine's
// random) between one modifier and two; rarer offers carry two; every Anvil the player holds adds
// one more while candidates last. Picks use the shared generator (MyRandom).
#include "core/data/stat_modifier.h"
#include "core/data/weapon_data.h"
#include "core/enums/rarity.h"
#include "core/enums/weapon.h"

class UpgradeOffer {
 public:
  // `anvils` is the number of Anvil items the player holds. `eWeapon` is carried along for callers
  // that key offers by weapon; the draw does not depend on it. No candidates give no modifiers.
  static StatModifierList GetUpgradeOffer(const UpgradeData& data, ERarity rarity, EWeapon eWeapon, int anvils);
  // A new modifier of the same stat and type: modification x multiplier (in single precision),
  // rounded to 2 decimals with halves to even.
  static StatModifierPtr GetRandomModifier(const StatModifier& randomModifier, float multiplier);
};
