/*
 * Works out what the stage player may still take and draws the contents of the level-up, moai and
 * shady merchant screens. Slot and maximum-level questions look the inventory up through MyPlayer
 * on each call, so they follow the current player and keep no state here. The level-up draw sorts
 * candidates into held and new ones, using the slot tests for the new. Both item draws work on a
 * private copy of the unlocked pools, roll a rarity from luck and then take an item of that rarity
 * out of the copy.
 */
#include "run/inventory/inventory_utility.h"

#include <algorithm>
#include <map>
#include <typeinfo>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/data/tome_data.h"
#include "core/data/weapon_data.h"
#include "core/offers/rarity.h"
#include "run/offers/run_unlockables.h"
#include "run/offers/unlock_utility.h"
#include "core/stats/player_stats.h"
#include "core/util/my_random.h"
#include "engine/random/random.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "items/item_inventory.h"
#include "items/item_level_cap.h"
#include "player/my_player.h"
#include "progression/challenges_tracker.h"

namespace {

// Null both without a player and for a player that has no inventory yet; callers test for it
// before reading on.
PlayerInventory* StagePlayerInventory() {
  MyPlayer* player = MyPlayer::Instance.get();
  return player ? player->inventory.get() : nullptr;
}

// The challenge is tested first, so bought levels count for nothing under it. Without the registry
// or the shop record the level stays 0, which still gives 2 slots; a bought level of 2 gives 4.
int ShopSlots(EShopItem item) {
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_MINIMALIST)) return 1;
  int level = 0;
  if (DataManager* data = DataManager::Instance)
    if (const auto* shop = data->shopItems().Find(item)) level = (*shop)->GetLevel();
  return level + 2;
}

using ItemPools = std::map<EItemRarity, std::vector<std::shared_ptr<ItemData>>>;

// Draws remove items from this copy only, so one screen never offers an item twice.
ItemPools CopyPools(bool withGoldenRing) {
  // Only the lists are copied: the shared pointers still lead to the same item assets. A rarity
  // whose items were all filtered out keeps an empty list, which DrawFrom treats like a missing
  // one.
  ItemPools pools;
  if (!RunUnlockables::availableItems) return pools;
  for (const auto& [rarity, items] : *RunUnlockables::availableItems) {
    auto& copy = pools[rarity];
    for (const auto& item : items)
      if (item && (withGoldenRing || item->eItem != EItem::GoldenRing)) copy.push_back(item);
  }
  return pools;
}

// A uniformly drawn item of the pool, taken out of it; none from an empty pool.
void DrawFrom(ItemPools& pools, EItemRarity rarity, std::vector<std::shared_ptr<ItemData>>& out) {
  auto it = pools.find(rarity);
  if (it == pools.end() || it->second.empty()) return;
  auto& pool = it->second;
  const int index = MyRandom::Get().Next(static_cast<int>(pool.size()));
  out.push_back(pool[static_cast<std::size_t>(index)]);
  // Erasing by position keeps the order of the rest, so a given sequence of random numbers leads
  // to the same items.
  pool.erase(pool.begin() + index);
}

float PlayerLuck() { return PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::Luck) : 0.0f; }

}  // namespace

int InventoryUtility::GetNumAvailableWeaponSlots() { return ShopSlots(EShopItem::Weapons); }

int InventoryUtility::GetNumAvailableTomeSlots() { return ShopSlots(EShopItem::Tomes); }

bool InventoryUtility::CanUnlockWeapons() {
  PlayerInventory* inventory = StagePlayerInventory();
  return inventory && inventory->weaponInventory->GetNumWeapons() < GetNumAvailableWeaponSlots();
}

bool InventoryUtility::CanUnlockTomes() {
  PlayerInventory* inventory = StagePlayerInventory();
  return inventory && inventory->tomeInventory->GetNumTomes() < GetNumAvailableTomeSlots();
}

// typeid matches the exact class, not its descendants, which is why the Lua weapon class is named
// beside WeaponData. A further weapon or tome class has to be added here, or it falls through to
// true and skips the slot test.
bool InventoryUtility::CanUnlockItem(const IUpgradable& upgradable) {
  if (typeid(upgradable) == typeid(TomeData)) return CanUnlockTomes();
  if (typeid(upgradable) == typeid(WeaponData) || typeid(upgradable) == typeid(VantreloLuaWeaponData))
    return CanUnlockWeapons();
  return true;
}

int InventoryUtility::GetWeaponMaxLevel() { return MAX_WEAPON_LEVEL_BASE + GetNumExtraWeaponLevels(); }

