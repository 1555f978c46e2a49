/*
 * Resolves weapon hits at the moment of spawning: each TryInit picks a direction, places the
 * object and deals its damage before returning. What follows is for show, such as the sniper's
 * bullet travelling to a wall already found, or the scythe staying with the player. The shotgun
 * and the sniper share InstantAim, while the scythe swings where the player model faces. Placement
 * must come before the hit test, because the tests start from the object's transform.
 */
#include "combat/projectile_instant.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/raycast_utility.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"

namespace {

engine::Vector3 PlayerFeet(const engine::Transform& player) {
  (void)player;
  return CombatContext::PlayerFeetPosition();
}

// Vectors of 1e-5 or shorter become zero, which avoids dividing by almost nothing. Callers can
// then test for zero to detect a missing direction.
engine::Vector3 UnitOrZero(engine::Vector3 v) {
  const float m = v.magnitude();
  return m > 1e-5f ? v / m : engine::Vector3::zero;
}

// Called after the damage is applied, so the hp written is what the enemy has left.
void LogHit(const Enemy& enemy, const DamageContainer& dc) {
  if (ProjectileBase::logHits)
    engine::Log::Info("Hit {0} with {1} for {2}{3}, hp {4}", enemy.name(), dc.damageSource, dc.damage,
                      dc.crit ? " (crit)" : "", enemy.hp);
}

}  // namespace

// ---- Aim ----------------------------------------------------------------------------------------

engine::Vector3 InstantAim::ShootingPosition(const WeaponBase& weapon) {
  engine::Transform* player = CombatContext::PlayerTransform();
  const engine::Vector3 at = player ? player->position() : engine::Vector3::zero;
  return at + engine::Vector3::up * weapon.weaponData->spawnOffset.y;
}

// Picks the direction in steps. If the aim service takes over, the camera ray decides, looking for
// enemies first and for ground only when no enemy is met. Otherwise the targeting picks an enemy
// by burst index. The player model's forward is the fallback when there is no player, camera or
// target.
engine::Vector3 InstantAim::GetAttackDir(ProjectileBase& projectile, const WeaponBase& weapon,
                                         int projectileIndex) {
  engine::Transform* player = CombatContext::PlayerTransform();
  engine::Vector3 fallback = CombatContext::PlayerModelForward();
  if (!player) return fallback;
  const engine::Vector3 feet = PlayerFeet(*player);
  engine::Ray ray(engine::Vector3::zero, engine::Vector3::forward);
  bool hasCamera = false;
  auto& aimMode = CombatContext::services.aimRay;
  if (aimMode && aimMode(ray, hasCamera)) {
    // The service claimed the aim but has no camera, so the ray holds nothing usable.
    if (!hasCamera) return fallback;
    engine::RaycastHit hit;
    const CombatLayers layers = CombatContext::Layers();
    if (layers.whatIsEnemy != 0 && engine::Physics::SphereCast(ray.origin, projectile.projectileRadius,
                                                               ray.direction, hit, 999, layers.whatIsEnemy)) {
      EnemyManager* manager = EnemyManager::Instance.get();
      Enemy* enemy = nullptr;
      engine::Collider* c = hit.collider();
      if (!manager || !c || !manager->GetEnemy(c, enemy) || !enemy) return ray.direction;
      // Takes the horizontal part from the point struck and the height from feet to feet, so level
      // ground gives a level shot even when the ray met the head. Player feet at (0,0,0), a hit at
      // (3,1.5,4) and enemy feet at height 0 give (3,0,4), normalised to (0.6,0,0.8).
      return UnitOrZero({hit.point.x - feet.x, enemy->GetFeetPosition().y - feet.y, hit.point.z - feet.z});
    }
    const int ground = RunState::Masks().whatIsGroundAndObjects;
    if (ground == 0 || !engine::Physics::SphereCast(ray.origin, projectile.projectileRadius, ray.direction,
                                                    hit, 999, ground))
      return ray.direction;
    // Measured from the shooting position, not the camera, so the shot meets the spot the camera
    // ray struck.
    return UnitOrZero(hit.point - ShootingPosition(weapon));
  }
  Enemy* target =
      EnemyTargeting::GetEnemy(projectile.transform().position(), WeaponUtility::GetWeaponRange(weapon),
                               projectileIndex, weapon.weaponData->useVision, nullptr);
  if (!target) return fallback;
  return UnitOrZero(target->GetFeetPosition() - feet);
}

