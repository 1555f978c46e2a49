#pragma once
// The special tomes' effects and the balance tome's description.
#include <string>

#include "core/enums/rarity.h"
#include "engine/core/scope.h"

class StatInventory;
class TomeData;

class TomeUtility {
 public:
  static inline float balanceTomeValue = 0.015f;
  QR_SCOPE(Process, balanceTomeValue);
  static inline float chaosTomeMultiplier = 1.4f;
  QR_SCOPE(Process, chaosTomeMultiplier);

  // Once per level taken. Chaos: one random stat offer x 1.4 at the tome's rarity, always a gain.
  // Gambler: one shrine stat offer x 1.5 at that rarity, turned into a loss when the shared
  // generator's draw is 0.25 or less. Both go into `statInventory` (the stage player's when none)
  // as a permanent change and pop up on the HUD. Hoarder: a normal open chest at a random point
  // of the map. Every other tome: nothing.
  static void CheckSpecialTomes(const TomeData& tomeData, ERarity rarity,
                                StatInventory* statInventory = nullptr);

  // The balance tome's localized description with its value at the rarity ("+2.1%" at Rare);
  // "No description for: <tome>" for any other tome.
  static std::string GetUpgradeDescription(const TomeData& tomeData, ERarity rarity);
};
