/*
 * Turns weights into rarities for upgrade offers, items and the shady guy. Each roll fills or
 * takes a weight list ordered from common to rare, shifts it by luck in place, then walks it with
 * one random draw. The resulting index is mapped back to an enum, with Common as the answer when
 * the walk finds nothing.
 */
#include "core/offers/rarity.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/data/item_data.h"
#include "engine/random/random.h"

// Luck must stay above -1 for the logarithm to be finite; luck 0 gives a = 0 and leaves the
// proportions alone.
void Rarity::CalculateRarityWeights(std::span<float> rarityWeights, float luck) {
  const float a = std::log(luck + 1.0f);
  const int n = static_cast<int>(rarityWeights.size());
  float sum = 0;
  for (int i = 0; i < n; ++i) {
    // With four weights and luck 1, a is about 0.693 and each step below the rarest multiplies by
    // about 0.656, so the commonest keeps about 0.28 of its weight.
    rarityWeights[i] *= std::pow(1.5f, a * -1.5f * static_cast<float>(n - 1 - i));
    sum += rarityWeights[i];
  }
  for (float& w : rarityWeights) w /= sum;
}

int Rarity::Roll(std::span<const float> weights) {
  const float r = engine::Random::value();
  float running = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    running += weights[i];
    if (r <= running) return static_cast<int>(i);
  }
  // Reached with no weights, or when float rounding leaves the final sum just below a draw near 1.
  return -1;
}

ERarity Rarity::GetUpgradeOfferRarity(float luck) {
  std::array<float, 5> weights{1.5f, 0.3f, 0.15f, 0.04f, 0.0085f};
  CalculateRarityWeights(weights, luck);
  int i = Roll(weights);
  return i < 0 ? ERarity::Common : static_cast<ERarity>(static_cast<int>(ERarity::Common) + i);
}

EItemRarity Rarity::GetItemRarity(float luck) {
  constexpr std::array<EItemRarity, 4> kRarities{EItemRarity::Common, EItemRarity::Rare, EItemRarity::Epic,
                                                 EItemRarity::Legendary};
  constexpr std::array<float, 4> kWeights{70, 15, 6, 1.5f};
  std::array<EItemRarity, 4> kept{};
  std::array<float, 4> weights{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kRarities.size(); ++i) {
    if (!hasAvailableItems || !hasAvailableItems(kRarities[i])) continue;
    // Packing the kept rarities together also shortens the luck steps: with only Common and
    // Legendary left, Common is one step from the top, not three.
    kept[n] = kRarities[i];
    weights[n] = kWeights[i];
    ++n;
  }
  if (n == 0) return EItemRarity::Common;
  std::span<float> used(weights.data(), n);
  CalculateRarityWeights(used, luck);
  int i = Roll(used);
  return i < 0 ? EItemRarity::Common : kept[static_cast<std::size_t>(i)];
}

EItemRarity Rarity::GetShadyGuyRarity(float luck, std::span<float> customWeights) {
  std::array<float, 4> defaults{1, 0.5f, 0.25f, 0.125f};
  // A list of any other length is ignored. A caller's list comes back shifted and normalised, so
  // passing it again applies luck twice.
  std::span<float> weights = customWeights.size() == 4 ? customWeights : std::span<float>(defaults);
  CalculateRarityWeights(weights, luck);
  int i = Roll(weights);
  return i < 0 ? EItemRarity::Common : static_cast<EItemRarity>(i);
}

float Rarity::GetMultiplier(ERarity rarity) {
  switch (rarity) {
    case ERarity::Uncommon: return 1.2f;
    case ERarity::Rare: return 1.4f;
    case ERarity::Epic: return 1.6f;
    case ERarity::Legendary: return 2.0f;
    default: return 1.0f;
  }
}
