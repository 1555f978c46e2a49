/*
 * Connects the HUD and settings menu to the running game by filling static hook slots on
 * ConfigSettingsUtility, ObjectiveServices, MinimapServices, DebugUI and InputTipUi. Installing
 * fills the slots, removing sets them back to null, and a third function reports whether the full
 * set is in place. The hooks that need the player start from GameManager::Instance and walk down
 * to the component they want on every call. Nothing about the player is cached here, so the hooks
 * can be installed before a player exists, and they give an empty answer until one does.
 */
#include "run/boot/map_hooks.h"

#include "interactables/crypt_interactables.h"
#include "interactables/portals.h"
#include "items/item_inventory.h"
#include "platform/android/input/android_control_text.h"
#include "platform/android/input/my_glyph_display.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "run/run/game_manager.h"
#include "ui/hud/debug_ui.h"
#include "ui/hud/input_tip_ui.h"
#include "ui/hud/minimap.h"
#include "ui/hud/objective_ui.h"
#include "ui/menus/config_settings_utility.h"

namespace {

MyPlayer* StagePlayer() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->GetPlayer() : nullptr;
}

PlayerInventory* StageInventory() {
  MyPlayer* player = StagePlayer();
  return player ? player->inventory.get() : nullptr;
}

// Returns nullopt only when there is no player. A missing input, movement, orientation or
// inventory leaves its part of the view at the default, so the position is still reported.
std::optional<MinimapServices::PlayerView> MinimapPlayer() {
  MyPlayer* player = StagePlayer();
  if (!player) return std::nullopt;
  MinimapServices::PlayerView view;
  view.position = player->transform().position();
  if (PlayerInput* input = player->playerInput.get()) view.lookYaw = input->cameraRotation.y;
  if (PlayerMovement* movement = player->playerMovement.get())
    if (engine::Transform* orientation = movement->orientation.get())
      view.movementYaw = orientation->eulerAngles().y;
  PlayerInventory* inventory = player->inventory.get();
  // Without an inventory or a health object the player counts as alive.
  view.dead = inventory && inventory->playerHealth && inventory->playerHealth->IsDead();
  return view;
}

}  // namespace

void InstallMapHooks() {
  ConfigSettingsUtility::swapMenuButtonsText = [] { return AndroidControlText::SwapMenuButtons(); };
  ConfigSettingsUtility::touchControlsText = [] { return AndroidControlText::TouchControls(); };
  // This slot takes the address of the spawner's static member, not a lambda, so its users work on
  // the same object as the spawner.
  ObjectiveServices::bossSpawned = &InteractableBossSpawner::A_BossSpawned;
  ObjectiveServices::cryptKeysHeld = [] {
    PlayerInventory* inventory = StageInventory();
    return inventory && inventory->itemInventory ? inventory->itemInventory->GetAmount(EItem::CryptKey) : 0;
  };
  MinimapServices::player = MinimapPlayer;
  // The order sets the priority: with both a final altar and a crypt in the scene, the final
  // altar's transform is returned. The crypt is used only when neither kind of spawner is found.
  MinimapServices::findBossSpawner = []() -> engine::Transform* {
    if (auto* altar = engine::FindObjectOfType<InteractableBossSpawner>()) return &altar->transform();
    if (auto* finalAltar = engine::FindObjectOfType<InteractableBossSpawnerFinal>())
      return &finalAltar->transform();
    if (auto* crypt = engine::FindObjectOfType<InteractableCrypt>()) return &crypt->transform();
    return nullptr;
  };
  // An empty result means there is no player or movement to measure, which keeps it distinct from
  // a real speed of 0.
  DebugUI::playerSpeed = []() -> std::optional<float> {
    MyPlayer* player = StagePlayer();
    PlayerMovement* movement = player ? player->playerMovement.get() : nullptr;
    if (!movement) return std::nullopt;
    return movement->GetSpeedHorizontal();
  };
  InputTipUi::makeGlyphDisplay = [](engine::GameObject& slot) -> engine::Component* {
    auto* glyph = slot.AddComponent<MyGlyphDisplay>();
    auto* text = engine::ui::CreateChild<engine::Label>(slot.transform(), "GlyphText");
    text->rectTransform()->Stretch();
    text->alignment = engine::TextAlignment::Center;
    text->fontSize = 30;
    text->raycastTarget = false;
    glyph->t_text = text;
    return glyph;
  };
  InputTipUi::setGlyphAction = [](engine::Component& container, const std::string& action) {
    // The container arrives as a plain Component, so the cast picks out the glyph displays; for
    // another type it yields null and the action is ignored.
    if (auto* glyph = dynamic_cast<MyGlyphDisplay*>(&container)) glyph->SetAction(action);
  };
  InputTipUi::runStartedAlready = [] {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->HasRaisedRunStarted;
  };
  // Builds a new list per call. The pointers are borrowed: the weapon inventory's entries still
  // hold the weapons, so don't keep the list beyond the immediate use.
  InputTipUi::heldWeapons = [] {
    std::vector<WeaponBase*> held;
    PlayerInventory* inventory = StageInventory();
    if (inventory && inventory->weaponInventory)
      for (auto& [kind, weapon] : inventory->weaponInventory->weapons) held.push_back(weapon.get());
    return held;
  };
}

// Mirrors InstallMapHooks slot by slot; a hook added there also belongs here and in
// MapHooksInstalled.
void RemoveMapHooks() {
  ConfigSettingsUtility::swapMenuButtonsText = nullptr;
  ConfigSettingsUtility::touchControlsText = nullptr;
  ObjectiveServices::bossSpawned = nullptr;
  ObjectiveServices::cryptKeysHeld = nullptr;
  MinimapServices::player = nullptr;
  MinimapServices::findBossSpawner = nullptr;
  DebugUI::playerSpeed = nullptr;
  InputTipUi::makeGlyphDisplay = nullptr;
  InputTipUi::setGlyphAction = nullptr;
  InputTipUi::runStartedAlready = nullptr;
  InputTipUi::heldWeapons = nullptr;
}

// True only for the complete set: with ten of the eleven slots filled it returns false.
bool MapHooksInstalled() {
  return ConfigSettingsUtility::swapMenuButtonsText && ConfigSettingsUtility::touchControlsText &&
         ObjectiveServices::bossSpawned && ObjectiveServices::cryptKeysHeld && MinimapServices::player &&
         MinimapServices::findBossSpawner && DebugUI::playerSpeed && InputTipUi::makeGlyphDisplay &&
         InputTipUi::setGlyphAction && InputTipUi::runStartedAlready && InputTipUi::heldWeapons;
}
