/*
 * Narrows whatever enters the trigger down to an Enemy, then kills it outright or deals it a share
 * of its maximum health. OnTriggerEnter filters by layer and by the manager's lookup, and Touch
 * applies the rule.
 */
#include "enemies/kill_enemy_trigger.h"

#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/run_state/run_state.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/random/random.h"

void KillEnemyTrigger::OnTriggerEnter(engine::Collider& other) {
  // Only bodies on the enemy layers can be enemies; the ground and the player are not looked up.
  if ((RunState::Masks().whatIsEnemy & (1 << other.gameObject().layer())) == 0) return;
  EnemyManager* manager = EnemyManager::Instance.get();
  Enemy* enemy = nullptr;
  if (!manager || !manager->GetEnemy(&other, enemy) || !enemy) return;
  Touch(*enemy);
}

void KillEnemyTrigger::Touch(Enemy& enemy) {
  if (!enemy.CanTakeDamage()) return;
  bool percentage = enemy.IsBoss();
  // With the default 0.33, a roll of 0.5 leaves the ghost with the boss share and a roll of 0.2
  // has it killed.
  if (!percentage && !canOneshotRedGhost && enemy.enemyData && enemy.enemyData->enemyName == EEnemy::GhostRed)
    percentage = engine::Random::value() > chanceToOneshotRedGhosts;
  if (!percentage) {
    enemy.Kill(GetDamageSource());
    return;
  }
  DamageContainer dc(0, GetDamageSource());
  dc.enemy = &enemy;
  // The default 0.15 on 2000 maxHp gives 300, however much health is left.
  dc.damage = bossPercentage * enemy.maxHp;
  dc.knockback = knockback;
  engine::Vector3 dir = enemy.transform().position() - transform().position() + engine::Vector3::up;
  dc.direction = dir.magnitude() < 1e-5f ? engine::Vector3() : dir.normalized();
  dc.flags = DcFlags::BypassAll;
  enemy.DamageExternal(dc);
  if (enemy.IsDead() && isBossLamp && tryUnlockAchievement) tryUnlockAchievement("a_bobsLantern");
}