// ---- Shotgun ------------------------------------------------------------------------------------

int ProjectileShotgun::PelletCount(float projectileSum) {
  // Two pellets are added to the truncated stat and the result is held to 1..20: 3.7 gives 5, -5
  // gives 1 and 18 or more gives 20.
  const float t = std::trunc(projectileSum);
  // Handles huge values before the cast to int, which would be undefined for them. The negated
  // comparisons also catch NaN, which ends up as 1.
  if (!(t > -100) || !(t < 100)) return t > 0 ? 20 : 1;
  return std::clamp(static_cast<int>(t) + 2, 1, 20);
}

float ProjectileShotgun::Falloff(float dist, float radius) {
  if (radius == 0) return 0;
  // Full strength up to a fifth of the radius, then linear down to zero at the edge. With radius
  // 10, a distance of 2 gives 1, 6 gives 0.5 and 10 gives 0.
  return std::clamp((dist - radius) / (0.2f * radius - radius), 0.0f, 1.0f);
}

int ProjectileShotgun::GetRawQuantity() const {
  if (!weaponBase) return 0;
  const double sum = static_cast<double>(WeaponUtility::PlayerStat(EStat::Projectiles)) +
                     static_cast<double>(weaponBase->GetValue(EStat::Projectiles));
  // Written as a negation so that NaN is refused together with values too large for the cast.
  if (!(std::abs(sum) < 1e6)) return 0;
  return static_cast<int>(std::trunc(sum)) - 1;
}

bool ProjectileShotgun::TryInit(int index) {
  (void)index;
  if (!CombatContext::PlayerTransform() || !weaponBase || !weaponBase->weaponData ||
      !CombatContext::HasStage())
    return false;
  // The shotgun always asks for the first target.
  attackDir = InstantAim::GetAttackDir(*this, *weaponBase, 0);
  // The square of UnitOrZero's 1e-5 limit; without a direction there is no rotation to build and
  // the spawn is refused.
  if (attackDir.sqrMagnitude() < 1e-10f) return false;
  forwardOffset = weaponBase->weaponData->spawnOffset.z;
  transform().SetPositionAndRotation(InstantAim::ShootingPosition(*weaponBase) + attackDir * forwardOffset,
                                     engine::Quaternion::LookRotation(attackDir));
  SetBurstCount();
  // Reads the position and attackDir set above, so it cannot move up.
  CheckZone(weaponBase);
  return true;
}

// Counts pellets for display; the damage in CheckZone uses GetRawQuantity instead.
void ProjectileShotgun::SetBurstCount() {
  if (!weaponBase) return;
  shownPellets =
      PelletCount(WeaponUtility::PlayerStat(EStat::Projectiles) + weaponBase->GetValue(EStat::Projectiles));
}

void ProjectileShotgun::CheckZone(WeaponBase* weapon) {
  EnemyManager* manager = EnemyManager::Instance.get();
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!weapon || !manager || !player) return;
  const float radius = projectileRadius;
  const engine::Vector3 from = transform().position();
  // Extra projectiles raise the damage of the single hit by a quarter each: a sum of 3 gives a raw
  // quantity of 2 and a factor of 1.5.
  const float amount = 1 + 0.25f * static_cast<float>(GetRawQuantity());
  for (const auto& handle : RaycastUtility::ConeCastNew(from, attackDir, radius, 35)) {
    engine::Collider* c = handle.get();
    Enemy* enemy = nullptr;
    if (!c || !manager->GetEnemy(c, enemy) || !enemy) continue;
    const float dist = (c->bounds().ClosestPoint(from) - player->position()).magnitude();
    // The cone starts ahead of the player while distance is measured from the player, so it can
    // return enemies beyond the radius. Without this skip the minimum damage below would still
    // reach them.
    if (dist > radius) continue;
    const float falloff = Falloff(dist, radius);
    DamageContainer& dc = WeaponUtility::GetDamageContainer(
        *weapon, this, enemy, UnitOrZero(enemy->GetCenterPosition() - player->position()), -1);
    // Damage 20 at falloff 0.5 and factor 1.5 deals 15. The floor of 1 keeps a hit at the very
    // edge from doing nothing.
    dc.damage = std::max(falloff * dc.damage * amount, 1.0f);
    enemy->DamageFromPlayerWeapon(dc);
    LogHit(*enemy, dc);
    if (WeaponAttack* attack = weaponAttack.get())
      attack->ProjectileHit(c->ClosestPoint(from), dc.direction, true, true);
  }
}