int InventoryUtility::GetNumExtraWeaponLevels() {
  PlayerInventory* inventory = StagePlayerInventory();
  if (!inventory || !inventory->itemInventory) return 0;
  // The cast gives null for an item that isn't held as well as for one of another class, so both
  // cases add 0 levels.
  auto* pot = dynamic_cast<ItemPotSteel*>(inventory->itemInventory->GetItem(EItem::Pot));
  return pot ? pot->weaponLevels : 0;
}

int InventoryUtility::GetTomeMaxLevel() { return MAX_TOME_LEVEL_BASE + GetNumExtraTomeLevels(); }

int InventoryUtility::GetNumExtraTomeLevels() {
  PlayerInventory* inventory = StagePlayerInventory();
  if (!inventory || !inventory->itemInventory) return 0;
  auto* hat = dynamic_cast<ItemWizardsHat*>(inventory->itemInventory->GetItem(EItem::WizardsHat));
  return hat ? hat->tomeLevels : 0;
}

std::vector<std::shared_ptr<IUpgradable>> InventoryUtility::GetRandomUpgrades() {
  std::vector<std::shared_ptr<IUpgradable>> owned, fresh;
  // Level 0 means not held. The slot test looks at each new candidate alone, so a single free
  // weapon slot lets all new weapons into the list; the offer may then show several of them.
  auto sort = [&](const std::shared_ptr<IUpgradable>& candidate) {
    const int level = candidate->GetLevel();
    if (level >= candidate->GetMaxLevel()) return;
    if (level > 0)
      owned.push_back(candidate);
    else if (CanUnlockItem(*candidate))
      fresh.push_back(candidate);
  };
  for (const auto& weapon : UnlockUtility::GetAvailableWeapons()) sort(weapon);
  for (const auto& tome : UnlockUtility::GetAvailableTomes()) sort(tome);

  // With 2 held and 5 new candidates n is 3 and a held one is picked with chance 1/3; with only 2
  // candidates in total n is 2 and the chance 1/2. Without candidates n is 0 and the loop never
  // runs.
  const int n = std::min(GetNumUpgrades(), static_cast<int>(owned.size() + fresh.size()));
  // The chance of an upgrade is fixed by the offer's size, not by what is left.
  const float ownedChance = 1.0f / static_cast<float>(n);
  std::vector<std::shared_ptr<IUpgradable>> result;
  result.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    std::vector<std::shared_ptr<IUpgradable>>* list = nullptr;
    // n is at most the number of candidates, so the two lists are never both empty here. The
    // chance is rolled only while both have entries; otherwise the pick comes from the list that
    // is left.
    if (fresh.empty())
      list = &owned;
    else if (owned.empty())
      list = &fresh;
    else
      list = static_cast<float>(MyRandom::Get().NextDouble()) < ownedChance ? &owned : &fresh;
    const int index = MyRandom::Get().Next(0, static_cast<int>(list->size()));
    result.push_back((*list)[static_cast<std::size_t>(index)]);
    list->erase(list->begin() + index);
  }
  return result;
}

std::vector<std::shared_ptr<ItemData>> InventoryUtility::GetRandomItemsMoai(int moaiLuckMode) {
  ItemPools pools = CopyPools(true);
  std::vector<std::shared_ptr<ItemData>> items;
  const int draws = moaiLuckMode == 0 ? 2 : 3;
  for (int i = 0; i < draws; ++i) {
    // A luck of 0.8 counts as 0.4 in mode 0 and as 1.2 in mode 2; the other modes use it unscaled.
    float luck = PlayerLuck();
    if (moaiLuckMode == 0) luck *= 0.5f;
    if (moaiLuckMode == 2) luck *= 1.5f;
    EItemRarity rarity = Rarity::GetItemRarity(luck);
    // The roll above is made in this mode too and then replaced, so the engine's random advances
    // equally in each mode.
    if (moaiLuckMode == 3) rarity = EItemRarity::Legendary;
    DrawFrom(pools, rarity, items);
  }
  return items;
}

std::vector<std::shared_ptr<ItemData>> InventoryUtility::GetRandomItemsShadyGuy(EItemRarity itemRarity) {
  // The ring's chance is the engine's random (both ends possible), drawn once per stock.
  const bool withGoldenRing = engine::Random::value() <= 0.0025f;
  ItemPools pools = CopyPools(withGoldenRing);
  std::vector<std::shared_ptr<ItemData>> items;
  for (int i = 0; i < 3; ++i) {
    const EItemRarity rolled = Rarity::GetItemRarity(PlayerLuck() * 0.5f);
    // The larger enumerator wins, so EItemRarity must stay ordered from common to rare. A roll
    // below itemRarity is raised to it and a higher one stands. If that pool is empty the stock is
    // one item shorter, as no other rarity is tried.
    DrawFrom(pools, std::max(itemRarity, rolled), items);
  }
  return items;
}
