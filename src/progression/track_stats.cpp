#include "progression/track_stats.h"

#include "enemies/enemy.h"
#include "progression/saves/my_stats.h"
#include "progression/run_stats.h"

void TrackStats::Init() {
  Enemy::A_EnemyDied.Remove(&TrackStats::OnEnemyDied);
  Enemy::A_EnemyDied.Add(&TrackStats::OnEnemyDied);
  RunStats::Init();
}

void TrackStats::Cleanup() {
  Enemy::A_EnemyDied.Remove(&TrackStats::OnEnemyDied);
  RunStats::Cleanup();
}

void TrackStats::AddValue(const std::string& key, int value) {
  RunStats::AddValue(key, value);
  MyStats::AddValue(key, static_cast<float>(value));
}

void TrackStats::OnEnemyDied(Enemy*, DamageContainer&) { AddValue("kills", 1); }
