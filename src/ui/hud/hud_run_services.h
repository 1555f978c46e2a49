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

  // Every hook the real program must install is set.
  static bool Installed() { return inCutscene && restartRun && loadMenu && transitionIdle && playerHasInventory; }
  static void Reset() {
    inCutscene = nullptr;
    restartRun = nullptr;
    loadMenu = nullptr;
    transitionIdle = nullptr;
    playerHasInventory = nullptr;
    gameplayInputProbeActive = nullptr;
  }
};
