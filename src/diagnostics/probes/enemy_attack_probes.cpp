#include "diagnostics/probes/enemy_attack_probes.h"

#include <algorithm>
#include <memory>
#include <string>

#include "combat/combat_explosion.h"
#include "core/data/damage_container.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_stats.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "player/my_player.h"

using engine::Vector3;

namespace attackprobes {

namespace {

Vector3& KnockbackVelocity(EnemyMovementRb& movement) {
  return NamedMembers::Field<Vector3>(movement, "EnemyMovementRb", "knockbackVelocity");
}

void ReleaseIfActive(const engine::Handle<Enemy>& handle) {
  Enemy* enemy = handle.get();
  if (enemy && enemy->gameObject().activeInHierarchy()) enemy->ReleaseToPool();
}

}  // namespace

// ---- ProbeKnockback -----------------------------------------------------------------------------

engine::Routine ProbeKnockback(MyPlayer& player) {
  SavedWaves waves;
  waves.SwitchOff();
  engine::Handle<Enemy> skeleton =
      SpawnDiagnosticEnemy(EEnemy::Skeleton, OffsetFromPlayerFeet(player, kWorldRight, 25));
  if (!skeleton.get() || !skeleton->enemyMovement || !skeleton->rb) {
    engine::Log::Info("Knockback probe: spawn failed");
    waves.Restore();
    co_return;
  }
  // A rising enemy is kinematic and takes no knockback: the measurement starts once it stands.
  const float deadline = ProbeClock::Now() + kRiseDeadline;
  while (skeleton.get() && skeleton->IsTeleporting() && ProbeClock::Now() < deadline)
    co_await engine::NextFrame();
  Enemy* s = skeleton.get();
  if (!s || !s->enemyMovement || !s->rb) {
    engine::Log::Info("Knockback probe: spawn failed");
    waves.Restore();
    co_return;
  }
  EnemyMovementRb& movement = *s->enemyMovement;
  engine::Rigidbody& body = *s->rb;
  DamageContainer hit(0, "knockback probe");
  hit.knockback = 6;
  hit.direction = kWorldRight;
  const float resistance = EnemyStats::GetKnockbackResistance(*s);

  movement.Knockback(hit);
  const Vector3 direct = KnockbackVelocity(movement);
  KnockbackVelocity(movement) = Vector3::zero;
  body.SetIsKinematic(true);
  movement.Knockback(hit);
  const Vector3 kinematic = KnockbackVelocity(movement);
  body.SetIsKinematic(false);
  movement.KnockUp(3);
  const float knockUpY = body.velocity().y;
  body.SetVelocity(Vector3::zero);

  engine::GameObject* blast = engine::GameObject::Create("Knockback diagnostic explosion");
  blast->transform().SetPosition(s->transform().position() - kWorldRight * 4);
  auto* explosion = blast->AddComponent<CombatExplosion>();
  explosion->radius = 8;
  explosion->enemyKnockback = 6;
  engine::Physics::SyncTransforms();
  engine::Handle<engine::GameObject> blastHandle = blast;
  co_await engine::NextFrame();
  co_await engine::NextFrame();

  s = skeleton.get();
  const Vector3 pushed = s && s->enemyMovement ? KnockbackVelocity(*s->enemyMovement) : Vector3::zero;
  engine::Log::Info(
      "Knockback probe: resistance={0:F3}, direct={1}, kinematic={2}, knockUpY={3:F3}, explosion={4}, "
      "alive={5}",
      resistance, direct, kinematic, knockUpY, pushed, s && s->gameObject().activeInHierarchy());
  if (engine::GameObject* b = blastHandle.get()) engine::Destroy(b);
  ReleaseIfActive(skeleton);
  waves.Restore();
}

}  // namespace attackprobes

void RegisterEnemyAttackProbes(ProbeRegistry& registry) {
  registry.Add("ProbeKnockback",
               [](const ProbeArgs& args) { return attackprobes::ProbeKnockback(*args.player); });
}
