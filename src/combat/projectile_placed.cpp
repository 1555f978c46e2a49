/*
 * Runs projectiles whose launch is their whole attack: TryInit finds the player, target or field
 * it needs, applies the effect at once and returns false if one of these is absent. Damage travels
 * from a target lookup through a container built for that enemy to WeaponHits::Deal or, for
 * lightning, to a chained strike. The fire field does no damage here; it is given a place, size
 * and duration. Later frames matter just to the burst, which follows its target.
 */
#include "combat/projectile_placed.h"

#include <algorithm>
#include <limits>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/firefield.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

// ---- ProjectileBloodMagic ---------------------------------------------------------------------

bool ProjectileBloodMagic::TryInit(int index) {
  // Cleared before the lookup, so a failed launch leaves MyUpdate nothing to follow.
  target = nullptr;
  Enemy* enemy = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase), index,
                                          weaponBase->weaponData->useVision, nullptr);
  engine::Vector3 player;
  if (!enemy || !CombatContext::PlayerPosition(player) || !EnemyManager::Instance.get()) return false;
  target = enemy;
  targetId = enemy->id;
  // With y removed the offset stays level with the feet. A mesh radius of 2 puts the burst at most
  // 0.8 away from them.
  engine::Vector3 offset = engine::Random::insideUnitSphere();
  offset.y = 0;
  const engine::Vector3 at = enemy->GetFeetPosition() + offset * (enemy->meshRadius * 0.4f);
  transform().SetPosition(at);
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, at, projectileRadius, found);
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    Enemy* hit = WeaponHits::LiveEnemy(c);
    if (!hit) continue;
    DamageContainer& dc =
        WeaponUtility::GetDamageContainer(*weaponBase, this, hit, hit->GetCenterPosition() - player, -1);
    WeaponHits::Deal(*hit, dc);
    if (WeaponAttack* attack = weaponAttack.get())
      attack->ProjectileHit(c->ClosestPoint(player), engine::Vector3::zero, true, true);
  }
  return true;
}

void ProjectileBloodMagic::MyUpdate() {
  Enemy* enemy = target.get();
  if (!enemy) return;
  if (enemy->id != targetId || enemy->IsDead()) {
    // Dropping the handle ends the following for good: later frames stop at the null check above
    // and the burst keeps its last position.
    target = nullptr;
    return;
  }
  transform().SetPosition(enemy->GetFeetPosition());
}

// ---- ProjectileLightningBolt ------------------------------------------------------------------

bool ProjectileLightningBolt::TryInit(int index) {
  Enemy* enemy = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase), index,
                                          weaponBase->weaponData->useVision, nullptr);
  engine::Vector3 player;
  if (!enemy || !CombatContext::PlayerPosition(player)) return false;
  DamageContainer& dc =
      WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, enemy->GetCenterPosition() - player, -1);
  dc.element = EElement::Lightning;
  // A negative bounce count reads as 0, and one beyond the int range stops at its maximum instead
  // of wrapping in the cast.
  const int bounceCount = static_cast<int>(std::clamp<int64_t>(maxBounces, 0, std::numeric_limits<int>::max()));
  // The bounce range grows with attack size: a multiplier of 1.5 gives 10.5.
  WeaponUtility::LightningStrike(*enemy, bounceCount, dc, WeaponUtility::GetAttackSizeMultiplier(*weaponBase) * bounceRangePerSize,
                                 bounceProcCoefficient);
  if (logHits)
    engine::Log::Info("Hit {0} with {1} for {2}{3}, hp {4}", enemy->name(), dc.damageSource, dc.damage,
                      dc.crit ? " (crit)" : "", enemy->hp);
  return true;
}

// ---- ProjectileFirefield ----------------------------------------------------------------------

bool ProjectileFirefield::TryInit(int index) {
  (void)index;
  Firefield* field = firefield.get();
  CombatPlayer player;
  if (!field || !CombatContext::Player(player) || !player.transform) return false;
  const float size = WeaponUtility::GetAttackSizeMultiplier(*weaponBase) * 4;
  // A multiplier of 1.5 gives size 6, so the field moves 3 units behind the way the model faces.
  // Set below reads the position after this shift.
  transform().SetPosition(transform().position() - player.modelForward * (size * 0.5f));
  field->Set(transform().position(), player.feetPosition, size, GetDuration(), 0, weaponBase, damageSource);
  return true;
}
