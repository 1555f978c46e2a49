#include "run/boot/reward_hooks.h"

#include "core/data/unlockable_base.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/run/game_manager.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/upgrade_picker.h"

namespace {

MyPlayer* StagePlayer() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->GetPlayer() : nullptr;
}

PlayerInventory* StageInventory() {
  MyPlayer* player = StagePlayer();
  return player ? player->inventory.get() : nullptr;
}

}  // namespace

void InstallRewardHooks() {
  EncounterWindows::playerExists = [] { return StagePlayer() != nullptr; };
  EncounterWindows::playerIsDead = [] {
    MyPlayer* player = StagePlayer();
    return player && player->IsDead();
  };
  EncounterWindows::playerIsTeleporting = [] {
    MyPlayer* player = StagePlayer();
    return player && player->isTeleporting;
  };
  EncounterWindows::playerIsMaxed = [] {
    PlayerInventory* inventory = StageInventory();
    return inventory && inventory->weaponInventory->IsMaxed() && inventory->tomeInventory->IsMaxed();
  };
  EncounterWindows::levelUpEvent = &PlayerXp::A_LevelUp;
  EncounterWindows::inventoryInitializedEvent = &MyPlayer::A_PlayerInventoryInitialized;

  UpgradePicker::getRandomUpgrades = [] { return InventoryUtility::GetRandomUpgrades(); };
  UpgradePicker::addUpgrade = [](const IUpgradable& upgradable, const StatModifierList& offer, ERarity rarity) {
    if (PlayerInventory* inventory = StageInventory()) inventory->AddUpgrade(upgradable, offer, rarity);
  };
  UpgradePicker::banishUpgradable = [](const IUpgradable& upgradable) {
    RunUnlockables::BanishUpgradable(dynamic_cast<const UnlockableBase*>(&upgradable));
  };

  LevelupScreen::allowances = []() -> std::optional<RewardAllowances> {
    PlayerInventory* inventory = StageInventory();
    if (!inventory) return std::nullopt;
    RewardAllowances a;
    a.skips = &inventory->skips;
    a.refreshes = &inventory->refreshes;
    a.banishes = &inventory->banishes;
    a.skipsUsed = &inventory->skipsUsed;
    a.refreshesUsed = &inventory->refreshesUsed;
    a.banishesUsed = &inventory->banishesUsed;
    a.gold = [inventory] { return inventory->gold(); };
    a.changeGold = [inventory](int amount) { inventory->ChangeGold(amount); };
    return a;
  };
}

void RemoveRewardHooks() {
  EncounterWindows::playerExists = nullptr;
  EncounterWindows::playerIsDead = nullptr;
  EncounterWindows::playerIsTeleporting = nullptr;
  EncounterWindows::playerIsMaxed = nullptr;
  EncounterWindows::levelUpEvent = nullptr;
  EncounterWindows::inventoryInitializedEvent = nullptr;
  UpgradePicker::getRandomUpgrades = nullptr;
  UpgradePicker::addUpgrade = nullptr;
  UpgradePicker::banishUpgradable = nullptr;
  LevelupScreen::allowances = nullptr;
}

bool RewardHooksInstalled() {
  return EncounterWindows::playerExists && EncounterWindows::playerIsDead && EncounterWindows::playerIsTeleporting &&
         EncounterWindows::playerIsMaxed && EncounterWindows::levelUpEvent &&
         EncounterWindows::inventoryInitializedEvent && UpgradePicker::getRandomUpgrades &&
         UpgradePicker::addUpgrade && UpgradePicker::banishUpgradable && LevelupScreen::allowances;
}
