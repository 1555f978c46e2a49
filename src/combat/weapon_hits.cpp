/*
 * Carries the steps an area weapon takes around a hit: from collider to enemy, damage with an
 * optional log line, and effects through the hooks in CombatContext::services. A missing manager
 * or hook gives null or does nothing, so callers must check the pointers they get back.
 */
#include "combat/weapon_hits.h"

#include <string>

#include "combat/combat_context.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"

namespace WeaponHits {

Enemy* UndeadEnemy(const engine::Collider* collider) {
  EnemyManager* manager = EnemyManager::Instance.get();
  if (!collider || !manager) return nullptr;
  Enemy* enemy = nullptr;
  if (!manager->GetEnemy(collider, enemy) || !enemy || enemy->IsDead()) return nullptr;
  return enemy;
}

Enemy* LiveEnemy(const engine::Collider* collider) {
  Enemy* enemy = UndeadEnemy(collider);
  return enemy && !enemy->IsDeadOrDyingNextFrame() ? enemy : nullptr;
}

void Deal(Enemy& enemy, DamageContainer& dc) {
  enemy.DamageFromPlayerWeapon(dc);
  // Logged after the damage call, so the line shows the hp that is left.
  if (ProjectileBase::logHits)
    engine::Log::Info("Hit {0} with {1} for {2}{3}, hp {4}", enemy.name(), dc.damageSource, dc.damage,
                      dc.crit ? " (crit)" : "", enemy.hp);
}

void HitEffect(engine::Vector3 at, engine::Vector3 moveDir, bool hitEnemy, const WeaponBase* weapon, bool useSfx) {
  if (!CombatContext::services.enemyHitEffect) return;
  EWeapon kind = weapon && weapon->weaponData ? weapon->weaponData->eWeapon : EWeapon::None;
  CombatContext::services.enemyHitEffect(at, moveDir, hitEnemy, kind, nullptr, useSfx);
}

engine::Vector3 Direction(engine::Vector3 from, engine::Vector3 to) {
  engine::Vector3 d = to - from;
  float length = d.magnitude();
  // The cutoff avoids dividing by a length near zero, so callers must expect a zero vector for
  // points that coincide.
  return length > 1e-5f ? d / length : engine::Vector3::zero;
}

engine::GameObject* ThrottledDoneFx(const WeaponBase& weapon, float cooldown, std::string_view key,
                                    engine::GameObject* effect, engine::Vector3 at) {
  const CombatServices& s = CombatContext::services;
  // The cooldown is asked before the effect is fetched, so a throttled call takes nothing from
  // projectileDoneFx.
  if (!s.useWeaponFxCooldown || !s.useWeaponFxCooldown(weapon.weaponData->eWeapon, cooldown)) return nullptr;
  if (!s.projectileDoneFx) return nullptr;
  engine::GameObject* fx = s.projectileDoneFx(key, effect);
  if (fx) fx->transform().SetPosition(at);
  return fx;
}

}  // namespace WeaponHits