// ---- Sniper -------------------------------------------------------------------------------------

std::vector<engine::RaycastHit>& ProjectileSniper::RaycastBuffer() {
  // Shared by all sniper shots and sized once, because the cast fills the vector without growing
  // it.
  static std::vector<engine::RaycastHit> buffer(static_cast<size_t>(EnemyManager::maxNumEnemiesPooled + 1));
  return buffer;
}

bool ProjectileSniper::TryInit(int index) {
  if (!CombatContext::PlayerTransform() || !weaponBase || !weaponBase->weaponData ||
      !CombatContext::HasStage())
    return false;
  attackDir = UnitOrZero(InstantAim::GetAttackDir(*this, *weaponBase, index));
  if (attackDir.sqrMagnitude() < 1e-10f) return false;
  transform().SetPositionAndRotation(InstantAim::ShootingPosition(*weaponBase),
                                     engine::Quaternion::LookRotation(attackDir));
  transform().SetLocalScale(engine::Vector3::one * projectileRadius);
  // Resets what the last flight of this pooled object left behind; the ray below shortens the
  // distance again if it meets something.
  maxDistance = 999;
  hasHitRaycast = false;
  lastMark = nullptr;
  engine::RaycastHit hit;
  const int ground = RunState::Masks().whatIsGroundAndObjects;
  if (ground != 0 && engine::Physics::Raycast(transform().position(), attackDir, hit, 999, ground)) {
    hasHitRaycast = true;
    hitPoint = hit.point;
    hitNormal = hit.normal;
    // Must be known before Hitscan, which sweeps only this far and so leaves out enemies beyond
    // the wall.
    maxDistance = hit.distance;
  }
  distTravelled = 0;
  Hitscan(weaponBase, projectileRadius);
  return true;
}

// Damages each enemy along the line without stopping at the first, and with no loss of damage from
// one to the next. The order of the results does not matter for that reason.
void ProjectileSniper::Hitscan(WeaponBase* weapon, float radius) {
  EnemyManager* manager = EnemyManager::Instance.get();
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!CombatContext::HasStage() || !manager || !player || !weapon) return;
  std::vector<engine::RaycastHit>& hits = RaycastBuffer();
  const engine::Vector3 from = transform().position();
  const int n = engine::Physics::SphereCastNonAlloc(from, radius, attackDir, hits, maxDistance,
                                                    CombatContext::Layers().whatIsEnemy);
  for (int i = 0; i < n; ++i) {
    engine::Collider* c = hits[static_cast<size_t>(i)].collider();
    Enemy* enemy = nullptr;
    if (!c || !manager->GetEnemy(c, enemy) || !enemy) continue;
    DamageContainer& dc = WeaponUtility::GetDamageContainer(
        *weapon, this, enemy, UnitOrZero(enemy->GetCenterPosition() - player->position()), -1);
    enemy->DamageFromPlayerWeapon(dc);
    LogHit(*enemy, dc);
    if (WeaponAttack* attack = weaponAttack.get())
      attack->ProjectileHit(c->ClosestPoint(from), attackDir, true, true);
  }
}

void ProjectileSniper::MyUpdate() {
  // Once the distance is covered the bullet stands still, which also keeps the wall mark from
  // being placed twice.
  if (distTravelled >= maxDistance) return;
  const float step = bulletSpeed * MyTime::deltaTime;
  transform().SetPosition(transform().position() + attackDir * step);
  distTravelled += step;
  // The last step may overshoot: at 9 of 10 units, a step of 2 ends at 11. The mark therefore uses
  // the stored hitPoint, not the bullet's position. Shots that met no wall leave no mark.
  if (distTravelled < maxDistance || !hasHitRaycast) return;
  StagePools* pools = StagePools::Current();
  if (!pools || !pools->bulletHitPool) return;
  engine::GameObject* mark = pools->bulletHitPool->Get().get();
  if (!mark) return;
  // Lifted slightly along the normal so the mark does not lie in the same plane as the wall.
  mark->transform().SetPositionAndRotation(hitPoint + hitNormal * 0.01f,
                                           engine::Quaternion::LookRotation(hitNormal));
  lastMark = mark;
}

// ---- Scythe -------------------------------------------------------------------------------------

