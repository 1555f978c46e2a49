#include "combat/firefield.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_utility.h"
#include "core/enums/damage.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

void Firefield::Set(engine::Vector3 pos, engine::Vector3 fallbackPos, float radius, float duration, float dmg,
                    WeaponBase* weapon, const std::string& source) {
  damageSource = source;
  weaponBase = weapon;
  spawnRadius = radius;
  damage = std::isnan(dmg) ? 1.0f : std::max(dmg, 1.0f);

  engine::Transform& t = transform();
  engine::RaycastHit hit;
  const int mask = RunState::Masks().whatIsGroundAndObjects;
  if (mask != 0 &&
      engine::Physics::Raycast(pos + engine::Vector3::up, engine::Vector3::down, hit, 9999, mask)) {
    normal = hit.normal.normalized();
    t.SetPosition(hit.point + normal * 0.05f);
    engine::Vector3 forward = engine::Vector3::ProjectOnPlane(engine::Vector3::forward, normal).normalized();
    if (forward.sqrMagnitude() > 0) t.SetRotation(engine::Quaternion::LookRotation(forward, normal));
  } else {
    normal = engine::Vector3::up;
    t.SetPosition(fallbackPos + engine::Vector3::up * 0.05f);
  }
  t.SetLocalScale(engine::Vector3::zero);
  spawnTime = MyTime::time;
  aliveTime = duration;
  nextCheckDamageTime = 0;
}

float Firefield::GetEffectiveRadius() const {
  // A life of 0 or less has no radius (the plain formula divides by it).
  if (!(aliveTime > 0)) return 0;
  return spawnRadius * (1 - (MyTime::time - spawnTime) / aliveTime);
}

void Firefield::Update() {
  const float r = GetEffectiveRadius();
  const float f = std::clamp(engine::Time::deltaTime() * 18.0f, 0.0f, 1.0f);
  engine::Transform& t = transform();
  t.SetLocalScale(engine::Vector3::Lerp(t.localScale(), engine::Vector3(r, r, r), f));
}

void Firefield::FixedUpdate() {
  // An item field given no life ends on its first step rather than burning through it.
  if (!IsWeaponAttack() && (!(aliveTime > 0) || MyTime::time > spawnTime + aliveTime)) {
    gameObject().SetActive(false);
    // Outside a stage (no pools) the field only switches itself off.
    if (StagePools* pools = StagePools::Current(); pools && pools->firefieldPool)
      pools->firefieldPool->Release(engine::Handle<engine::GameObject>(&gameObject()));
    return;
  }
  CheckDamage();
}

void Firefield::CheckDamage() {
  if (MyTime::time < nextCheckDamageTime) return;
  nextCheckDamageTime = MyTime::time + collisionCooldown;
  const float range = GetHitboxRadius();
  // A field shrunk (or made) below nothing queries nothing.
  if (!(range > 0)) return;
  const EnemyTargeting::ColliderBuffer* enemies = nullptr;
  const int n = EnemyTargeting::GetEnemiesInRadiusSafe(this, transform().position(), range, enemies);
  for (int i = 0; i < n; ++i) {
    const engine::Collider* c = (*enemies)[static_cast<size_t>(i)].get();
    if (!c) continue;
    numTimesEnemiesHitThisTick.Add(c);
    hasDamage = true;
  }
}

void Firefield::TryPopDamage() {
  if (!hasDamage) return;
  hasDamage = false;
  EnemyManager* manager = EnemyManager::Instance.get();
  // Without a stage player the hits still land, with no direction.
  engine::Vector3 playerPos;
  const bool hasPlayer = CombatContext::PlayerPosition(playerPos);
  bool first = true;
  // Whichever field runs first pays for every field with its own parameters (weapon record or
  // fixed damage), also when fields of both kinds burn at once.
  for (const auto& [c, n] : numTimesEnemiesHitThisTick) {
    Enemy* enemy = nullptr;
    if (!manager || !c || n <= 0 || !manager->GetEnemy(c, enemy) || !enemy || enemy->IsDead()) continue;
    engine::Vector3 dir = hasPlayer ? enemy->transform().position() - playerPos : engine::Vector3::zero;
    dir.y = 0;
    DamageContainer* dc = nullptr;
    if (weaponBase) {
      dc = &WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, dir, -1);
    } else {
      recycledDx.Reuse(0, damageSource);
      recycledDx.element = EElement::Fire;
      recycledDx.damage = damage;
      recycledDx.enemy = enemy;
      dc = &recycledDx;
    }
    dc->damage *= static_cast<float>(n);
    const engine::Vector3 at = enemy->GetCenterPosition() + engine::Random::insideUnitSphere() * 0.5f;
    enemy->DamageFromPlayerWeapon(*dc);
    damageThisTick += dc->damage;
    if (enemyHitEffect) enemyHitEffect(at, dir, true, EWeapon::Flamewalker, first);
    first = false;
  }
  numTimesEnemiesHitThisTick.clear();
}

void Firefield::LateUpdate() {
  TryPopDamage();
  if (damageThisTick > 0) damageThisTick = 0;
}

void Firefield::ResetTally() {
  numTimesEnemiesHitThisTick.clear();
  hasDamage = false;
  damageThisTick = 0;
}
