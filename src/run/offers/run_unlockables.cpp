/*
 * Keeps a run's item pools in step with what the player picks up, loses and banishes. Init
 * subscribes the handlers, and OnNewRunStarted then replaces the four run tables and fills the
 * pools from the registry. After that a pick-up that reaches a limit takes the item out of its
 * pool, and a loss can bring it back. The tables are null until the first run starts, so the
 * methods test them before use.
 */
#include "run/offers/run_unlockables.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "run/run/game_manager.h"
#include "items/item_inventory.h"
#include "progression/my_achievements.h"

namespace {

// Copies the player holds now; 0 without a player.
int HeldAmount(EItem item) {
  ItemInventory* items = ItemInventory::PlayerItems();
  return items ? items->GetAmount(item) : 0;
}

std::shared_ptr<ItemData> ItemDataOf(EItem item) {
  DataManager* data = DataManager::Instance;
  std::shared_ptr<ItemData> found;
  if (data) data->TryGetItem(item, found);
  return found;
}

void RemoveFromPool(const ItemData& item) {
  if (!RunUnlockables::availableItems) return;
  auto& pool = (*RunUnlockables::availableItems)[item.rarity];
  // Matches by address, so the argument must be the very object the pool holds; an equal copy
  // would remove nothing. All matching entries go, duplicates included.
  std::erase_if(pool, [&](const std::shared_ptr<ItemData>& p) { return p.get() == &item; });
}

}  // namespace

void RunUnlockables::Init() {
  // Cleanup mirrors these subscriptions. A handler added here needs its Remove there, or it keeps
  // being called.
  GameManager::A_RunStarted.Add(&RunUnlockables::OnNewRunStarted);
  MyAchievements::A_Unlocked.Add(&RunUnlockables::OnAchievementUnlocked);
  ItemInventory::A_ItemAdded.Add(&RunUnlockables::OnItemAdded);
  ItemInventory::A_ItemRemoved.Add(&RunUnlockables::OnItemRemoved);
}

void RunUnlockables::Cleanup() {
  GameManager::A_RunStarted.Remove(&RunUnlockables::OnNewRunStarted);
  MyAchievements::A_Unlocked.Remove(&RunUnlockables::OnAchievementUnlocked);
  ItemInventory::A_ItemAdded.Remove(&RunUnlockables::OnItemAdded);
  ItemInventory::A_ItemRemoved.Remove(&RunUnlockables::OnItemRemoved);
}

void RunUnlockables::OnNewRunStarted() {
  banishedItems = std::make_unique<std::set<const ItemData*>>();
  banishedUpgradables = std::make_unique<std::set<const UnlockableBase*>>();
  availableItems = std::make_unique<std::map<EItemRarity, std::vector<std::shared_ptr<ItemData>>>>();
  numItemsPickedupThisRun = std::make_unique<std::map<EItem, int>>();
  // Indexing creates the entry, so each rarity has a pool even when no item lands in it.
  for (const auto& entry : engine::EnumEntries<EItemRarity>()) (*availableItems)[entry.value];

  if (DataManager* data = DataManager::Instance) {
    for (const auto& item : data->unsortedItems) {
      if (item && item->inItemPool && MyAchievements::IsAvailable(item.get())) AddItemToPool(item);
    }
  }
  // Raised last, so listeners find the pools already filled. Without a registry it is still
  // raised, with empty pools.
  A_Inited.Raise();
}

void RunUnlockables::AddItemToPool(const std::shared_ptr<ItemData>& item) {
  // Duplicates are not checked here. A caller that might add an item twice asks IsInPool first, as
  // OnItemRemoved does; a second entry would give the item two places in its pool.
  if (!item || !availableItems) return;
  (*availableItems)[item->rarity].push_back(item);
}

bool RunUnlockables::IsInPool(const ItemData* item) {
  if (!item || !availableItems) return false;
  const auto& pool = (*availableItems)[item->rarity];
  return std::any_of(pool.begin(), pool.end(), [&](const std::shared_ptr<ItemData>& p) { return p.get() == item; });
}

void RunUnlockables::OnItemAdded(EItem eItem) {
  if (!numItemsPickedupThisRun) return;
  // Counted before the limits are tested: with a maxAmountPerRun of 3, the third pick-up gives 3
  // and takes the item out at once. Losing a copy does not lower this count.
  int picked = ++(*numItemsPickedupThisRun)[eItem];
  std::shared_ptr<ItemData> item = ItemDataOf(eItem);
  if (!item) return;
  // A limit of 0 or less means there is none. The two limits are independent, and reaching either
  // one is enough.
  bool heldFull = item->maxAmount > 0 && HeldAmount(eItem) >= item->maxAmount;
  bool runFull = item->maxAmountPerRun > 0 && picked >= item->maxAmountPerRun;
  if (heldFull || runFull) RemoveFromPool(*item);
}

void RunUnlockables::OnItemRemoved(EItem eItem, bool) {
  std::shared_ptr<ItemData> item = ItemDataOf(eItem);
  // The per-run pick-up count is not consulted: losing a copy frees only the holding limit.
  if (!item || item->maxAmount <= 0) return;
  // Acts just on the step below full: with a maxAmount of 5, the loss that leaves 4 copies puts
  // the item back, and one that leaves 3 does nothing.
  if (HeldAmount(eItem) == item->maxAmount - 1 && !IsInPool(item.get())) AddItemToPool(item);
}

// An unlock during a run leaves the pools as they are; the next run start checks availability
// afresh.
void RunUnlockables::OnAchievementUnlocked(const MyAchievement*) {}

void RunUnlockables::BanishItem(const std::shared_ptr<ItemData>& item) {
  if (!item) return;
  if (banishedItems) banishedItems->insert(item.get());
  RemoveFromPool(*item);
}

void RunUnlockables::BanishUpgradable(const UnlockableBase* upgradable) {
  // Only noted here: UnlockUtility filters its lists against this set on each call. The set holds
  // raw pointers and keeps no object alive.
  if (upgradable && banishedUpgradables) banishedUpgradables->insert(upgradable);
}
