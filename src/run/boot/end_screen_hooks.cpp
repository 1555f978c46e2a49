#include "run/boot/end_screen_hooks.h"

#include "fx/transition_ui.h"
#include "player/my_player.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "ui/hud/hud_run_services.h"

void InstallEndScreenHooks() {
  HudRunServices::inCutscene = [] {
    const GameManager* gm = GameManager::Instance.get();
    return gm && gm->cutscene;
  };
  HudRunServices::restartRun = [] { MapController::RestartRun(); };
  HudRunServices::loadMenu = [] {
    if (TransitionUI* transition = TransitionUI::Instance.get()) transition->LoadMenu();
  };
  HudRunServices::transitionIdle = [] {
    const TransitionUI* transition = TransitionUI::Instance.get();
    return transition && !transition->IsTransitioning();
  };
  HudRunServices::playerHasInventory = [] {
    const MyPlayer* player = MyPlayer::Instance.get();
    return player && player->inventory != nullptr;
  };
}

void RemoveEndScreenHooks() { HudRunServices::Reset(); }

bool EndScreenHooksInstalled() { return HudRunServices::Installed(); }
