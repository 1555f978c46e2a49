/*
 * Answers what menus ask about quests and shop items: title, description, progress, visibility,
 * order, price and level cap. The records hold authored data, while unlock state, lifetime
 * statistics, claimed rewards, silver and bought levels are read through DataServices at each
 * call, so the answers follow the save without a refresh. A quest leans on its attached unlockable
 * for a missing title, for its icon and for part of its order. The slot items of the shop lean on
 * quests in turn, because their level cap is counted from quests looked up in DataManager.
 */
#include "core/data/progression_data.h"

#include <algorithm>
#include <cmath>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "engine/math/math.h"
#include "engine/text/text.h"

bool MyAchievement::IsUnlocked() const { return DataServices::IsAchievementUnlocked(*this); }

std::string MyAchievement::GetDisplayName() const {
  if (!localizedName.IsSet()) return unlockable ? unlockable->GetName() : std::string();
  std::string title = DataServices::Localize(localizedName.table, localizedName.key);
  if (title.empty()) return unlockable ? unlockable->GetName() : std::string();
  // achIteration counts from 0, so iteration 2 of "Slayer" reads "Slayer 3". The fallback names
  // above have already returned and carry no number.
  if (useIterations) {
    title += ' ';
    title += std::to_string(achIteration + 1);
  }
  return title;
}

NamedArguments MyAchievement::GetKeys() const {
  NamedArguments keys;
  if (IsUsingTargetValue()) {
    std::string value;
    if (targetValueFloat != 0)
      value = engine::Format("{0}", targetValueFloat);
    else if (!targetValueString.empty())
      value = targetValueString;
    else
      value = engine::Format("{0:N0}", targetValue);
    // "value" goes in ahead of the authored keys because FormatNamed keeps the first of a repeated
    // key; an authored "value" therefore cannot replace the target.
    keys.emplace_back("value", std::move(value));
  }
  for (auto& entry : LocalizedArguments(serializedLocalizationKeys)) keys.push_back(std::move(entry));
  return keys;
}

std::string MyAchievement::GetUnlockDescription() const {
  if (!localizedDescription.IsSet()) return {};
  const std::string text = DataServices::Localize(localizedDescription.table, localizedDescription.key);
  if (text.empty()) return {};
  return FormatNamed(text, GetKeys());
}

std::string MyAchievement::GetUnlockedString() const {
  if (!unlockable) return {};
  return "<sprite name=unlock> " + unlockable->GetUnlockableTypeDisplayString() + " - " +
         unlockable->GetName();
}

std::string MyAchievement::GetRewardString() const {
  return engine::Format("<size=110%><sprite name=silver></size> {0} {1}", GetSilverReward(),
                        DataServices::Localize("Other", "SILVER", "Silver"));
}

float MyAchievement::GetProgress() const {
  if (!IsTrackingStat()) return IsUnlocked() ? 1.0f : 0.0f;
  // The watcher completes a target of 0 or less at once; dividing by it would give no number.
  if (targetValue <= 0) return 1.0f;
  // The cast keeps the fraction: a statistic of 30 with a target of 120 gives 0.25, and 150 is
  // clamped to 1.
  const float progress = DataServices::GetLifetimeStat(statName) / static_cast<float>(targetValue);
  // NaN is caught first because std::clamp would hand it through unchanged.
  return std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
}

int MyAchievement::GetCurrentValue() const {
  if (!IsTrackingStat()) return IsUnlocked() ? 1 : 0;
  // Not capped at the target: a statistic of 150 with a target of 120 gives 150 here, while
  // GetProgress stops at 1.
  return engine::Mathf::RoundToInt(DataServices::GetLifetimeStat(statName));
}

bool MyAchievement::IsVisible() const {
  // A quest marked hidden passes this test once it is unlocked, since IsHiddenInMenus then turns
  // false.
  if (!isEnabled || IsHiddenInMenus()) return false;
  switch (achievementType) {
    case EAchievementType::Skins: {
      // A skin's quest waits for its character; a quest of this tab that unlocks no skin shows.
      const auto* skin = dynamic_cast<const SkinData*>(unlockable);
      if (!skin) return true;
      // A character the registry lacks cannot be unlocked, so its skins' quests stay hidden.
      const DataManager* data = DataManager::Instance;
      // Starts out null, so a missing registry ends in the same hidden result as a missing
      // character.
      std::shared_ptr<CharacterData> character;
      if (data) data->TryGetCharacterData(skin->character, character);
      return character && DataServices::IsUnlockableUnlocked(*character);
    }
    case EAchievementType::Challenges:
      return IsChallengeVisible();
    default:
      return true;
  }
}

