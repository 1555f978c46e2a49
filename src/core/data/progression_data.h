#pragma once
// Authored records of the meta progression that the registry indexes: achievements (quests), the
// main menu's shop items and the reward windows' encounter records. The services that act on them
// (unlocking, buying, showing offers) live with progression and the interface.
#include <memory>
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/data/unlockable_base.h"
#include "core/enums/display.h"
#include "core/enums/encounter.h"
#include "core/enums/shop.h"
#include "engine/text/enum.h"

#define QR_EACHIEVEMENTTYPE(X) \
  X(General, 0) X(Characters, 1) X(Weapons, 2) X(Challenges, 3) X(Items, 4) X(Tomes, 5) X(Skins, 6) X(Hats, 7)
QR_ENUM(EAchievementType, int32_t, QR_EACHIEVEMENTTYPE)

#define QR_EENCOUNTEREFFECT(X) X(StatChange, 0) X(EGold, 1) X(EHealth, 2) X(StatChangeBalanceShrine, 3)
QR_ENUM(EEncounterEffect, int32_t, QR_EENCOUNTEREFFECT)

struct MyAchievement {
  virtual ~MyAchievement() = default;

  LocalizedText localizedName;
  LocalizedText localizedDescription;
  bool isEnabled = true;  // a disabled achievement is not indexed and counts as unlocked
  bool isHidden = false;
  std::string internalName;  // "a_" + camel case
  std::string statName;      // completes by itself once this lifetime statistic reaches targetValue
  int targetValue = 0;
  float targetValueFloat = 0;
  std::string targetValueString;
  std::string icon;
  int sortingOrder = 0;
  EAchievementDifficulty difficulty = EAchievementDifficulty::Easy;
  EAchievementType achievementType = EAchievementType::General;
  std::vector<LocalizationKey> serializedLocalizationKeys;
  int achIteration = 0;
  bool useIterations = false;
  // Not authored: set while the registry loads. A later call replaces it.
  const UnlockableBase* unlockable = nullptr;

  void SetUnlockable(const UnlockableBase* u) { unlockable = u; }
  bool IsUnlocked() const;
  // The title: the localized name (with " " + iteration + 1 when iterations are used), else the
  // unlockable's name, else empty.
  virtual std::string GetDisplayName() const;
  // The description's named arguments: first "value" when a target is used (a non-zero
  // targetValueFloat, else a non-empty targetValueString, else targetValue with group
  // separators), then the authored keys in list order.
  NamedArguments GetKeys() const;
  bool IsUsingTargetValue() const {
    return targetValue != 0 || targetValueFloat != 0 || !targetValueString.empty();
  }
  // The localized description formatted with GetKeys(); empty when none is set.
  std::string GetUnlockDescription() const;
  // What must be done, as requirement lists show it.
  virtual std::string GetUnlockRequirement() const { return GetUnlockDescription(); }
  // "<sprite name=unlock> " + the unlockable's kind + " - " + its name; empty without one.
  std::string GetUnlockedString() const;
  // The silver reward with the silver sprite and word.
  std::string GetRewardString() const;
  // Silver paid for completing it: Medium 2, Hard 4, Cooked 8, otherwise 1.
  int GetSilverReward() const;
  bool IsCompleted() const { return IsUnlocked(); }
  // Its reward was claimed (the progression file names it).
  bool IsClaimed() const;
  bool IsTrackingStat() const { return !statName.empty(); }
  // Tracked: the lifetime statistic over targetValue, in 0..1 (a target of 0 or less is reached);
  // otherwise 1 when unlocked, else 0.
  float GetProgress() const;
  // Tracked: the statistic rounded half to even; otherwise 1 when unlocked, else 0.
  int GetCurrentValue() const;
  bool IsHiddenInMenus() const { return isHidden && !IsUnlocked(); }
  // Enabled and not hidden; a skin's quest also needs its character unlocked, a challenge its map
  // unlocked and its tier won.
  bool IsVisible() const;
  // Negative, zero or positive: sortingOrder, then the unlockables' own order (when both have
  // one), then internalName, then the reward; the same object 0, any before none.
  virtual int CompareTo(const MyAchievement* other) const;
  // The unlockable's icon when one is attached, else the achievement's own.
  std::string GetIcon() const;

