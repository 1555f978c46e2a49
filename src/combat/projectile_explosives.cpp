/*
 * Turns a contact or a proximity check into damage for the live enemies around the projectile. The
 * exploding shot and the die inherit their flight from ProjectileBasic and replace only the
 * collision answer: gather the enemies, deal the damage, then go back to the pool. The mine stays
 * where it was dropped, grows in, polls for enemies and then runs its own blast. Hit directions
 * are taken from the player to the enemy, not from the blast centre.
 */
#include "combat/projectile_explosives.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/pools/stage_pools.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"

namespace {

// The mask holds one bit per layer, so the layer number is shifted into place first: layer 3 tests
// bit value 8.
bool InProjectileMask(const engine::Collider& collider) {
  return (CombatContext::Layers().whatIsProjectileRaycast & (1 << collider.gameObject().layer())) != 0;
}

// Without a player the world origin stands in, so blast directions still have a start point.
engine::Vector3 PlayerPos() {
  engine::Vector3 p;
  return CombatContext::PlayerPosition(p) ? p : engine::Vector3::zero;
}

}  // namespace

// ---- ProjectileExploding ----------------------------------------------------------------------

bool ProjectileExploding::TryInit(int index) {
  // Pooled objects are reused, so the flag from the last flight must be cleared or this shot would
  // ignore its contacts.
  exploded = false;
  return ProjectileBasic::TryInit(index);
}

bool ProjectileExploding::CheckCollision(engine::Collider& collider, engine::Vector3 normal) {
  (void)normal;
  if (exploded || !CombatContext::HasStage()) return false;
  if (!InProjectileMask(collider)) return false;
  // Set before any damage is dealt, so a further contact in the same flight cannot start a second
  // blast.
  exploded = true;
  Hitscan(collider);
  ProjectileDone();
  WeaponHits::ThrottledDoneFx(*weaponBase, fxCooldown, engine::EnumName(weaponBase->weaponData->eWeapon),
                              explosionEffect.get(), transform().position());
  return true;
}

// Finds the enemy that was struck, if any, then damages the live enemies in the radius. When the
// shot met ground or an object, direct stays null and nobody's damage is reduced.
void ProjectileExploding::Hitscan(engine::Collider& collider) {
  Enemy* direct = nullptr;
  if (collider.gameObject().layer() == engine::LayerMask::NameToLayer("Enemy"))
    if (EnemyManager* manager = EnemyManager::Instance.get()) (void)manager->GetEnemy(&collider, direct);
  const engine::Vector3 at = transform().position();
  const engine::Vector3 player = PlayerPos();
  // Attack size widens the blast: 5 at a multiplier of 1.5 reaches 7.5.
  const float radius = explosionRadius * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, at, radius, found);
  bool first = true;
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    Enemy* enemy = WeaponHits::LiveEnemy(c);
    if (!enemy) continue;
    engine::Vector3 dir = WeaponHits::Direction(player, enemy->GetCenterPosition());
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, dir, -1);
    // With a direct hit of 20, the neighbours take 15.
    if (direct && enemy != direct) dc.damage *= 0.75f;
    WeaponHits::Deal(*enemy, dc);
    // The last argument is true for the first live enemy only, so a crowded blast does not repeat
    // it per victim.
    if (WeaponAttack* attack = weaponAttack.get()) attack->ProjectileHit(c->ClosestPoint(at), dc.direction, true, first);
    first = false;
  }
}

// ---- ProjectileDice ---------------------------------------------------------------------------

bool ProjectileDice::TryInit(int index) {
  currentTarget = nullptr;
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase), index,
                                           weaponBase->weaponData->useVision, nullptr);
  // Refusing here makes Set return the die to the pool, so no die flies without a target.
  if (!target) return false;
  currentTarget = target;
  direction = Normalized(target->GetCenterPosition() - transform().position());
  if (engine::GameObject* spinner = rotator.get())
    if (CombatContext::services.findNewRotation) CombatContext::services.findNewRotation(*spinner);
  // Rolled once at spawn, so the damage, the effect choice and the event all use the same number.
  diceRoll = MyRandom::Get().Next(1, 7);
  // Limits the visible size only; the blast radius is worked out separately in Hitscan.
  if (transform().localScale().x > maxScale) transform().SetLocalScale(engine::Vector3(maxScale, maxScale, maxScale));
  return true;
}

bool ProjectileDice::CheckCollision(engine::Collider& collider, engine::Vector3 normal) {
  (void)normal;
  if (!CombatContext::HasStage() || !InProjectileMask(collider)) return false;
  Hitscan(collider);
  ProjectileDone();
  return true;
}

