/*
 * Works out from the stage player's inventory and the bought shop upgrades whether another weapon
 * or tome fits and how far each can be levelled. Nothing is cached, so each call reflects the
 * current state. Without a stage player no slot counts as free, while the maximum levels fall back
 * to their base values.
 */
#include "core/inventory/inventory_utility.h"

#include <typeinfo>

#include "core/data/data_manager.h"
#include "core/inventory/player_inventory.h"
#include "core/inventory/tome_inventory.h"
#include "core/inventory/weapon_inventory.h"
#include "items/item_inventory.h"
#include "items/item_level_cap.h"
#include "player/my_player.h"
#include "progression/challenges_tracker.h"

namespace {

PlayerInventory* StagePlayerInventory() {
  MyPlayer* player = MyPlayer::Instance.get();
  return player ? player->inventory.get() : nullptr;
}

int ShopSlots(EShopItem item) {
  // The modifier wins over anything bought, so the shop level is not even read.
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_MINIMALIST)) return 1;
  int level = 0;
  if (DataManager* data = DataManager::Instance)
    if (const auto* shop = data->shopItems().Find(item)) level = (*shop)->GetLevel();
  // A missing registry or shop item counts as level 0 and gives 2 slots; level 2 gives 4.
  return level + 2;
}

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

bool InventoryUtility::CanUnlockItem(const IUpgradable& upgradable) {
  // typeid compares exact types, so a class derived from TomeData or WeaponData would not match
  // here and would count as always takeable. That is why both weapon data types are named.
  if (typeid(upgradable) == typeid(TomeData)) return CanUnlockTomes();
  if (typeid(upgradable) == typeid(WeaponData) || typeid(upgradable) == typeid(VantreloLuaWeaponData))
    return CanUnlockWeapons();
  return true;
}

int InventoryUtility::GetWeaponMaxLevel() { return MAX_WEAPON_LEVEL_BASE + GetNumExtraWeaponLevels(); }

int InventoryUtility::GetNumExtraWeaponLevels() {
  PlayerInventory* inventory = StagePlayerInventory();
  if (!inventory || !inventory->itemInventory) return 0;
  // The cast gives null both for a missing item and for one of another class, and either adds 0
  // levels. With weaponLevels at 3 the maximum is 40 + 3 = 43.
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
