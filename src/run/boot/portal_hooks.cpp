/*
 * Fills the PortalServices slots through which altars and portals act on the run, the HUD, the
 * player and the saves. The slots look up the singletons when they are called, not when they are
 * installed, so they can be set before a stage exists and don't hold on to an old one. A missing
 * object makes a slot do nothing or answer false, except that a transition without its screen
 * still runs its middle step.
 */
#include "run/boot/portal_hooks.h"

#include "fx/transition_ui.h"
#include "interactables/portals.h"
#include "pickups/pickup.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "progression/saves/save_manager.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "ui/hud/death_screen.h"
#include "ui/hud/objective_arrow.h"
#include "ui/hud/ui_manager.h"

void InstallPortalHooks() {
  PortalServices::pickupAllXp = [] {
    if (PickupManager* pickups = PickupManager::Instance.get()) pickups->PickupAllXp();
  };
  // The comparison is strict: with a mapTierIndex of 2, index 0 and 1 allow the portal and index 2
  // does not. The run config is tested before it is read, so without a run the answer is false.
  PortalServices::nextStagePortalAllowed = [] {
    return !MapController::IsLastStage() && MapController::runConfig &&
           MapController::index < MapController::runConfig->mapTierIndex;
  };
  PortalServices::pointArrow = [](engine::Transform& target, engine::Vector3 offset, float hideWithin, float timeout,
                                  float scale) {
    if (ObjectiveArrow* arrow = ObjectiveArrow::Instance.get()) arrow->SetTarget(&target, offset, hideWithin, timeout, scale);
  };
  PortalServices::setCutscene = [](bool on) {
    if (GameManager* gm = GameManager::Instance.get()) gm->cutscene = on;
  };
  PortalServices::teleportPlayerOut = [] {
    if (MyPlayer* player = MyPlayer::Instance.get()) player->TeleportPlayerNextStage();
  };
  PortalServices::playerIsDead = [] {
    MyPlayer* player = MyPlayer::Instance.get();
    return player && player->IsDead();
  };
  PortalServices::loadNextStage = [] { MapController::LoadNextStage(); };
  PortalServices::loadFinalStage = [] { MapController::LoadFinalStage(); };
  // Without a transition screen the middle step runs at once, or the work it carries would be
  // lost. It is tested first because calling an empty std::function throws.
  PortalServices::startTransition = [](std::function<void()> middle) {
    if (TransitionUI* transition = TransitionUI::Instance.get())
      transition->StartTransition(std::move(middle), InteractablePortalFinal::transitionTime,
                                  InteractablePortalFinal::transitionDelay);
    else if (middle)
      middle();
  };
  PortalServices::switchToCirclingCamera = [](engine::GameObject* cameraCircling) {
    if (PlayerCamera* camera = PlayerCamera::Instance.get()) camera->gameObject().SetActive(false);
    if (cameraCircling) cameraCircling->SetActive(true);
    if (UiManager* ui = UiManager::Instance.get(); ui && ui->hud) ui->hud->SetActive(false);
  };
  PortalServices::recordFinishedRun = [](int kills) {
    // The run itself was recorded at its game over (won, as the portal marked it).
    SaveManager* saves = SaveManager::Instance;
    if (!saves || !saves->progression || !MapController::currentMap || !MapController::runConfig) return;
    // The progress entry is held by reference, so SetKills changes the stored one, and it must
    // come before the saves.
    MapProgress& progress = saves->progression->menuMeta.GetMapProgress(MapController::currentMap->eMap);
    progress.SetKills(kills);
    saves->SaveProgression();
    saves->SaveStats();
  };
  PortalServices::showEndStats = [] {
    UiManager* ui = UiManager::Instance.get();
    if (DeathScreen* end = ui ? ui->deathScreen.get() : nullptr) end->ShowStats();
  };
}

void RemovePortalHooks() { PortalServices::Reset(); }

// A slot added to the install function belongs here too, or MissingRunHooks can't notice it is
// empty.
bool PortalHooksInstalled() {
  using P = PortalServices;
  return P::pickupAllXp && P::nextStagePortalAllowed && P::pointArrow && P::setCutscene && P::teleportPlayerOut &&
         P::playerIsDead && P::loadNextStage && P::loadFinalStage && P::startTransition && P::switchToCirclingCamera &&
         P::recordFinishedRun && P::showEndStats;
}
