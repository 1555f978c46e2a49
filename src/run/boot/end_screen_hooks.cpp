/*
 * Gives the pause, quick reset and end screens their access to the run: state queries, the actions
 * that restart it or leave for the menu, and the event of the player's death. Queries that depend
 * on a stage object look it up when called and answer false, null or an empty value if it is
 * absent. Installing, removing and checking must cover the same three owners: HudRunServices,
 * DamageSource and StatsUi.
 */
#include "run/boot/end_screen_hooks.h"

#include "core/data/character_data.h"
#include "core/data/external_data.h"
#include "fx/transition_ui.h"
#include "items/item_inventory.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/run_stats.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "ui/hud/hud_run_services.h"
#include "ui/hud/stats_ui.h"
#include "ui/menus/run_config.h"

namespace {
PlayerInventory* StageInventory() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->GetPlayerInventory() : nullptr;
}
}  // namespace

void InstallEndScreenHooks() {
  HudRunServices::inCutscene = [] {
    const GameManager* gm = GameManager::Instance.get();
    return gm && gm->cutscene;
  };
  HudRunServices::restartRun = [] { MapController::RestartRun(); };
  HudRunServices::loadMenu = [] {
    if (TransitionUI* transition = TransitionUI::Instance.get()) transition->LoadMenu();
  };
  // No transition screen counts as not idle, so a caller waiting for idle goes on waiting until
  // one exists.
  HudRunServices::transitionIdle = [] {
    const TransitionUI* transition = TransitionUI::Instance.get();
    return transition && !transition->IsTransitioning();
  };
  HudRunServices::playerHasInventory = [] {
    const MyPlayer* player = MyPlayer::Instance.get();
    return player && player->inventory != nullptr;
  };
  HudRunServices::isTierFinalStage = [] { return MapController::IsTierFinalStage(); };
  // Zero stands both for the first tier index and for having no run configuration.
  HudRunServices::tierIndex = [] { return MapController::runConfig ? MapController::runConfig->mapTierIndex : 0; };
  HudRunServices::deathRenderTexture = []() -> engine::Texture* {
    PlayerCamera* camera = PlayerCamera::Instance.get();
    return camera ? camera->deathRenderTexture.get() : nullptr;
  };
  HudRunServices::hideDeathCamera = [] {
    if (PlayerCamera* camera = PlayerCamera::Instance.get()) camera->HideDeathCamera();
  };
  HudRunServices::playerCharacter = [] {
    PlayerInventory* inventory = StageInventory();
    const CharacterData* character = inventory ? inventory->characterData.get() : nullptr;
    return character ? HudRunServices::Character{character->GetName(), character->GetIcon()} : HudRunServices::Character{};
  };
  // Passes the address of the static event, so listeners join the one PlayerHealth raises and not
  // a copy.
  HudRunServices::playerDiedEvent = &PlayerHealth::A_Died;
  // Keeps "no inventory to ask" (nullopt) apart from "owns none of this item" (0).
  DamageSource::playerItemCount = [](EItem item) -> std::optional<int> {
    PlayerInventory* inventory = StageInventory();
    if (!inventory || !inventory->itemInventory) return std::nullopt;
    return inventory->itemInventory->GetAmount(item);
  };
  // A content package's character carries the package's level passive.
  StatsUi::preciseExternalPassive = [] {
    PlayerInventory* inventory = StageInventory();
    // A dynamic_cast of a null pointer yields null, so a run without character data answers false
    // here too.
    return inventory && dynamic_cast<const VantreloExternalCharacterData*>(inventory->characterData.get()) != nullptr;
  };
}

void RemoveEndScreenHooks() {
  HudRunServices::Reset();
  DamageSource::playerItemCount = nullptr;
  StatsUi::preciseExternalPassive = nullptr;
}

bool EndScreenHooksInstalled() {
  return HudRunServices::Installed() && DamageSource::playerItemCount && StatsUi::preciseExternalPassive;
}
