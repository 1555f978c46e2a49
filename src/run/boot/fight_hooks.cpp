/*
 * Connects enemy attacks and boss arenas to the stage player's health, status effects, weapons and
 * items, and to effects, score popups, music and camera. The slots belong to FightServices, so one
 * Reset removes them all. Each lambda finds its objects at the time of the call; an absent one
 * gives null, nullopt or false, or the call has no effect.
 */
#include "run/boot/fight_hooks.h"

#include "combat/combat_scaling.h"
#include "combat/raycast_utility.h"
#include "enemies/fight_services.h"
#include "fx/audio/music_controller.h"
#include "fx/effect_manager.h"
#include "items/amount_items.h"
#include "items/item_inventory.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/ui_manager.h"

namespace {

// The stage's player's inventory; none outside a stage or before the player started.
PlayerInventory* Inventory() {
  GameManager* gm = GameManager::Instance.get();
  MyPlayer* player = gm ? gm->GetPlayer() : nullptr;
  return player ? player->inventory.get() : nullptr;
}

}  // namespace

void InstallFightHooks() {
  using S = FightServices;
  S::playerHealth = []() -> IStatusEffectTarget* {
    PlayerInventory* i = Inventory();
    return i ? i->playerHealth.get() : nullptr;
  };
  S::playerStatusEffects = []() -> PlayerStatusEffects* {
    PlayerInventory* i = Inventory();
    return i ? i->statusEffects.get() : nullptr;
  };
  S::playerDied = &PlayerHealth::A_Died;
  // Empty when there is no player or movement, so the caller cannot mistake a default position
  // such as the origin for real ground.
  S::lastGroundedPosition = []() -> std::optional<engine::Vector3> {
    MyPlayer* p = MyPlayer::Instance.get();
    PlayerMovement* m = p ? p->Movement() : nullptr;
    if (!m) return std::nullopt;
    return m->lastGroundedPosition;
  };
  S::teleportPlayerBackToBounds = [](engine::Vector3 ground) {
    MyPlayer* p = MyPlayer::Instance.get();
    if (PlayerMovement* m = p ? p->Movement() : nullptr) m->TeleportPlayerBackToBounds(ground);
  };
  S::heldWeapons = [](std::vector<S::HeldWeapon>& out) {
    PlayerInventory* i = Inventory();
    if (!i || !i->weaponInventory) return;
    // Appends to the caller's list without clearing it. A slot whose weapon is null is still
    // reported, as disabled and with null data, so the number of entries matches the inventory's.
    for (const auto& [kind, weapon] : i->weaponInventory->weapons)
      out.push_back({kind, weapon && weapon->enabled, weapon ? weapon->weaponData.get() : nullptr});
  };
  S::toggleWeapon = [](EWeapon kind, bool enable) {
    if (PlayerInventory* i = Inventory(); i && i->weaponInventory)
      i->weaponInventory->ToggleWeapon(kind, enable);
  };
  S::wrenchAmount = []() -> std::optional<int> {
    PlayerInventory* i = Inventory();
    ItemBase* item = i && i->itemInventory ? i->itemInventory->GetItem(EItem::Wrench) : nullptr;
    // The item must be exactly an ItemWrench; another type stored under that key, even a derived
    // one, gives nullopt just as a missing item does.
    if (!item || !engine::IsExactly<ItemWrench>(*item)) return std::nullopt;
    return item->amount;
  };
  // The result tells whether an effect hub took the request. On false nothing was started, so the
  // caller must not wait for the effect.
  S::takeItem = [](const UnlockableBase& data, engine::Transform& target, engine::Vector3 offset, float hover,
                   float move, float scale) {
    EffectManager* hub = EffectManager::Instance.get();
    if (!hub) return false;
    hub->TakeItem(data, &target, offset, hover, move, scale);
    return true;
  };
  S::giveItem = [](const UnlockableBase& data) {
    EffectManager* hub = EffectManager::Instance.get();
    if (!hub) return false;
    hub->GiveItem(data);
    return true;
  };
  S::scorePopup = [](const std::string& description, const std::string& header, float size) {
    UiManager* ui = UiManager::Instance.get();
    if (ScoreUi* score = ui ? ui->scoreUi.get() : nullptr)
      score->AddScore(description, header, true, true, size);
  };
  // As with the item effects, false means that no controller was there and nothing was started.
  S::playStageMusic = [] {
    MusicController* music = MusicController::Instance.get();
    if (!music) return false;
    music->PlayStageMusic();
    return true;
  };
  S::setPlayerCameraActive = [](bool active) {
    if (PlayerCamera* camera = PlayerCamera::Instance.get()) camera->gameObject().SetActive(active);
  };
  S::rayToGround = [](engine::Vector3 pos, float maxDistance) {
    return RaycastUtility::RayToGround(pos, maxDistance);
  };
  S::damageMultiplierAddition = [] {
    // GetDamageMultiplierAddition needs three variables for its parts; only its return value is
    // passed on, and the parts are dropped.
    float base = 0, swarm = 0, stage = 0;
    return CombatScaling::GetDamageMultiplierAddition(base, swarm, stage);
  };
}

void RemoveFightHooks() {
  FightServices::Reset();
}

bool FightHooksInstalled() {
  return FightServices::IsInstalled();
}
