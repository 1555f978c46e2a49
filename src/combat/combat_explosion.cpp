/*
 * Applies one blast when its object starts: a sphere check for the player that raises an event,
 * then an overlap query that pushes the enemies found through their movement. Both steps need a
 * running stage, and the push also needs the enemy manager. The overlap results go through one
 * buffer shared between blasts, so its contents hold only during the current call.
 */
#include "combat/combat_explosion.h"

#include <array>

#include "core/data/damage_container.h"
#include "core/run_state/run_state.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/physics/physics.h"

using engine::Vector3;

namespace {

// Shared by every blast; sized for the most enemies a stage ever holds.
std::array<engine::Collider*, EnemyManager::maxNumEnemiesPooled + 1> hits{};

Vector3 Direction(Vector3 from, Vector3 to) {
  Vector3 d = to - from;
  float length = d.magnitude();
  // Points that nearly coincide give zero instead of a division by almost nothing; an enemy at the
  // centre is then pushed by the lift alone.
  return length > 1e-5f ? d / length : Vector3::zero;
}

}  // namespace

Vector3 CombatExplosion::DirectionTo(Vector3 target) const { return Direction(transform().position(), target); }

Vector3 CombatExplosion::PlayerPushForce(Vector3 dir) const {
  // A horizontal unit `dir` gives a sum of length 1.25, so the push is 0.8 away and 0.6 up, times
  // playerKnockback.
  return Vector3::Normalize(dir + Vector3::up * 0.75f) * playerKnockback;
}

float CombatExplosion::EnemyKnockbackFactor(float distance, float radius) {
  float f = (distance - 1.0f) / radius;
  // With radius 10, distance 3 gives f = 0.2 and a share of 0.7, and distance 6 gives f = 0.5 and
  // a share of 0.5.
  return f < 0.3f ? 0.7f : 1.0f - engine::Mathf::Min(f, 1.0f);
}

void CombatExplosion::Start() {
  Vector3 centre = transform().position();
  if ((playerDamage > 0 || playerKnockback > 0) && RunState::HasStage() &&
      engine::Physics::CheckSphere(centre, radius, RunState::Masks().whatIsPlayer))
    A_PlayerInBlast.Raise(*this);
  if (enemyKnockback > 0) PushEnemies(centre);
}

void CombatExplosion::PushEnemies(Vector3 centre) {
  EnemyManager* enemies = EnemyManager::Instance.get();
  if (!RunState::HasStage() || !enemies) return;
  int count = engine::Physics::OverlapSphereNonAlloc(centre, radius, hits, RunState::Masks().whatIsEnemy);
  for (int i = 0; i < count; ++i) {
    engine::Collider* collider = hits[static_cast<size_t>(i)];
    Enemy* enemy = nullptr;
    if (!collider || !enemies->GetEnemy(collider, enemy) || !enemy) continue;
    EnemyMovementRb* movement = enemy->enemyMovement.get();
    if (!movement) continue;
    Vector3 at = collider->transform().position();
    DamageContainer dc;
    // Keeps a mere push from setting off on-hit items.
    dc.procCoefficient = 0;
    dc.damageSource = enemyPushDamageSource;
    // Not renormalised: the lift is added to the unit direction as it is.
    dc.direction = Direction(centre, at) + Vector3::up * 0.4f;
    dc.knockback = EnemyKnockbackFactor(Vector3::Distance(centre, at), radius) * enemyKnockback;
    dc.damage = 0;
    movement->Knockback(dc);
  }
}
