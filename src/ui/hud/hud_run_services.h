#pragma once
// What the pause window, the quick reset and the end screens ask of the run, which lives above the
// HUD: the run layer installs these at boot (src/run/boot/end_screen_hooks.cpp). Each has a
// "no run" answer when unset, so a HUD built alone in a test stays quiet.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

namespace engine {
class Texture;
struct Sprite;
}  // namespace engine

struct HudRunServices {
  // ---- Run flow ----------------------------------------------------------------------------------
  static inline std::function<bool()> inCutscene;           // the game manager's `cutscene`
  static inline std::function<void()> restartRun;           // MapController::RestartRun
  static inline std::function<void()> loadMenu;             // the transition screen's LoadMenu
  // The transition screen exists and is not in a transition (a missing one reads false).
  static inline std::function<bool()> transitionIdle;
  static inline std::function<bool()> playerHasInventory;   // the stage's player has its inventory
  // The gameplay-input probe writes the pause window's lines (unset: not running).
  static inline std::function<bool()> gameplayInputProbeActive;

  static bool InCutscene() { return inCutscene && inCutscene(); }
  static void RestartRun() {
    if (restartRun) restartRun();
  }
  static void LoadMenu() {
    if (loadMenu) loadMenu();
  }
  static bool TransitionIdle() { return transitionIdle && transitionIdle(); }
  static bool PlayerHasInventory() { return playerHasInventory && playerHasInventory(); }
  static bool GameplayInputProbeActive() { return gameplayInputProbeActive && gameplayInputProbeActive(); }

  // ---- End screens -------------------------------------------------------------------------------
  static inline std::function<bool()> isTierFinalStage;         // the stage is the tier's last
  static inline std::function<int()> tierIndex;                 // the run's tier; 0 without a configuration
  static inline std::function<engine::Texture*()> deathRenderTexture;  // the death camera's picture
  static inline std::function<void()> hideDeathCamera;
  struct Character {
    std::string name, icon;
  };
  static inline std::function<Character()> playerCharacter;     // the run's character
  static inline engine::Event<>* playerDiedEvent = nullptr;     // PlayerHealth::A_Died

  static bool IsTierFinalStage() { return isTierFinalStage && isTierFinalStage(); }
  static int TierIndex() { return tierIndex ? tierIndex() : 0; }
  static engine::Texture* DeathRenderTexture() { return deathRenderTexture ? deathRenderTexture() : nullptr; }
  static void HideDeathCamera() {
    if (hideDeathCamera) hideDeathCamera();
  }
  static Character PlayerCharacter() { return playerCharacter ? playerCharacter() : Character{}; }

  // Every hook the real program must install is set.
  static bool Installed() {
    return inCutscene && restartRun && loadMenu && transitionIdle && playerHasInventory && isTierFinalStage && tierIndex &&
           deathRenderTexture && hideDeathCamera && playerCharacter && playerDiedEvent;
  }
  static void Reset() {
    inCutscene = nullptr;
    restartRun = nullptr;
    loadMenu = nullptr;
    transitionIdle = nullptr;
    playerHasInventory = nullptr;
    gameplayInputProbeActive = nullptr;
    isTierFinalStage = nullptr;
    tierIndex = nullptr;
    deathRenderTexture = nullptr;
    hideDeathCamera = nullptr;
    playerCharacter = nullptr;
    playerDiedEvent = nullptr;
  }
};
