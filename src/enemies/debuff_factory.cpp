#include "enemies/debuff_factory.h"

#include "core/run/game_manager.h"

void DebuffFactory::Init() { GameManager::A_StageStarted.Add(&DebuffFactory::Reset); }

void DebuffFactory::Cleanup() { GameManager::A_StageStarted.Remove(&DebuffFactory::Reset); }

void DebuffFactory::Reset() {
  for (auto& [kind, pool] : debuffPools) pool.clear();
  debuffPools.clear();
}

void DebuffFactory::ReturnDebuff(EDebuff kind, std::shared_ptr<EnemyDebuff> debuff) {
  if (!debuff) return;
  debuff->enemy.Reset();
  debuffPools[kind].push_back(std::move(debuff));
}
