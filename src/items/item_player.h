#pragma once
// What the items need of the run's player. The player sits above the items, so the run layer
// installs the calls at boot (not installed, no player: 0 and nothing), and the player's events
// that items listen to are declared here; the player raises them under its own names.
#include <functional>

#include "engine/core/event.h"

class Enemy;

struct ItemPlayer {
  static inline std::function<float()> maxHp;
  static inline std::function<float()> baseDamage;
  // Heals the stage player (healing multipliers and bleeding apply there).
  static inline std::function<void(float amount, bool allowOverheal)> heal;
  static float MaxHp() { return maxHp ? maxHp() : 0.0f; }
  static void Heal(float amount, bool allowOverheal) {
    if (heal) heal(amount, allowOverheal);
  }
  static float BaseDamage() { return baseDamage ? baseDamage() : 0.0f; }

  // The enemy whose hit earned the player lifesteal points, and the points (PlayerHealth raises
  // it as its A_LifestealProc).
  static inline engine::Event<Enemy*, int> A_LifestealProc;
};
