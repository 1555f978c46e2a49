#include "core/offers/upgrade_offer.h"

#include <algorithm>
#include <cmath>

#include "core/offers/rarity.h"
#include "core/util/my_random.h"
#include "engine/random/random.h"

StatModifierList UpgradeOffer::GetUpgradeOffer(const UpgradeData& data, ERarity rarity, EWeapon, int anvils) {
  const float multiplier = Rarity::GetMultiplier(rarity);
  StatModifierList candidates;
  for (const auto& m : data.upgradeModifiers)
    if (m) candidates.push_back(m);
  // Configured data always has a candidate; without one there is nothing to offer rather than a
  // draw from an empty list.
  if (candidates.empty()) return {};

  const int count = static_cast<int>(candidates.size());
  const int pairOrSingle = count >= 2 ? 2 : 1;
  int number = pairOrSingle;
  // The coin is tossed for Common offers only, and from the engine's random source.
  if (rarity == ERarity::Common) number = engine::Random::Range(0, 2) == 1 ? pairOrSingle : 1;
  const int extra = std::min(anvils, count - number);
  if (extra > 0) number += extra;

  StatModifierList offer;
  offer.reserve(static_cast<std::size_t>(number));
  for (int i = 0; i < number; ++i) {
    const int index = MyRandom::Get().Next(0, static_cast<int>(candidates.size()));
    offer.push_back(GetRandomModifier(*candidates[static_cast<std::size_t>(index)], multiplier));
    candidates.erase(candidates.begin() + index);
  }
  return offer;
}

StatModifierPtr UpgradeOffer::GetRandomModifier(const StatModifier& randomModifier, float multiplier) {
  const double product = static_cast<double>(randomModifier.modification * multiplier);
  const float rounded = static_cast<float>(std::nearbyint(product * 100.0) / 100.0);
  return MakeStatModifier(randomModifier.stat, randomModifier.modifyType, rounded);
}
