/*
 * Decides whether a contact with the shell is a player or an enemy landing on it, and sends that
 * one back. Enter and stay collisions share Handle, so a rescue that found no spot is tried again
 * while contact lasts. The player's way back goes through FightServices hooks that may be unset,
 * while an enemy is looked up by its collider and moves itself.
 */
#include "enemies/world_collider_trigger.h"

#include <cmath>

#include "core/run_state/run_state.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/fight_services.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/physics/physics.h"

void WorldColliderTrigger::Handle(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject();
  if (!other) return;
  const int player = engine::LayerMask::NameToLayer("Player");
  const int enemy = engine::LayerMask::NameToLayer("Enemy");
  // The collider's own layer, or its body's (an enemy's collider may sit on a child of its root).
  auto on = [&](int wanted) {
    if (wanted < 0) return false;
    if (other->layer() == wanted) return true;
    const engine::Rigidbody* body = collision.collider ? collision.collider->attachedRigidbody() : nullptr;
    return body && body->gameObject().layer() == wanted;
  };
  const bool isPlayer = on(player);
  // The player match wins, so one contact is never handled as both.
  const bool isEnemy = !isPlayer && on(enemy);
  if (!isPlayer && !isEnemy) return;
  bool fromAbove = false;
  for (const engine::ContactPoint& contact : collision.contacts)
    if (std::fabs(contact.normal.y + 1) <= kFloorTolerance) {
      fromAbove = true;
      break;
    }
  if (!fromAbove) return;
  if (isPlayer) {
    if (!RunState::HasStage()) return;
    const auto last = FightServices::lastGroundedPosition ? FightServices::lastGroundedPosition() : std::nullopt;
    if (!last) return;
    const engine::Vector3 ground =
        SpawnPositions::GetEnemySpawnPositionAroundPoint(*last, 0, kSearchRadius, kSearchAttempts, true, 0);
    if (SpawnPositions::IsInvalid(ground)) return;
    if (FightServices::teleportPlayerBackToBounds) FightServices::teleportPlayerBackToBounds(ground);
    return;
  }
  EnemyManager* manager = EnemyManager::Instance.get();
  Enemy* fallen = nullptr;
  if (manager && manager->GetEnemy(collision.collider, fallen) && fallen) fallen->TeleportToPlayer();
}
