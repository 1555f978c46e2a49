#include "enemies/debuff_factory.h"

#include "core/run_state/run_state.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"

void DebuffFactory::Init() { RunState::A_StageStarted.Add(&DebuffFactory::Reset); }

void DebuffFactory::Cleanup() { RunState::A_StageStarted.Remove(&DebuffFactory::Reset); }

void DebuffFactory::Reset() {
  for (auto& [kind, pool] : debuffPools) pool.clear();
  debuffPools.clear();
  createdCounts.clear();
}

std::shared_ptr<EnemyDebuff> DebuffFactory::CreateDebuff(EDebuff) {
  // The kinds' classes register here as they are written; until then no kind makes an object.
  return nullptr;
}

std::shared_ptr<EnemyDebuff> DebuffFactory::GetDebuff(EDebuff kind, Enemy& enemy, const DamageContainer* dc,
                                                      float duration, int stacks) {
  (void)dc;
  std::vector<std::shared_ptr<EnemyDebuff>>& pool = debuffPools[kind];
  std::shared_ptr<EnemyDebuff> debuff;
  if (!pool.empty()) {
    debuff = std::move(pool.back());
    pool.pop_back();
  } else {
    int& made = createdCounts[kind];
    if (made >= 2 * EnemyManager::maxNumEnemiesPooled) return nullptr;
    debuff = CreateDebuff(kind);
    if (!debuff) return nullptr;
    made += 1;
  }
  debuff->ticksLeft = 0;
  debuff->enemy = &enemy;
  debuff->Refresh(duration, stacks);
  return debuff;
}

void DebuffFactory::ReturnDebuff(EDebuff kind, std::shared_ptr<EnemyDebuff> debuff) {
  if (!debuff) return;
  debuff->enemy.Reset();
  debuffPools[kind].push_back(std::move(debuff));
}
