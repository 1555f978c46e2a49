/*
 * Gives the reward windows and the encounters their access to the stage's player and inventory.
 * The install functions fill static slots with lambdas that start from StagePlayer or
 * StageInventory on each call, so nothing is cached across stages. Queries answer null, false,
 * zero or an empty optional when there is no player, and actions then do nothing. Event slots hold
 * plain addresses of static events. Installing, removing and checking list the same slots, so a
 * new hook has to be added in all three places.
 */
#include "run/boot/reward_hooks.h"

#include <cmath>

#include "core/data/encounter_services.h"
#include "core/stats/player_stats.h"
#include "core/data/unlockable_base.h"
#include "core/enums/item.h"
#include "core/stats/stat_inventory.h"
#include "core/data/data_manager.h"
#include "diagnostics/remnants/debug_console.h"
#include "interactables/charge_shrine.h"
#include "interactables/interactable_shady_guy.h"
#include "items/amount_items.h"
#include "items/item_base.h"
#include "items/item_inventory.h"
#include "pickups/money_utility.h"
#include "player/player_health.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "combat/weapon_base.h"
#include "run/inventory/inventory_utility.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/run/game_manager.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/inventory_item_prefab_ui.h"
#include "ui/hud/items_hud.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/upgrade_inventory_ui.h"
#include "ui/hud/upgrade_picker.h"

namespace {

// The player comes from the current GameManager and not from MyPlayer::Instance, so a player
// outside a stage doesn't count for these hooks.
MyPlayer* StagePlayer() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->GetPlayer() : nullptr;
}

// The pointer still belongs to the player. Fetch it again for each use, because a new stage or
// player can bring another inventory.
PlayerInventory* StageInventory() {
  MyPlayer* player = StagePlayer();
  return player ? player->inventory.get() : nullptr;
}

// The next paid chest's price: the economy's own curve.
int ChestPrice() { return MoneyUtility::GetChestPrice(); }

// An empty optional means there is no inventory at all, which differs from a snapshot with empty
// lists. The snapshot holds plain pointers to the data objects and doesn't keep them alive, so it
// is meant to be read and dropped.
std::optional<InventorySnapshot> ReadInventory() {
  PlayerInventory* inventory = StageInventory();
  if (!inventory) return std::nullopt;
  InventorySnapshot s;
  s.maxWeaponSlots = InventoryUtility::GetNumMaxWeaponSlots();
  s.availableWeaponSlots = InventoryUtility::GetNumAvailableWeaponSlots();
  s.maxTomeSlots = InventoryUtility::GetNumMaxTomeSlots();
  s.availableTomeSlots = InventoryUtility::GetNumAvailableTomeSlots();
  if (inventory->weaponInventory)
    for (const auto& [kind, weapon] : inventory->weaponInventory->weapons)
      if (weapon && weapon->weaponData) s.weapons.push_back(weapon->weaponData.get());
  // Weapons carry their data object, but tomes and items are stored by key and need the data
  // manager to find theirs. Without it both lists stay empty, although the slot counts above are
  // already filled in. An item is listed once per entry, not once per copy held.
  const DataManager* data = DataManager::Instance;
  if (inventory->tomeInventory && data)
    for (const auto& entry : inventory->tomeInventory->tomeLevels)
      if (auto tome = data->GetTome(entry.key)) s.tomes.push_back(tome.get());
  if (inventory->itemInventory && data)
    for (const auto& entry : inventory->itemInventory->items)
      if (auto item = data->GetItem(entry.key)) s.items.push_back(item.get());
  if (RunUnlockables::banishedItems)
    for (const ItemData* item : *RunUnlockables::banishedItems)
      if (item) s.banishedItems.push_back(item);
  return s;
}

}  // namespace