int MyAchievement::CompareTo(const MyAchievement* other) const {
  if (other == this) return 0;
  if (other == nullptr) return 1;
  // Lower sortingOrder comes first, the reverse of ShopItemData. A later key is looked at only on
  // a tie: orders 1 and 5 return -1 whatever the names are.
  if (const int byOrder = CompareValues(sortingOrder, other->sortingOrder)) return byOrder;
  if (unlockable && other->unlockable)
    if (const int byUnlockable = unlockable->CompareTo(other->unlockable)) return byUnlockable;
  // std::string::compare promises only a sign, so the result is brought to -1 or 1 like those of
  // CompareValues.
  if (const int byName = internalName.compare(other->internalName)) return byName < 0 ? -1 : 1;
  return CompareValues(GetSilverReward(), other->GetSilverReward());
}

bool MyAchievement::IsClaimed() const {
  // The claim lookup is a hook that may be unset; the quest then counts as unclaimed.
  return DataServices::isAchievementClaimed && DataServices::isAchievementClaimed(internalName);
}

std::string MyAchievement::GetIcon() const { return unlockable ? unlockable->GetIcon() : icon; }

int MyAchievement::GetSilverReward() const {
  switch (difficulty) {
    case EAchievementDifficulty::Medium: return 2;
    case EAchievementDifficulty::Hard: return 4;
    case EAchievementDifficulty::Cooked: return 8;
    default: return 1;
  }
}

int ShopItemData::GetLevel() const {
  return DataServices::getShopItemLevel ? DataServices::getShopItemLevel(eShopItem) : 0;
}

int ShopItemData::GetLevelPrice(int level) const {
  if (level == 0) return price;
  // The level is the one already owned, so the result is the cost of the next one. With price 10,
  // multiplier 2 and linearIncrease 3, level 2 costs 4 x 10 + 2 x 3 = 46. Only the exponential
  // part is rounded; the linear part is added as a whole number.
  const float scaled = std::pow(exponentialMultiplier, static_cast<float>(level)) * static_cast<float>(price);
  return engine::Mathf::RoundToInt(scaled) + level * linearIncrease;
}

int ShopItemData::GetMaxLevel() const {
  const char* first = nullptr;
  const char* second = nullptr;
  if (eShopItem == EShopItem::Tomes) {
    first = "a_tomeSlots";
    second = "a_tomeSlots2";
  } else if (eShopItem == EShopItem::Weapons) {
    first = "a_weaponSlots";
    second = "a_weaponSlots2";
  } else {
    return maxLevel;
  }
  const DataManager* data = DataManager::Instance;
  int level = 0;
  // The cap is the number of unlocked quests, 0 to 2, in whichever order they were completed. With
  // neither unlocked it is 0, so CanBuy refuses even the first level. A quest that cannot be found
  // adds nothing.
  for (const char* name : {first, second}) {
    const auto achievement = data ? data->GetAchievement(name) : nullptr;
    if (achievement && achievement->IsUnlocked()) ++level;
  }
  return level;
}

bool ShopItemData::CanBuy() const {
  return GetLevel() < GetMaxLevel() && DataServices::GetSilver() >= GetPrice();
}

int ShopItemData::CompareTo(const UnlockableBase* other) const {
  if (other == nullptr) return 1;
  if (const auto* shop = dynamic_cast<const ShopItemData*>(other)) {
    // Higher sortingOrder first.
    if (const int byOrder = CompareValues(shop->sortingOrder, sortingOrder)) return byOrder;
  }
  // Reached on equal sortingOrder or against another kind of unlockable. GetPrice depends on the
  // owned level, so buying a level can move an item among its equals; a list sorted earlier does
  // not follow by itself.
  return CompareValues(GetPrice(), other->GetPrice());
}

std::string ShopItemData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "SHOP_ITEM", "Shop item");
}

std::string ShopItemData::GetInternalName() const { return std::string(engine::EnumName(eShopItem)); }