 protected:
  // Whether a record of type Challenges shows: only a challenge's own record knows its map and tier.
  virtual bool IsChallengeVisible() const { return false; }
};

class ShopItemData : public UnlockableBase {
 public:
  EShopItem eShopItem = EShopItem::Refresh;
  std::string icon;
  int maxLevel = 1;
  std::shared_ptr<MyAchievement> unlockRequirement;
  bool canRefund = true;
  float value = 0;  // effect per level
  int sortingOrder = 0;
  int linearIncrease = 0;
  float exponentialMultiplier = 1;

  int GetLevel() const;
  // price for level 0; else round-half-even(exponentialMultiplier^level x price) + level x linearIncrease.
  int GetLevelPrice(int level) const;
  int GetPrice() const override { return GetLevelPrice(GetLevel()); }
  // What selling the last level pays back: the price paid for it.
  int GetRefundPrice() const { return GetLevelPrice(GetLevel() - 1); }
  bool CanRefund() const { return canRefund && GetLevel() > 0; }
  // Weapon and tome slots grow with their two slot quests; every other item has maxLevel.
  int GetMaxLevel() const;
  bool IsMaxLevel() const { return GetLevel() >= GetMaxLevel(); }
  int CompareTo(const UnlockableBase* other) const override;
  // Below the maximum level and the saved silver covers the next level.
  bool CanBuy() const override;
  std::string GetIcon() const override { return icon; }
  const MyAchievement* GetUnlockRequirement() const override { return unlockRequirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return nullptr; }
  std::string GetUnlockableTypeDisplayString() const override;
  std::string GetInternalName() const override;
};

// One effect of an encounter offer. Its texts are rich text; a float printed as text uses the
// shortest general form ("50", "0.25").
struct EffectStat {
  EEncounterEffect effectType = EEncounterEffect::StatChange;
  StatModifierPtr statModifier;
  bool permanent = true;
  float duration = 0;
  float value = 0;  // gold factor (EGold) or fraction of maximum health (EHealth); < 0 is a loss
  bool isPositiveEffect = true;

  std::string GetDescription() const;
  std::string GetShortDescription() const;
  std::string GetColor() const;
  std::string GetStatDescription(const std::string& color) const;
  std::string GetEffectNumber() const;
  std::string GetEffectName() const;
  // EGold: value x the chest price; otherwise value.
  float GetValue() const;
  void ApplyEffect() const;
  void HealthEffect() const;
  // A loss of gold is refused unless the gold covers what ApplyEffect takes; a loss of health
  // unless the player keeps some.
  bool CanApplyEffect(std::string& reason) const;
};

struct EncounterOffer {
  ERarity rarity = ERarity::Common;
  std::vector<EffectStat> effects;

  std::string GetEffectsDescription() const;
  // The reason of the first effect that cannot apply; empty when the offer can be accepted.
  bool CanAccept(std::string& reason) const;
  void ApplyEffects(bool showInScoreUi) const;
};

struct EncounterData {
  EEncounter encounterType = EEncounter::Levelup;
  std::vector<EncounterOffer> offers;  // for kinds without generated offers
  LocalizedText localizedName;
  LocalizedText localizedDescription;

  std::string GetName() const;
  std::string GetDescription() const;
  // Balance shrines and charge shrines draw fresh offers (the Wrench scales a charge shrine's
  // copies, never the authored data); every other kind gives its authored offers.
  std::vector<EncounterOffer> GetOffers() const;
  bool HasRarity() const { return encounterType == EEncounter::RandomStats; }
};