// Declared ahead because InstallRewardHooks calls it before its definition.
void InstallEncounterServices();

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
  // These two slots take the address of an event, not a function. The windows subscribe through
  // the pointer, and a null pointer means there is no event to listen to.
  EncounterWindows::levelUpEvent = &PlayerXp::A_LevelUp;
  EncounterWindows::inventoryInitializedEvent = &MyPlayer::A_PlayerInventoryInitialized;

  UpgradePicker::getRandomUpgrades = [] { return InventoryUtility::GetRandomUpgrades(); };
  UpgradePicker::addUpgrade = [](const IUpgradable& upgradable, const StatModifierList& offer, ERarity rarity) {
    if (PlayerInventory* inventory = StageInventory()) inventory->AddUpgrade(upgradable, offer, rarity);
  };
  // The picker knows an offer only as IUpgradable while the ban works on UnlockableBase, so the
  // type is found at run time. The cast gives null for an offer without that base.
  UpgradePicker::banishUpgradable = [](const IUpgradable& upgradable) {
    RunUnlockables::BanishUpgradable(dynamic_cast<const UnlockableBase*>(&upgradable));
  };
  UpgradePicker::getRandomItemsMoai = [](int luckMode) { return InventoryUtility::GetRandomItemsMoai(luckMode); };
  // Items and prices are parallel lists. An item without a matching price is offered at 0: with
  // three items and prices 50 and 80, the third pair costs 0. The list is empty when no merchant
  // is being talked to.
  UpgradePicker::merchantOffers = [] {
    std::vector<std::pair<std::shared_ptr<ItemData>, int>> offers;
    if (const InteractableShadyGuy* merchant = InteractableShadyGuy::currentlyInteracting.get())
      for (size_t i = 0; i < merchant->items.size(); ++i)
        offers.emplace_back(merchant->items[i], i < merchant->prices.size() ? merchant->prices[i] : 0);
    return offers;
  };
  UpgradePicker::addItem = [](const ItemData& item) {
    PlayerInventory* inventory = StageInventory();
    if (inventory && inventory->itemInventory) inventory->itemInventory->AddItem(item.eItem);
  };
  UpgradePicker::banishItem = [](const std::shared_ptr<ItemData>& item) { RunUnlockables::BanishItem(item); };
  UpgradeInventoryUI::readInventory = [] { return ReadInventory(); };
  InventoryItemPrefabUI::services.itemCount = [](EItem item) {
    PlayerInventory* inventory = StageInventory();
    return inventory && inventory->itemInventory ? inventory->itemInventory->GetAmount(item) : 0;
  };
  // Three answers are possible: true or false for a held weapon that is switched on or off, and an
  // empty optional for a weapon the player doesn't hold.
  InventoryItemPrefabUI::services.weaponEnabled = [](EWeapon kind) -> std::optional<bool> {
    PlayerInventory* inventory = StageInventory();
    if (!inventory || !inventory->weaponInventory) return std::nullopt;
    for (const auto& [k, weapon] : inventory->weaponInventory->weapons)
      if (k == kind && weapon) return weapon->enabled;
    return std::nullopt;
  };
  InventoryItemPrefabUI::services.weaponToggled = &WeaponInventory::A_WeaponToggled;
  InventoryHudEvents::itemAdded = &ItemInventory::A_ItemAdded;
  InventoryHudEvents::itemRemoved = &ItemInventory::A_ItemRemoved;
  InventoryHudEvents::weaponAdded = &WeaponInventory::A_WeaponAdded;
  UiManager::debugConsoleOpen = [] { return DebugConsole::IsActive(); };

  // The counters are passed as pointers into the inventory, so what the level-up screen spends is
  // spent in the run itself. The gold functions capture the same raw pointer. The whole structure
  // is valid only while that inventory lives and should be asked for again rather than stored.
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
  InstallEncounterServices();
}

void InstallEncounterServices() {
  using S = EncounterServices;
  // An empty optional separates having no player from having no gold, so a caller can tell a real
  // 0 from a missing inventory.
  S::playerGold = []() -> std::optional<float> {
    PlayerInventory* inventory = StageInventory();
    return inventory ? std::optional<float>(inventory->gold()) : std::nullopt;
  };
  S::changeGold = [](int amount) {
    if (PlayerInventory* inventory = StageInventory()) inventory->ChangeGold(amount);
  };
  // The pair is current health first, then the maximum. Shield is not included in either.
  S::playerHealth = []() -> std::optional<std::pair<float, float>> {
    PlayerInventory* inventory = StageInventory();
    if (!inventory || !inventory->playerHealth) return std::nullopt;
    return std::pair<float, float>(static_cast<float>(inventory->playerHealth->hp),
                                   static_cast<float>(inventory->playerHealth->maxHp));
  };
  // The true allows healing above the normal maximum.
  S::heal = [](int amount) {
    PlayerInventory* inventory = StageInventory();
    if (inventory && inventory->playerHealth) inventory->playerHealth->Heal(static_cast<float>(amount), true);
  };
  // The hit has no knockback, no direction and no attacking enemy, and it doesn't ignore the
  // shield.
  S::damageExternal = [](float amount) {
    PlayerInventory* inventory = StageInventory();
    if (inventory && inventory->playerHealth)
      inventory->playerHealth->DamagePlayerExternal(amount, 0, engine::Vector3(0, 0, 0), false, "Enemy", DcFlags::None,
                                                    EDamageEffect::None, engine::Handle<Enemy>());
  };
  S::playerStatInventory = []() -> StatInventory* {
    PlayerInventory* inventory = StageInventory();
    return inventory ? inventory->statInventory.get() : nullptr;
  };
  S::chestPrice = [] { return static_cast<float>(ChestPrice()); };
  S::lastRewardShrineGolden = [] {
    ChargeShrine* shrine = ChargeShrine::lastRewardShrine.get();
    return shrine && shrine->isGolden;
  };
  S::wrenchMultiplier = []() -> std::optional<float> {
    PlayerInventory* inventory = StageInventory();
    ItemBase* item = inventory && inventory->itemInventory ? inventory->itemInventory->GetItem(EItem::Wrench) : nullptr;
    // The cast gives null both for a missing item and for an object of another class, so either
    // case ends in the empty optional below.
    if (const auto* wrench = dynamic_cast<const ItemWrench*>(item)) return wrench->GetChargeRewardMultiplier();
    return std::nullopt;
  };
  S::addScore = [](const std::string& description, const std::string& header) {
    UiManager* ui = UiManager::Instance.get();
    if (ui && ui->scoreUi) ui->scoreUi->AddScore(description, header, true, true, 1);
  };
}

