#include "core/data/progression_data.h"

#include <cmath>

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "engine/math/math.h"

bool MyAchievement::IsUnlocked() const { return DataServices::IsAchievementUnlocked(*this); }

std::string MyAchievement::GetDisplayName() const {
  if (!localizedName.IsSet()) return unlockable ? unlockable->GetName() : std::string();
  std::string title = DataServices::Localize(localizedName.table, localizedName.key);
  if (title.empty()) return unlockable ? unlockable->GetName() : std::string();
  if (useIterations) {
    title += ' ';
    title += std::to_string(achIteration + 1);
  }
  return title;
}

std::string MyAchievement::GetUnlockDescription() const {
  if (!localizedDescription.IsSet()) return {};
  std::string out = DataServices::Localize(localizedDescription.table, localizedDescription.key);
  for (const LocalizationKey& arg : serializedLocalizationKeys) {
    const std::string placeholder = "{" + arg.key + "}";
    const std::string value = DataServices::Localize(arg.localizedValue.table, arg.localizedValue.key);
    for (std::size_t at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder, at + value.size()))
      out.replace(at, placeholder.size(), value);
  }
  return out;
}

bool MyAchievement::IsClaimed() const {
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
  for (const char* name : {first, second}) {
    const auto achievement = data ? data->GetAchievement(name) : nullptr;
    if (achievement && achievement->IsUnlocked()) ++level;
  }
  return level;
}

int ShopItemData::CompareTo(const UnlockableBase* other) const {
  if (other == nullptr) return 1;
  if (const auto* shop = dynamic_cast<const ShopItemData*>(other)) {
    // Higher sortingOrder first.
    if (const int byOrder = CompareValues(shop->sortingOrder, sortingOrder)) return byOrder;
  }
  return CompareValues(GetPrice(), other->GetPrice());
}

std::string ShopItemData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "SHOP_ITEM", "Shop item");
}

std::string ShopItemData::GetInternalName() const { return std::string(engine::EnumName(eShopItem)); }
