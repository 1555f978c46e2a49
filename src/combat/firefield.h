#pragma once
// A pooled patch of fire on the ground that burns every enemy standing in it. Its radius shrinks
// to nothing over its life. Every field counts the enemies inside it, on its own interval, into one
// tally shared by all fields; late in the frame the first field to run pays the whole tally out:
// one record per enemy, times the number of counts it got.
//
// Weapon fields carry their weapon and live as long as their projectile keeps them; item fields
// carry a fixed damage and source and release themselves when their life is over.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/collider_tally.h"
#include "core/data/damage_container.h"
#include "core/enums/weapon.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

class WeaponBase;

class Firefield : public engine::Component {
 public:
  float collisionCooldown = 0.4f;  // seconds between two counts of this field
  float spawnTime = 0;
  float aliveTime = 0;
  float spawnRadius = 0;
  engine::Vector3 normal = engine::Vector3::up;
  WeaponBase* weaponBase = nullptr;  // none for an item field
  float damage = 1;                  // an item field's hit
  std::string damageSource;          // an item field's source
  DamageContainer recycledDx{0, DamageContainer::unknownDamageSource};
  float nextCheckDamageTime = 0;

  // The tally shared by every field of both kinds, keyed by enemy collider in first-count order
  // (so runs repeat); counting and paying allocate nothing.
  static inline ColliderTally numTimesEnemiesHitThisTick;
  static inline bool hasDamage = false;
  static inline float damageThisTick = 0;

  // The hit effect of one payout entry, as the Flamewalker weapon without a hit template; the
  // effects hub installs it. Not installed: nothing is shown.
  static inline std::function<void(engine::Vector3 position, engine::Vector3 direction, bool hitEnemy,
                                   EWeapon weapon, bool useSfx)>
      enemyHitEffect;

  void Set(engine::Vector3 pos, engine::Vector3 fallbackPos, float radius, float duration, float damage,
           WeaponBase* weaponBase, const std::string& damageSource);

  // spawnRadius x (1 - age / aliveTime); 0 for a life that is not positive.
  float GetEffectiveRadius() const;
  float GetHitboxRadius() const { return GetEffectiveRadius() + 0.5f; }
  bool IsWeaponAttack() const { return weaponBase != nullptr; }

  void CheckDamage();
  void TryPopDamage();

  // Empties the tally (a new run, tests).
  static void ResetTally();

  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
};
