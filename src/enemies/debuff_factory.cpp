/*
 * Hands out debuff objects and takes them back for reuse. GetDebuff prefers a returned object and
 * makes a new one only while the kind is under its limit; Reset, subscribed to the stage start by
 * Init, drops the pools and the counts together.
 */
#include "enemies/debuff_factory.h"

#include "core/run_state/run_state.h"
#include "enemies/enemy.h"
#include "enemies/enemy_debuffs.h"
#include "enemies/enemy_manager.h"

void DebuffFactory::Init() { RunState::A_StageStarted.Add(&DebuffFactory::Reset); }

void DebuffFactory::Cleanup() { RunState::A_StageStarted.Remove(&DebuffFactory::Reset); }

void DebuffFactory::Reset() {
  for (auto& [kind, pool] : debuffPools) pool.clear();
  debuffPools.clear();
  createdCounts.clear();
}

std::shared_ptr<EnemyDebuff> DebuffFactory::CreateDebuff(EDebuff kind) {
  switch (kind) {
    case EDebuff::Poison: return std::make_shared<DebuffPoison>();
    case EDebuff::Burn: return std::make_shared<DebuffFire>();
    case EDebuff::Freeze: return std::make_shared<DebuffIce>();
    case EDebuff::Stun: return std::make_shared<DebuffStun>();
    case EDebuff::Echo: return std::make_shared<DebuffEcho>();
    case EDebuff::Bloodmark: return std::make_shared<DebuffBloodmark>();
    default: return nullptr;  // charm lasts as a movement state, not as an object
  }
}

std::shared_ptr<EnemyDebuff> DebuffFactory::GetDebuff(EDebuff kind, Enemy& enemy, const DamageContainer* dc,
                                                      float duration, int stacks) {
  std::vector<std::shared_ptr<EnemyDebuff>>& pool = debuffPools[kind];
  std::shared_ptr<EnemyDebuff> debuff;
  if (!pool.empty()) {
    debuff = std::move(pool.back());
    pool.pop_back();
  } else {
    int& made = createdCounts[kind];
    // Counts objects made, not objects in use: with an enemy pool of 100, once 200 are made a
    // request that finds the pool empty gets nothing.
    if (made >= 2 * EnemyManager::maxNumEnemiesPooled) return nullptr;
    debuff = CreateDebuff(kind);
    if (!debuff) return nullptr;
    made += 1;
  }
  // A reused object may still carry the state of its last use, so it is reset before Set fills it.
  debuff->ResetState();
  debuff->Set(enemy, dc, duration, stacks);
  return debuff;
}

void DebuffFactory::ReturnDebuff(EDebuff kind, std::shared_ptr<EnemyDebuff> debuff) {
  if (!debuff) return;
  // Lets go of the enemy, so a waiting object refers to none.
  debuff->enemy.Reset();
  debuffPools[kind].push_back(std::move(debuff));
}
