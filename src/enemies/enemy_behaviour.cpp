/*
 * Makes a boomer spider blow up near its target: Step filters by kind and life, then distance, and
 * marks the death before calling the optional exploder.
 */
#include "enemies/enemy_behaviour.h"

#include "core/data/enemy_data.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"

void EnemyBehaviour::Step(Enemy& enemy) {
  if (!enemy.enemyData || enemy.enemyData->enemyName != EEnemy::BoomerSpider || enemy.hp <= 0 ||
      enemy.isDyingNextFrame)
    return;
  const EnemyMovementRb* movement = enemy.enemyMovement.get();
  // The negated comparison also returns on a NaN distance.
  if (!movement || !(movement->distanceToTarget < Enemy::boomerExplodeDistance)) return;
  enemy.DiedNextFrame();
  if (Enemy::explodeEnemy) Enemy::explodeEnemy(enemy);
}
