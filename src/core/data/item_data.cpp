/*
 * Gives items their description, rarity colour, sort order and labels; the description goes
 * through a behaviour object that GetDummyItem caches.
 */
#include "core/data/item_data.h"

#include "core/data/data_services.h"
#include "core/util/my_color_utility.h"
#include "engine/text/text.h"

std::shared_ptr<ItemBase> ItemData::GetDummyItem() const {
  // The cache is mutable so that const callers can fill it. While createItem is not installed
  // nothing is stored, and the next call tries again.
  if (!dummyItem && DataServices::createItem) dummyItem = DataServices::createItem(*this);
  return dummyItem;
}

engine::Color ItemData::GetColor() const { return MyColorUtility::GetItemRarityColor(rarity); }

int ItemData::CompareTo(const UnlockableBase* other) const {
  if (other == nullptr) return 1;
  if (const auto* item = dynamic_cast<const ItemData*>(other)) {
    // Only two items compare by rarity; equal rarities, or another kind of unlockable, fall
    // through to price.
    if (const int byRarity = CompareValues(rarity, item->rarity)) return byRarity;
  }
  return CompareValues(GetPrice(), other->GetPrice());
}

std::string ItemData::GetDescription() const {
  const std::string localized = UnlockableBase::GetDescription();
  const auto dummy = GetDummyItem();
  if (dummy && DataServices::describeItem) return DataServices::describeItem(*dummy, localized);
  return localized;
}

std::string ItemData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "ITEM", "Item");
}

std::string ItemData::GetInternalName() const { return engine::Format("{0}", eItem); }
