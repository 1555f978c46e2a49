/*
 * Aims once at spawn and sweeps a sphere along that aim, so all damage is dealt inside TryInit.
 * The sweep keeps contact points in effectHits, and a delayed SpawnEffect turns them into visuals
 * and a single sound. After that MyUpdate only carries the object along with the player, still
 * holding the spawn aim. Position and rotation must be set before CheckZone, which reads both from
 * the transform.
 */
#include "combat/projectile_dexecutioner.h"

#include "combat/combat_context.h"
#include "combat/damage_utility.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_utility.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"

// One buffer serves all instances, so its contents hold only until the next sweep. The cast cannot
// grow it.
std::vector<engine::RaycastHit>& ProjectileDexecutioner::SphereHits() {
  static std::vector<engine::RaycastHit> sphereHits(static_cast<size_t>(EnemyManager::maxNumEnemiesPooled));
  return sphereHits;
}

// Invoke finds the method by this name, so the string must match the one CheckZone passes.
void ProjectileDexecutioner::Declare(engine::TypeBuilder& t) {
  t.Method("SpawnEffect", &ProjectileDexecutioner::SpawnEffect);
}

engine::Vector3 ProjectileDexecutioner::GluedPosition(const engine::Transform& player) const {
  float lift = weaponBase ? weaponBase->weaponData->spawnOffset.y : 0.0f;
  return player.position() + attackDir * forwardOffset + engine::Vector3::up * lift;
}

bool ProjectileDexecutioner::TryInit(int index) {
  engine::Transform* player = CombatContext::PlayerTransform();
  WeaponAttack* attack = weaponAttack.get();
  if (!weaponBase || !weaponBase->weaponData || !attack || !player) return false;
  const WeaponData& data = *weaponBase->weaponData;
  forwardOffset = data.spawnOffset.z * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  // The search reaches to the far end of the zone: an offset of 2 plus a depth of 5 looks 7 units
  // out. That is why forwardOffset is computed first.
  Enemy* target = EnemyTargeting::GetEnemy(transform().position(), forwardOffset + projectileDistance, index,
                                           data.useVision, nullptr);
  attackDir = CombatContext::PlayerModelForward();
  if (target) {
    engine::Vector3 aim = target->GetFeetPosition() + engine::Vector3::up * (CombatContext::PlayerHeight() * 0.5f);
    attackDir = Normalized(aim - player->position());
  }
  transform().SetPosition(GluedPosition(*player));
  // Normalized returns zero when the aim point coincides with the player; the rotation then stays
  // as it was, because a zero vector gives no direction to look along.
  if (attackDir.sqrMagnitude() > 0) transform().SetRotation(engine::Quaternion::LookRotation(attackDir));
  CheckZone(weaponBase, projectileRadius, attack->prefabHit);
  useAudio = true;
  return true;
}

void ProjectileDexecutioner::CheckZone(WeaponBase* weapon, float radius,
                                       const engine::Handle<engine::GameObject>& hitEffect) {
  EnemyManager* manager = EnemyManager::Instance.get();
  engine::Transform* player = CombatContext::PlayerTransform();
  if (!weapon || !CombatContext::HasStage() || !manager || !player) return;
  const float s = WeaponUtility::GetAttackSizeMultiplier(*weapon);
  const engine::Vector3 f = transform().forward();
  effectHits.clear();
  // Backs the sphere up so that close enemies are swept too: size 1, offset 0.5 and radius 0.5
  // start it 0.5 behind the object.
  engine::Vector3 start = transform().position() + f * (s * colliderOffset.z - 2 * radius);
  std::vector<engine::RaycastHit>& hits = SphereHits();
  int n = engine::Physics::SphereCastNonAlloc(start, radius, f, hits, s * projectileDistance,
                                              CombatContext::Layers().whatIsEnemy,
                                              engine::QueryTriggerInteraction::Collide);
  for (int i = 0; i < n; ++i) {
    engine::Collider* collider = hits[static_cast<size_t>(i)].collider();
    Enemy* enemy = nullptr;
    if (!collider || !manager->GetEnemy(collider, enemy) || !enemy) continue;
    engine::Vector3 effectDir;
    // Each enemy gets its own roll, so one sweep can mix executions with ordinary hits.
    if (MyRandom::Get().NextDouble() < executionChance) {
      dcExecute.Reuse(0, weapon->weaponData->damageSourceName);
      dcExecute.enemy = enemy;
      DamageUtility::ApplyExecute(dcExecute);
      enemy->DamageFromPlayerWeapon(dcExecute);
      effectDir = f;
    } else {
      engine::Vector3 toEnemy = Normalized(enemy->GetCenterPosition() - player->position());
      DamageContainer& dc = WeaponUtility::GetDamageContainer(*weapon, this, enemy, toEnemy, -1);
      enemy->DamageFromPlayerWeapon(dc);
      effectDir = dc.direction;
    }
    // The cap limits effects only; enemies past the tenth still take damage.
    if (static_cast<int>(effectHits.size()) < maxEffectHits) {
      effectHits.push_back({collider->ClosestPoint(transform().position()), effectDir});
      // The size is 1 only right after the first entry, so one sweep schedules one call.
      if (effectHits.size() == 1 && hitEffect) Invoke("SpawnEffect", effectDelay);
    }
  }
}

void ProjectileDexecutioner::SpawnEffect() {
  WeaponAttack* attack = weaponAttack.get();
  for (const MeleeHit& hit : effectHits) {
    if (attack) attack->ProjectileHit(hit.pos, hit.dir, true, useAudio);
    useAudio = false;
  }
}

void ProjectileDexecutioner::MyUpdate() {
  engine::Transform* player = CombatContext::PlayerTransform();
  if (player && weaponBase && weaponBase->weaponData) transform().SetPosition(GluedPosition(*player));
}
