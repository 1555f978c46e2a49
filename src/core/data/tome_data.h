#pragma once
#include <memory>
#include <string>

#include "core/data/stat_modifier.h"
#include "core/data/unlockable_base.h"
#include "core/data/weapon_data.h"
#include "core/enums/tome.h"

class TomeData : public UnlockableBase, public IUpgradable {
 public:
  ETome eTome = ETome::Damage;
  std::string description;
  StatModifierPtr statModifier = std::make_shared<StatModifier>();  // what one level adds
  std::string icon;
  std::shared_ptr<UpgradeData> upgradeData;
  std::shared_ptr<MyAchievement> AchievementRequirement;

  // Chaos, Gambler and Hoarder change no single stat.
  bool IsSpecial() const { return eTome >= ETome::Balance && eTome <= ETome::Hoarder; }

  // UnlockableBase
  std::string GetName() const override { return UnlockableBase::GetName(); }
  std::string GetDescription() const override;
  std::string GetIcon() const override { return icon; }
  const MyAchievement* GetUnlockRequirement() const override { return AchievementRequirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return nullptr; }
  std::string GetUnlockableTypeDisplayString() const override;
  std::string GetInternalName() const override;

  // IUpgradable
  std::string GetUpgradeDescription(int level, const StatModifierList& upgradeOffer, ERarity rarity) const override;
  int GetLevel() const override;
  int GetMaxLevel() const override;
  // Balance: nothing. New: the asset's own modifier object (so the first level shares it). Other
  // rarities: a fresh modifier scaled by the rarity.
  StatModifierList GetUpgradeOffer(ERarity rarity) const override;
};

// value x the rarity's factor (Uncommon 1.2, Rare 1.4, Epic 1.6, Legendary 2, else 1), rounded in
// double precision to `decimals` places with ties to even.
float RarityScaledValue(float value, ERarity rarity, int decimals);
