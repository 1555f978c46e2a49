#include "items/item_inventory.h"

#include <algorithm>

#include "core/time/late_fixed_update.h"
#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/stats/stat_components.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "items/item_factory.h"
#include "progression/challenges_tracker.h"

ItemInventory::ItemInventory() {
  postDamageDc.procCoefficient = 0;
  LateFixedUpdate::A_LateUpdate.Add(this, &ItemInventory::OnLateFixedUpdate);
  subscribed_ = true;
}

ItemInventory::~ItemInventory() {
  // A dropped inventory must not be called by the announcement any more.
  if (subscribed_) LateFixedUpdate::A_LateUpdate.Remove(this, &ItemInventory::OnLateFixedUpdate);
}

void ItemInventory::SortByTickPriority(std::vector<EItem>& list) const {
  DataManager* data = DataManager::Instance;
  auto priority = [&](EItem item) {
    std::shared_ptr<ItemData> found;
    if (data && data->TryGetItem(item, found) && found) return found->itemTickPriority;
    return 0;
  };
  std::stable_sort(list.begin(), list.end(), [&](EItem a, EItem b) { return priority(a) < priority(b); });
}

void ItemInventory::AddItem(EItem eItem) {
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_ITEMS) && eItem != EItem::CryptKey &&
      eItem != EItem::CageKey)
    return;
  auto it = items.find(eItem);
  if (it == items.end()) {
    std::unique_ptr<ItemBase> created = ItemFactory::CreateItem(eItem, this);
    created->Init();
    it = items.emplace(eItem, std::move(created)).first;
  }
  ItemBase& item = *it->second;
  item.AddAmount();
  if (std::find(itemsSorted.begin(), itemsSorted.end(), eItem) == itemsSorted.end()) {
    itemsSorted.push_back(eItem);
    SortByTickPriority(itemsSorted);
  }
  if (item.HasOnHitEffectProc() && itemsWithOnHitProcs.insert(eItem).second) {
    itemsWithOnHitSorted.push_back(eItem);
    SortByTickPriority(itemsWithOnHitSorted);
  }
  if (item.HasPreAttackProc()) itemsWithPreAttackProcs.insert(eItem);
  A_ItemAdded.Raise(eItem);
}

void ItemInventory::AddItem(EItem eItem, int count) {
  for (int i = 0; i < count; ++i) AddItem(eItem);
}

void ItemInventory::RemoveItem(EItem eItem, bool showEffect) {
  auto it = items.find(eItem);
  if (it == items.end()) return;
  ItemBase& item = *it->second;
  item.RemoveAmount();
  if (item.amount <= 0) {
    if (item.HasOnHitEffectProc()) {
      itemsWithOnHitProcs.erase(eItem);
      std::erase(itemsWithOnHitSorted, eItem);
    }
    if (item.HasPreAttackProc()) itemsWithPreAttackProcs.erase(eItem);
    item.Cleanup();
    items.erase(it);
    std::erase(itemsSorted, eItem);
  }
  A_ItemRemoved.Raise(eItem, showEffect);
}

ItemBase* ItemInventory::GetItem(EItem eItem) const {
  auto it = items.find(eItem);
  return it == items.end() ? nullptr : it->second.get();
}

int ItemInventory::GetAmount(EItem eItem) const {
  const ItemBase* item = GetItem(eItem);
  return item ? item->amount : 0;
}

int ItemInventory::GetUniqueItemsInRarity(EItemRarity rarity) const {
  DataManager* data = DataManager::Instance;
  if (!data) return 0;
  int count = 0;
  for (const auto& [eItem, item] : items) {
    std::shared_ptr<ItemData> found;
    if (data->TryGetItem(eItem, found) && found && found->rarity == rarity) ++count;
  }
  return count;
}

void ItemInventory::Tick() {
  if (MyTime::paused) return;
  for (EItem eItem : itemsSorted) {
    if (ItemBase* item = GetItem(eItem)) item->Tick();
  }
}

void ItemInventory::OnLateFixedUpdate() {
  if (MyTime::paused) return;
  for (auto& [eItem, item] : items) item->LateFixedUpdate();
}

StatComponents& ItemInventory::PreAttack(DamageContainer& dc, StatComponents& itemModifierStatComponents) {
  itemModifierStatComponents.Recycle();
  for (EItem eItem : itemsWithPreAttackProcs) {
    if (ItemBase* item = GetItem(eItem)) item->PreAttack(dc, itemModifierStatComponents);
  }
  return itemModifierStatComponents;
}

void ItemInventory::PostDamage(DamageContainer& dc) {
  if (dc.procCoefficient <= 0) return;
  postDamageDc.Copy(dc);
  int passes = GetAmount(EItem::OverpoweredLamp) + 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (EItem eItem : itemsWithOnHitSorted) {
      // The caller's record decides: a hit whose enemy is gone ends the pass.
      if (!dc.enemy) break;
      if (ItemBase* item = GetItem(eItem)) item->ProcOnHitEffects(postDamageDc);
    }
  }
}

void ItemInventory::BeforePlayerDamage(DamageContainer& dc) {
  for (EItem eItem : itemsSorted) {
    if (ItemBase* item = GetItem(eItem)) item->BeforePlayerDamage(dc);
  }
}

void ItemInventory::ApplyItemModifiers(EStat stat, StatAccumulator& acc) const {
  for (const auto& [eItem, item] : items) {
    if (!item) continue;
    auto it = item->statModifiers.find(stat);
    if (it == item->statModifiers.end()) continue;
    for (const StatModifier& m : it->second.GetModifiers()) acc.Apply(m);
  }
}

void ItemInventory::Cleanup() {
  if (subscribed_) {
    LateFixedUpdate::A_LateUpdate.Remove(this, &ItemInventory::OnLateFixedUpdate);
    subscribed_ = false;
  }
  for (auto& [eItem, item] : items) item->Cleanup();
  itemsWithOnHitProcs.clear();
}