// Puts every slot set above back to empty. The item prefab's slots share one structure, so they
// are cleared together by assigning an empty one.
void RemoveRewardHooks() {
  EncounterServices::playerGold = nullptr;
  EncounterServices::changeGold = nullptr;
  EncounterServices::playerHealth = nullptr;
  EncounterServices::heal = nullptr;
  EncounterServices::damageExternal = nullptr;
  EncounterServices::playerStatInventory = nullptr;
  EncounterServices::chestPrice = nullptr;
  EncounterServices::lastRewardShrineGolden = nullptr;
  EncounterServices::wrenchMultiplier = nullptr;
  EncounterServices::addScore = nullptr;
  EncounterWindows::playerExists = nullptr;
  EncounterWindows::playerIsDead = nullptr;
  EncounterWindows::playerIsTeleporting = nullptr;
  EncounterWindows::playerIsMaxed = nullptr;
  EncounterWindows::levelUpEvent = nullptr;
  EncounterWindows::inventoryInitializedEvent = nullptr;
  UpgradePicker::getRandomUpgrades = nullptr;
  UpgradePicker::addUpgrade = nullptr;
  UpgradePicker::banishUpgradable = nullptr;
  UpgradePicker::getRandomItemsMoai = nullptr;
  UpgradePicker::merchantOffers = nullptr;
  UpgradePicker::addItem = nullptr;
  UpgradePicker::banishItem = nullptr;
  UpgradeInventoryUI::readInventory = nullptr;
  InventoryItemPrefabUI::services = {};
  InventoryHudEvents::itemAdded = nullptr;
  InventoryHudEvents::itemRemoved = nullptr;
  InventoryHudEvents::weaponAdded = nullptr;
  UiManager::debugConsoleOpen = nullptr;
  LevelupScreen::allowances = nullptr;
}

// Gives one answer for the whole group: a single empty slot makes it false, and MissingRunHooks
// then reports the group without naming the slot.
bool RewardHooksInstalled() {
  using S = EncounterServices;
  const bool services = S::playerGold && S::changeGold && S::playerHealth && S::heal && S::damageExternal &&
                        S::playerStatInventory && S::chestPrice && S::lastRewardShrineGolden && S::wrenchMultiplier &&
                        S::addScore;
  return services && EncounterWindows::playerExists && EncounterWindows::playerIsDead && EncounterWindows::playerIsTeleporting &&
         EncounterWindows::playerIsMaxed && EncounterWindows::levelUpEvent &&
         EncounterWindows::inventoryInitializedEvent && UpgradePicker::getRandomUpgrades &&
         UpgradePicker::addUpgrade && UpgradePicker::banishUpgradable && UpgradePicker::getRandomItemsMoai &&
         UpgradePicker::merchantOffers && UpgradePicker::addItem && UpgradePicker::banishItem &&
         UpgradeInventoryUI::readInventory && InventoryItemPrefabUI::services.itemCount &&
         InventoryItemPrefabUI::services.weaponEnabled && InventoryItemPrefabUI::services.weaponToggled &&
         InventoryHudEvents::itemAdded && InventoryHudEvents::itemRemoved && InventoryHudEvents::weaponAdded &&
         UiManager::debugConsoleOpen && LevelupScreen::allowances;
}
