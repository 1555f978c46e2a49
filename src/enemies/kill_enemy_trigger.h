#pragma once
// A kill zone: a trigger that kills the ordinary enemies it touches and takes a share of a boss's
// maximum health past its armour instead. Without canOneshotRedGhost, a red ghost is killed only by
// a chance roll and otherwise takes the boss share. A boss lamp's zone reports the lantern
// achievement when its share finishes a boss.
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

class Enemy;

class KillEnemyTrigger : public engine::Component {
 public:
  float bossPercentage = 0.15f;  // of the enemy's maximum health
  float knockback = 0;
  std::string customDamageSource;  // empty: "Unkown"
  bool canOneshotRedGhost = true;
  float chanceToOneshotRedGhosts = 0.33f;
  bool isBossLamp = false;

  // The achievement service's unlock by name; the run layer installs it (process scope).
  static inline std::function<void(const std::string&)> tryUnlockAchievement;

  std::string GetDamageSource() const { return customDamageSource.empty() ? "Unkown" : customDamageSource; }
  void OnTriggerEnter(engine::Collider& other) override;
  // The zone's rule for one enemy it touches.
  void Touch(Enemy& enemy);
};
