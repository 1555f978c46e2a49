/*
 * Plays the burst and hands its object back to the pool through a delayed call, found by the
 * method name registered in the header.
 */
#include "enemies/enemy_spawn_particles.h"

#include "core/pools/stage_pools.h"
#include "enemies/enemy.h"

void EnemySpawnParticles::Awake() {
  if (!ps) ps = GetComponent<engine::ParticleSystem>();
}

void EnemySpawnParticles::Set(const Enemy& enemy) {
  gameObject().SetActive(true);
  transform().SetPosition(enemy.GetFeetPosition());
  if (engine::ParticleSystem* system = ps.get()) system->Play();
  // A timer left from an earlier use would hide the new burst too soon.
  CancelInvoke("Release");
  Invoke("Release", lifetime);
}

void EnemySpawnParticles::Release() {
  gameObject().SetActive(false);
  if (StagePools* pools = StagePools::Current(); pools && pools->enemySpawnFxPool) pools->enemySpawnFxPool->Release(&gameObject());
}
