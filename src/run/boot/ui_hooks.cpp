/*
 * Answers two questions for the menus: how much whole gold the stage's player has, and whether a
 * controller binding is being captured. Both are read afresh at each call.
 */
#include "run/boot/ui_hooks.h"

#include <cmath>
#include <optional>

#include "platform/android/input/android_controller_bindings.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "ui/menus/menu_buttons.h"
#include "ui/menus/navigation.h"

namespace {
// Null as soon as the game manager, the player or the inventory is missing.
PlayerInventory* StageInventory() {
  GameManager* gm = GameManager::Instance.get();
  MyPlayer* player = gm ? gm->GetPlayer() : nullptr;
  return player ? player->inventory.get() : nullptr;
}
}  // namespace

void InstallUiHooks() {
  // Whole coins: against a whole price, floor(gold) < price exactly when gold < price.
  MyButtonOffersUtility::playerGold = []() -> std::optional<int> {
    PlayerInventory* inventory = StageInventory();
    // No inventory gives no value, which differs from a player with 0 gold.
    if (!inventory) return std::nullopt;
    return static_cast<int>(std::floor(inventory->gold()));
  };
  BackEscape::bindingCaptured = [] { return AndroidControllerBindings::IsListening(); };
}

void RemoveUiHooks() {
  MyButtonOffersUtility::playerGold = nullptr;
  BackEscape::bindingCaptured = nullptr;
}

bool UiHooksInstalled() {
  return static_cast<bool>(MyButtonOffersUtility::playerGold) && static_cast<bool>(BackEscape::bindingCaptured);
}