void ProjectileScythe::Declare(engine::TypeBuilder& t) {
  // Registers the name that CheckZone hands to Invoke for the delayed effects.
  t.Method("SpawnEffect", &ProjectileScythe::SpawnEffect);
}

// Places the scythe one unit ahead of the player, raised by the spawn offset. The rotation is read
// anew on each call, so the scythe turns with the model during the swing.
void ProjectileScythe::Follow() {
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!player || !weaponBase || !weaponBase->weaponData) return;
  transform().SetPositionAndRotation(player->position() + CombatContext::PlayerModelForward() +
                                         engine::Vector3::up * weaponBase->weaponData->spawnOffset.y,
                                     CombatContext::PlayerModelRotation());
}

bool ProjectileScythe::TryInit(int index) {
  (void)index;
  WeaponAttack* attack = weaponAttack.get();
  if (!weaponBase || !weaponBase->weaponData || !attack || !CombatContext::PlayerTransform()) return false;
  // Moves the earned charge into this swing and clears it before CheckZone runs, so a kill in this
  // swing can earn the next one.
  isThisHitBig = nextHitIsBig;
  if (isThisHitBig) {
    nextHitIsBig = false;
    projectileRadius *= bigHitMultiplierSize;
    transform().SetLocalScale(transform().localScale() * bigHitMultiplierSize);
  }
  engine::Color& chosen = isThisHitBig ? bigHitColor : defaultColor;
  // Only the colour changes; the alpha of startColor is copied over first and so survives the
  // switch.
  chosen.a = startColor.a;
  startColor = chosen;
  Follow();
  CheckZone(weaponBase, projectileRadius, attack->prefabHit);
  useAudio = true;
  return true;
}

void ProjectileScythe::CheckZone(WeaponBase* weapon, float radius,
                                 const engine::Handle<engine::GameObject>& hitEffect) {
  EnemyManager* manager = EnemyManager::Instance.get();
  engine::Transform* player = CombatContext::PlayerTransform();
  // Cleared before the early return, so a swing that cannot hit leaves no old contact points for
  // SpawnEffect.
  effectHits.clear();
  if (!weapon || !manager || !player || !(radius > 0)) return;
  const float s = WeaponUtility::GetAttackSizeMultiplier(*weapon);
  const engine::Transform& t = transform();
  // The offset follows the scythe's own axes and grows with attack size: 1 forward at a multiplier
  // of 2 puts the centre 2 units ahead.
  const engine::Vector3 centre =
      t.position() +
      (t.right() * colliderOffset.x + t.up() * colliderOffset.y + t.forward() * colliderOffset.z) * s;
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int n = EnemyTargeting::GetEnemiesInRadiusSafe(this, centre, radius, found);
  for (int i = 0; i < n; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    Enemy* enemy = nullptr;
    if (!c || !manager->GetEnemy(c, enemy) || !enemy) continue;
    DamageContainer& dc = WeaponUtility::GetDamageContainer(
        *weapon, this, enemy, UnitOrZero(enemy->GetCenterPosition() - player->position()), -1);
    // Applied to the filled record before it is dealt, so the log shows the raised damage too.
    if (isThisHitBig) dc.damage *= bigHitMultiplierDamage;
    enemy->DamageFromPlayerWeapon(dc);
    LogHit(*enemy, dc);
    effectHits.push_back({c->ClosestPoint(t.position()), dc.direction});
    if (effectHits.size() == 1 && hitEffect) Invoke("SpawnEffect", effectDelay);
    // Checked after the damage, so it sees whether this hit left an elite dead. One charge is held
    // at a time, and the cooldown runs from when it was earned: at time 30 with a cooldown of 5,
    // the next can come at 35.
    if (!nextHitIsBig && enemy->IsDead() && enemy->IsElite() && MyTime::time >= nextBigHitReadyTime) {
      nextHitIsBig = true;
      nextBigHitReadyTime = MyTime::time + bigHitCooldown;
    }
  }
}

void ProjectileScythe::SpawnEffect() {
  WeaponAttack* attack = weaponAttack.get();
  for (const MeleeHit& hit : effectHits) {
    if (attack) attack->ProjectileHit(hit.pos, hit.dir, true, useAudio);
    // Only the first effect carries sound; TryInit switches it back on for the next swing.
    useAudio = false;
  }
}

void ProjectileScythe::MyUpdate() {
  Follow();
}
