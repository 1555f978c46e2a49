/*
 * Answers the attacks' questions about the player and carries their hits to it. Positions come
 * from SpawnPositions, layer masks from RunState and the health and status effects from
 * FightServices, all fetched anew at each call, so no player is held between calls.
 */
#include "enemies/attacks/attack_player.h"

#include <string>

#include "core/effects/status_effect_target.h"
#include "core/run_state/run_state.h"
#include "enemies/enemy.h"
#include "enemies/fight_services.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/physics/physics.h"

namespace AttackPlayer {

namespace {
const std::string kEnemySource = "Enemy";
}  // namespace

engine::Vector3 Target(bool predictive, float lookAhead) {
  return SpawnPositions::PredictPlayerPosition(predictive ? lookAhead : 0);
}

engine::Vector3 Ground(engine::Vector3 p, float fromAbove, float length) {
  const int ground = RunState::Masks().whatIsGround;
  // With no ground layers there is nothing to cast against, so the point stays as it is.
  if (ground == 0) return p;
  // With the defaults a point at height 0 is cast from 99 down to -900, so ground somewhat above
  // the point is found too.
  const auto& hits = SpawnPositions::MyRaycastAll(p + engine::Vector3::up * fromAbove, engine::Vector3::down,
                                                  ground, length, SpawnPositions::columnMaxHits);
  if (hits.empty()) return p;
  bool found = false;
  engine::RaycastHit hit = SpawnPositions::FindHitClosestToPlayerY(hits, found, true);
  return found ? hit.point : p;
}

bool InSphere(engine::Vector3 centre, float radius) {
  const int player = RunState::Masks().whatIsPlayer;
  // An empty mask fails before the physics query, and trigger colliders on the player's layers do
  // not count as a touch.
  return player != 0 &&
         engine::Physics::CheckSphere(centre, radius, player, engine::QueryTriggerInteraction::Ignore);
}

engine::Vector3 DirectionFrom(engine::Vector3 from) {
  if (!RunState::HasStage()) return engine::Vector3::zero;
  const engine::Vector3 d = SpawnPositions::PredictPlayerPosition(0) - from;
  // Too short a vector has no usable direction, so zero is returned instead of dividing by almost
  // nothing.
  return d.magnitude() < 1e-5f ? engine::Vector3::zero : d.normalized();
}

void Damage(float damage, float knockback, engine::Vector3 direction, DcFlags flags, Enemy* attacker) {
  IStatusEffectTarget* health = FightServices::Health();
  if (!health) return;
  health->DamagePlayerExternal(damage, knockback, direction, false, kEnemySource, flags, EDamageEffect::None,
                               engine::Handle<Enemy>(attacker));
}

PlayerStatusEffects* StatusEffects() {
  return FightServices::StatusEffects();
}

}  // namespace AttackPlayer
