#pragma once
// The shrine sweep's health checks: level-up health, fall damage and its effect, the stat gains of
// the Leeching Crystal and Spiky Shields, a plain projectile's collision test against an enemy
// and a wall, and the thorns retaliation with its hit effect.
#include <memory>

#include "core/pools/stage_pools.h"

class Enemy;
class MyPlayer;

class ShrineSweepHealth {
 public:
  struct StatsBefore {
    float health = 0, regen = 0, armor = 0, thorns = 0;
  };

  static void LevelHealth(MyPlayer& player);
  static void FallDamage(MyPlayer& player);
  // The raw stats now, then a Leeching Crystal and a Spiky Shield.
  static StatsBefore ItemStatStart(MyPlayer& player);
  // The line, then a second Spiky Shield.
  static void ItemStatLine(MyPlayer& player, const StatsBefore& before);
  static void FallEffectCleanup();
  // The weapon data is put back also when the collision test throws.
  static void Collision(MyPlayer& player, Enemy& target);
  // The retaliation and its line; the thorns hit pool, which must exist (a missing one ends the
  // sweep), and its active count now.
  static StagePools::PoolPtr Thorns(MyPlayer& player, Enemy& target, int& activeBefore);
  static void ThornsHitEffectLine(const StagePools::PoolPtr& pool, int activeBefore);

  static constexpr const char* fallEffectName = "FallDamageEffect(Clone)";
};
