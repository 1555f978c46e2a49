#include "progression/run_stats.h"

#include "core/data/damage_container.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/math/math.h"

void RunStats::Init() {
  RunState::A_RunStarted.Remove(&RunStats::OnNewRun);
  RunState::A_RunStarted.Add(&RunStats::OnNewRun);
  Enemy::A_Damage.Remove(&RunStats::OnEnemyDamaged);
  Enemy::A_Damage.Add(&RunStats::OnEnemyDamaged);
  Reset();
}

void RunStats::Cleanup() {
  RunState::A_RunStarted.Remove(&RunStats::OnNewRun);
  Enemy::A_Damage.Remove(&RunStats::OnEnemyDamaged);
}

void RunStats::Reset() {
  stats = std::make_unique<std::map<std::string, float>>();
  damageSources = std::make_unique<std::map<std::string, DamageSource>>();
  achievements = std::make_unique<std::vector<const MyAchievement*>>();
}

void RunStats::OnNewRun() { Reset(); }

void RunStats::OnEnemyDamaged(Enemy*, DamageContainer& hit) {
  if (hit.damageSource.empty()) return;
  if (!damageSources) Reset();
  auto [it, created] = damageSources->try_emplace(hit.damageSource);
  if (created) {
    it->second.source = hit.damageSource;
    it->second.addedAtTime = MyTime::time;
  }
  it->second.damage += hit.damage;
}

void RunStats::AddValue(const std::string& key, int value) {
  if (!stats) Reset();
  float& total = (*stats)[key];
  total += static_cast<float>(value);
  A_StatChange.Raise(key, total);
}

int RunStats::GetStat(const std::string& key) {
  if (!stats) return 0;
  auto it = stats->find(key);
  return it == stats->end() ? 0 : engine::ToInt(it->second);
}

void RunStats::AddAchievement(const MyAchievement* achievement) {
  if (!achievements) Reset();
  achievements->push_back(achievement);
}
