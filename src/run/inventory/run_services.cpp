/*
 * Fills the function hooks through which stats, enemies, items, saves and data assets ask about
 * the current run without depending on the inventory classes. Each hook looks its source up again
 * when called, so none holds a pointer to an inventory that a new run has replaced.
 * InstallRunServices has to run before the hooks are needed; calling it again just assigns the
 * same functions.
 */
#include "run/inventory/run_services.h"

#include "core/data/data_services.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/tome_utility.h"
#include "run/inventory/weapon_inventory.h"
#include "core/offers/upgrade_offer.h"
#include "run/run/game_manager.h"
#include "core/stats/player_stats.h"
#include "core/stats/stat_utility.h"
#include "enemies/enemy.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"

namespace {

// Goes through the run's GameManager, whereas the experience hook and InventoryUtility start from
// MyPlayer. Null when there is no manager.
PlayerInventory* StageInventory() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->GetPlayerInventory() : nullptr;
}

}  // namespace

void InstallRunServices() {
  PlayerStats::findPlayerStats = []() -> PlayerStatsNew* {
    PlayerInventory* inventory = StageInventory();
    return inventory ? inventory->playerStats.get() : nullptr;
  };
  // Read on every hit, so straight from the loaded settings; no settings, no flash.
  Enemy::damageFlashEnabled = [] {
    SaveManager* saves = SaveManager::Instance;
    return saves && saves->config && saves->config->cfVisualsSettings.damage_flash == 1;
  };
  ItemInventory::findPlayerItemInventory = []() -> ItemInventory* {
    PlayerInventory* inventory = StageInventory();
    return inventory ? inventory->itemInventory.get() : nullptr;
  };
  // Hands out a pointer to a weapon the inventory holds, so callers should use it at once and not
  // store it across runs.
  StatUtility::findHeldWeapon = [](EWeapon weapon) -> const IWeaponStatPreview* {
    PlayerInventory* inventory = StageInventory();
    return inventory ? inventory->weaponInventory->GetWeapon(weapon) : nullptr;
  };
  ProgressionSaveFile::runExperienceSource = [](ECharacter& character, int32_t& runXp) {
    MyPlayer* player = MyPlayer::Instance.get();
    // On false both output arguments are left untouched, so the caller must not read them as a
    // result.
    if (!player || !player->inventory) return false;
    character = player->character;
    // Experience gathered this frame but not yet handed over by LateUpdate is not included.
    runXp = player->inventory->playerXp->xp;
    return true;
  };
  DataServices::getWeaponLevel = [](EWeapon weapon) {
    PlayerInventory* inventory = StageInventory();
    return inventory ? inventory->weaponInventory->GetWeaponLevel(weapon) : 0;
  };
  DataServices::getTomeLevel = [](ETome tome) {
    PlayerInventory* inventory = StageInventory();
    return inventory ? inventory->tomeInventory->GetTomeLevel(tome) : 0;
  };
  // Without a stage player these still answer with the base levels, 40 and 99, since the extra
  // levels then count as 0.
  DataServices::getWeaponMaxLevel = [] { return InventoryUtility::GetWeaponMaxLevel(); };
  DataServices::getTomeMaxLevel = [] { return InventoryUtility::GetTomeMaxLevel(); };
  DataServices::getUpgradeOffer = [](const UpgradeData& data, ERarity rarity, EWeapon weapon) {
    ItemInventory* items = ItemInventory::PlayerItems();
    // The anvil count is passed in as a plain number, read anew for each offer, so an anvil picked
    // up mid-run counts from the next offer on. Without an item inventory it is 0.
    return UpgradeOffer::GetUpgradeOffer(data, rarity, weapon, items ? items->GetAmount(EItem::Anvil) : 0);
  };
  DataServices::describeSpecialTome = [](const TomeData& tome, ERarity rarity) {
    return TomeUtility::GetUpgradeDescription(tome, rarity);
  };
}
