#include "pickups/money_utility.h"

#include "core/run_state/run_state.h"
#include "enemies/enemy.h"

void MoneyUtility::Init() {
  Enemy::A_EnemyDied.Remove(&MoneyUtility::OnEnemyDied);
  Enemy::A_EnemyDied.Add(&MoneyUtility::OnEnemyDied);
  RunState::A_RunStarted.Remove(&MoneyUtility::OnNewRun);
  RunState::A_RunStarted.Add(&MoneyUtility::OnNewRun);
  RunState::A_StageStarted.Remove(&MoneyUtility::OnNewStage);
  RunState::A_StageStarted.Add(&MoneyUtility::OnNewStage);
}

void MoneyUtility::Cleanup() {
  Enemy::A_EnemyDied.Remove(&MoneyUtility::OnEnemyDied);
  RunState::A_RunStarted.Remove(&MoneyUtility::OnNewRun);
  RunState::A_StageStarted.Remove(&MoneyUtility::OnNewStage);
}

void MoneyUtility::OnEnemyDied(Enemy* enemy, DamageContainer& deathSource) {
  (void)enemy;
  (void)deathSource;
  // Kill gold and timed silver fly to the player as pooled coins; they start with the stage's
  // gold and silver pools, which this build does not have yet.
}

void MoneyUtility::OnNewRun() { chestsPurchased = 0; }

void MoneyUtility::OnNewStage() {
  // The stage's pooled coins are new each stage; nothing cached about the old ones survives.
}

const std::vector<int>& MoneyUtility::Exchange(int amount) {
  coins.clear();
  for (int d : moneyTiers) {
    while (amount >= d) {
      coins.push_back(d);
      amount -= d;
    }
  }
  return coins;
}

void MoneyUtility::IncreaseChestPrice() {
  chestsPurchased += 1;
  A_ChestPriceIncreased.Raise();
}
