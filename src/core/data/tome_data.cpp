/*
 * Supplies a tome's texts, levels and level-up offer. GetUpgradeOffer turns the tome's one
 * modifier and a rarity into a list, which GetUpgradeDescription can then put into words. Balance,
 * Chaos, Gambler and Hoarder branch off early in both description methods, because a line about a
 * single stat would not fit them. Richer wording and the current level come through DataServices
 * hooks; without them the text is plain or authored and the level is 0.
 */
#include "core/data/tome_data.h"

#include <cmath>

#include "core/data/data_services.h"
#include "engine/text/text.h"

float RarityScaledValue(float value, ERarity rarity, int decimals) {
  double factor = 1.0;
  switch (rarity) {
    case ERarity::Uncommon: factor = 1.2; break;
    case ERarity::Rare: factor = 1.4; break;
    case ERarity::Epic: factor = 1.6; break;
    case ERarity::Legendary: factor = 2.0; break;
    // Factor 1 still goes through the rounding below: 0.125 with 2 decimals becomes 12.5, then 12,
    // then 0.12.
    default: break;
  }
  // The product is formed in single precision, then rounded as a double.
  const double product = static_cast<double>(value * static_cast<float>(factor));
  const double scale = std::pow(10.0, decimals);
  // nearbyint follows the current rounding mode, ties to even by default, where std::round would
  // move ties away from zero.
  return static_cast<float>(std::nearbyint(product * scale) / scale);
}

namespace {

std::string StatName(EStat stat) {
  return DataServices::Localize("Stats", engine::Format("{0}_NAME", stat), engine::Format("{0}", stat));
}

std::string StatDescription(EStat stat) {
  return DataServices::Localize("Stats", engine::Format("{0}_DESC", stat), StatName(stat));
}

}  // namespace

std::string TomeData::GetDescription() const {
  if (eTome == ETome::Chaos || eTome == ETome::Gambler || eTome == ETome::Hoarder) return UnlockableBase::GetDescription();
  if (eTome == ETome::Balance) {
    // No offer is being described here, so New stands for the rarity; GetUpgradeDescription passes
    // the real one.
    if (DataServices::describeSpecialTome) return DataServices::describeSpecialTome(*this, ERarity::New);
    return UnlockableBase::GetDescription();
  }
  const EStat stat = statModifier ? statModifier->stat : EStat::MaxHealth;
  return engine::Format("+{0} - {1}", StatName(stat), StatDescription(stat));
}

std::string TomeData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "TOME_BOOK", "Tome");
}

std::string TomeData::GetInternalName() const { return engine::Format("{0}", eTome); }

std::string TomeData::GetUpgradeDescription(int level, const StatModifierList& upgradeOffer, ERarity rarity) const {
  if (eTome == ETome::Chaos || eTome == ETome::Gambler || eTome == ETome::Hoarder) return GetDescription();
  if (eTome == ETome::Balance) {
    if (DataServices::describeSpecialTome) return DataServices::describeSpecialTome(*this, rarity);
    return GetDescription();
  }
  // The first level is worded from the tome's own modifier, the same object a New offer hands out;
  // upgradeOffer is not read.
  if (level <= 0) {
    if (DataServices::describeTomeModifier && statModifier)
      return DataServices::describeTomeModifier(*statModifier, *this, "#ffffff");
    return statModifier ? engine::Format("+{0} {1}", statModifier->modification, statModifier->stat) : std::string();
  }
  if (DataServices::describeTomeUpgrade) return DataServices::describeTomeUpgrade(upgradeOffer, *this);
  std::string out;
  for (const auto& m : upgradeOffer) {
    if (!m) continue;
    // The break goes before each line but the first, so skipped null entries leave no blank lines.
    if (!out.empty()) out += "\n";
    out += engine::Format("+{0} {1}", m->modification, m->stat);
  }
  return out;
}

int TomeData::GetLevel() const { return DataServices::getTomeLevel ? DataServices::getTomeLevel(eTome) : 0; }

int TomeData::GetMaxLevel() const { return DataServices::GetTomeMaxLevel(); }

StatModifierList TomeData::GetUpgradeOffer(ERarity rarity) const {
  if (eTome == ETome::Balance || !statModifier) return {};
  if (rarity == ERarity::New) return {statModifier};
  // Scaling goes into a new object because the tome's modifier is shared: 10 at Legendary offers
  // 20 while the tome keeps 10 for later offers.
  return {MakeStatModifier(statModifier->stat, statModifier->modifyType,
                           RarityScaledValue(statModifier->modification, rarity, 2))};
}