void ProjectileDice::Hitscan(engine::Collider& collider) {
  (void)collider;  // a die has no direct hit: everyone in the blast takes the same
  // The roll is added to the weapon's multiplier, not multiplied with it: a value of 2 and a roll
  // of 4 give 6.
  const float forced = weaponBase->GetValue(EStat::DamageMultiplier) + static_cast<float>(diceRoll);
  const engine::Vector3 at = transform().position();
  const engine::Vector3 player = PlayerPos();
  const float radius = explosionRadius * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, at, radius, found);
  bool first = true;
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    Enemy* enemy = WeaponHits::LiveEnemy(c);
    if (!enemy) continue;
    engine::Vector3 dir = WeaponHits::Direction(player, enemy->GetCenterPosition());
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, dir, forced);
    // Overrides whatever element the record was filled with, so it must come before Deal.
    dc.element = EElement::Neutral;
    WeaponHits::Deal(*enemy, dc);
    if (WeaponAttack* attack = weaponAttack.get()) attack->ProjectileHit(c->ClosestPoint(at), dc.direction, true, first);
    first = false;
  }
  const bool six = diceRoll == 6;
  WeaponHits::ThrottledDoneFx(*weaponBase, fxCooldown, six ? explosionFxName6 : explosionFxName,
                              six ? diceFx6.get() : diceFx.get(), at);
  // Raised once per die, after the loop, even when the blast caught nobody.
  if (six) A_RollSix.Raise();
}

// ---- ProjectileMines --------------------------------------------------------------------------

float ProjectileMines::ScaleMultiplier(float attackSize) { return std::clamp(1 + (attackSize - 1) * 0.3f, 1.0f, 3.0f); }

// Drops the mine at the player with no speed and zero scale; Update grows it from there. The
// transform and the rigidbody are both moved so that they agree on the position.
bool ProjectileMines::TryInit(int index) {
  (void)index;
  engine::Rigidbody* body = rb.get();
  engine::Vector3 player;
  if (!body || !CombatContext::PlayerPosition(player)) return false;
  spawnedAtTime = MyTime::time;
  transform().SetLocalScale(engine::Vector3::zero);
  scaleMultiplier = ScaleMultiplier(WeaponUtility::GetAttackSizeMultiplier(*weaponBase));
  // The trigger radius follows the damped scale: attack size 2 gives a scale of 1.3 and a radius
  // of 2.6.
  checkRadius = scaleMultiplier * 2;
  transform().SetPosition(player);
  body->SetPosition(player);
  body->SetVelocity(engine::Vector3::zero);
  return true;
}

void ProjectileMines::Update() {
  // Once full size is reached nothing more is written; at t = 1 the curve gives exactly
  // scaleMultiplier.
  if (transform().localScale().x >= scaleMultiplier) return;
  float t = std::clamp((MyTime::time - spawnedAtTime) / scaleInTime, 0.0f, 1.0f);
  // Eases out, growing fast and then settling: halfway through the time the mine is already at 0.5
  // x 1.5 = 0.75 of its size.
  float s = scaleMultiplier * t * (2 - t);
  transform().SetLocalScale(engine::Vector3(s, s, s));
}

void ProjectileMines::MyFixedUpdate() {
  // The mine is not armed until it has grown in, and after that it searches only once per
  // checkInterval, not on each physics step.
  if (MyTime::time < spawnedAtTime + scaleInTime || MyTime::time < nextCheckTime) return;
  nextCheckTime = MyTime::time + checkInterval;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), checkRadius, found);
  for (int i = 0; i < count; ++i)
    if (WeaponHits::LiveEnemy((*found)[static_cast<size_t>(i)].get())) {
      // One live enemy is enough; the loop ends here because Explode gathers its own targets and
      // retires the mine.
      Explode();
      return;
    }
}

void ProjectileMines::Explode() {
  const engine::Vector3 at = transform().position();
  const engine::Vector3 player = PlayerPos();
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  // The blast uses projectileRadius, not the checkRadius that set it off, so the two areas can
  // differ.
  int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, at, projectileRadius, found);
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    Enemy* enemy = WeaponHits::LiveEnemy(c);
    if (!enemy) continue;
    engine::Vector3 dir = WeaponHits::Direction(player, enemy->GetCenterPosition());
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, this, enemy, dir, -1);
    WeaponHits::Deal(*enemy, dc);
    if (WeaponAttack* attack = weaponAttack.get())
      attack->ProjectileHit(c->ClosestPoint(at), GetMovementDirection(), true, true);
  }
  if (StagePools* pools = StagePools::Current(); pools && pools->explosionPool)
    if (engine::GameObject* fx = pools->explosionPool->Get().get()) {
      fx->transform().SetPosition(at);
      fx->transform().SetLocalScale(engine::Vector3(projectileRadius, projectileRadius, projectileRadius));
    }
  // Comes last, once the damage and the effect have used the mine's state.
  ProjectileDone();
}
