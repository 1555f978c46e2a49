#pragma once
// Rarity rolls. Every roll walks luck-shifted weights in ascending rarity with one draw from the
// engine's global generator (a uniform real in [0, 1], both ends possible):
//
//   a = ln(luck + 1);  weight[i] x= 1.5 ^ (a x -1.5 x (n - 1 - i));  then normalised
//
// so the rarest weight keeps its value and each commoner step shrinks once more as luck grows.
#include <functional>
#include <span>

#include "core/enums/item.h"
#include "core/enums/rarity.h"

class Rarity {
 public:
  // In place, n = the number of weights.
  static void CalculateRarityWeights(std::span<float> rarityWeights, float luck);

  // Common .. Legendary from 1.5, 0.3, 0.15, 0.04, 0.0085.
  static ERarity GetUpgradeOfferRarity(float luck);
  static ERarity GetEncounterOfferRarity(float luck) { return GetUpgradeOfferRarity(luck); }
  // Common .. Legendary from 70, 15, 6, 1.5, over the rarities whose run pool still holds items;
  // Common when none does.
  static EItemRarity GetItemRarity(float luck);
  // Whether the run's item pool holds an item of the rarity. The pool belongs to the run layer,
  // which installs this at boot; not installed: no pool, so every roll is common.
  static inline std::function<bool(EItemRarity)> hasAvailableItems;
  // Common .. Legendary from the four given weights (changed in place), or 1, 0.5, 0.25, 0.125.
  static EItemRarity GetShadyGuyRarity(float luck, std::span<float> customWeights = {});

  // Uncommon 1.2, Rare 1.4, Epic 1.6, Legendary 2; anything else 1.
  static float GetMultiplier(ERarity rarity);

  // The shared walk: the index of the first outcome whose running sum reaches the draw, or -1.
  static int Roll(std::span<const float> weights);
};
