/*
 * Checks and clears the hooks through which the run layer answers for the stage, run and player.
 * Both operations pass a small visitor to one shared walk over the hooks, so they cover the same
 * set. The walk only looks at or assigns hooks and calls none of them.
 */
#include "core/run_state/run_state.h"

namespace {

// Every hook, for the installed check and the reset: one list, so a new hook cannot be missed by
// one of them.
template <class F>
void ForEachHook(F&& f) {
  // A hook added to RunState must be listed here by hand. Left out, it would go unnoticed by
  // IsInstalled when empty and would survive Reset.
  f(RunState::hasStage);
  f(RunState::stageMasks);
  f(RunState::isPlaying);
  f(RunState::isGameOver);
  f(RunState::isCutscene);
  f(RunState::isCrypt);
  f(RunState::isDungeonTimerStarted);
  f(RunState::dungeonTimeToComplete);
  f(RunState::isDungeonOvertime);
  f(RunState::isFinalSwarm);
  f(RunState::isFinalBossDead);
  f(RunState::bossCurses);
  f(RunState::gameTimer);
  f(RunState::isTimeFreeze);
  f(RunState::stagePlayer);
  f(RunState::stagePlayerPosition);
  f(RunState::stopDungeon);
  f(RunState::startDungeonTimer);
  f(RunState::teleportAway);
  f(RunState::stageIndex);
  f(RunState::mapTierIndex);
  f(RunState::isFinalBossStage);
  f(RunState::isMainMenu);
  f(RunState::currentMap);
  f(RunState::currentStage);
  f(RunState::currentChallenge);
  f(RunState::isLoading);
  f(RunState::currentRunConfig);
  f(RunState::runSilverMultiplier);
  f(RunState::runEnemyHp);
  f(RunState::runEnemySpeed);
  f(RunState::runEnemyDamage);
  f(RunState::hasChallengeModifier);
  f(RunState::stageSpawnMultiplier);
  f(RunState::stagePlayerBody);
  f(RunState::playerBody);
  f(RunState::stagePlayerMovingDirection);
  f(RunState::playerPosition);
  f(RunState::playerSpawnDirectionBias);
  f(RunState::playerStartedAlive);
  f(RunState::stageCharacterLevel);
  // This one is a plain pointer to an event, not a function; it fits the same visitors because it
  // too converts to bool and accepts nullptr. Clearing it leaves the event itself alone.
  f(RunState::playerInventoryInitialized);
  f(RunState::takePlayerInventory);
  f(RunState::carriedPlayerInventory);
  f(RunState::inventoryPhysicsTick);
  f(RunState::inventoryUpdate);
  f(RunState::inventoryLateUpdate);
  f(RunState::inventoryHasPassive);
  f(RunState::inventoryCharacterLevel);
  f(RunState::inventoryHealth);
  f(RunState::setInventoryPause);
  f(RunState::inventoryRemoveStatusEffects);
  f(RunState::inventoryHasAimableWeapon);
  f(RunState::inventoryStats);
  f(RunState::playerDangerRatio);
  f(RunState::playerDangerRatioMusic);
  f(RunState::takeDamageNumber);
}

}  // namespace

bool RunState::IsInstalled() {
  bool all = true;
  // The hooks have different signatures, so the visitor takes auto. One empty hook turns the
  // result false for good, though the walk still runs to its end.
  ForEachHook([&all](const auto& hook) { all = all && static_cast<bool>(hook); });
  return all;
}

void RunState::Reset() {
  // Afterwards the accessors give their fallbacks again, such as -1 from MapTierIndex and 1 from
  // RunSilverMultiplier.
  ForEachHook([](auto& hook) { hook = nullptr; });
}
