#include "run/trackers/achievement_tracker.h"

#include "run/run/game_manager.h"
#include "interactables/charge_shrine.h"
#include "interactables/interactable_microwave.h"
#include "progression/my_achievements.h"

void AchievementTracker::Init() {
  GameManager::A_RunStarted.Remove(&AchievementTracker::OnRunStarted);
  GameManager::A_RunStarted.Add(&AchievementTracker::OnRunStarted);
  GameManager::A_StageStarted.Remove(&AchievementTracker::OnStageStarted);
  GameManager::A_StageStarted.Add(&AchievementTracker::OnStageStarted);
  ChargeShrine::A_ChargeShrineSpawned.Remove(&AchievementTracker::OnChargeShrineSpawned);
  ChargeShrine::A_ChargeShrineSpawned.Add(&AchievementTracker::OnChargeShrineSpawned);
  ChargeShrine::A_Charged.Remove(&AchievementTracker::OnShrineCharged);
  ChargeShrine::A_Charged.Add(&AchievementTracker::OnShrineCharged);
  InteractableMicrowave::A_Used.Remove(&AchievementTracker::OnMicrowaveUsed);
  InteractableMicrowave::A_Used.Add(&AchievementTracker::OnMicrowaveUsed);
}

void AchievementTracker::Cleanup() {
  GameManager::A_RunStarted.Remove(&AchievementTracker::OnRunStarted);
  GameManager::A_StageStarted.Remove(&AchievementTracker::OnStageStarted);
  ChargeShrine::A_ChargeShrineSpawned.Remove(&AchievementTracker::OnChargeShrineSpawned);
  ChargeShrine::A_Charged.Remove(&AchievementTracker::OnShrineCharged);
  InteractableMicrowave::A_Used.Remove(&AchievementTracker::OnMicrowaveUsed);
}

void AchievementTracker::OnRunStarted() {
  chargedShrines = 0;
  chargedShrinesNoInterruptions = 0;
  totalChargeShrines = 0;
  hasTakenDamageThisRun = false;
  hasSpawnedLuckTomeQuest = false;
}

void AchievementTracker::OnStageStarted() {
  numBoomboxes = 0;
  consecutiveIceCrystalCooks = 0;
  consecutiveMoldyCheeseCooks = 0;
}

void AchievementTracker::OnChargeShrineSpawned() { totalChargeShrines += 1; }

void AchievementTracker::OnShrineCharged(bool noChargeInterruption) {
  chargedShrines += 1;
  if (noChargeInterruption) chargedShrinesNoInterruptions += 1;
}

void AchievementTracker::OnMicrowaveUsed(EItem item) {
  // Only while their quests are open: a finished quest stops counting its streak.
  if (!MyAchievements::IsAchievementDone("a_noelle"))
    consecutiveIceCrystalCooks = item == EItem::IceCrystal ? consecutiveIceCrystalCooks + 1 : 0;
  if (!MyAchievements::IsAchievementDone("a_poisonGloves"))
    consecutiveMoldyCheeseCooks = item == EItem::MoldyCheese ? consecutiveMoldyCheeseCooks + 1 : 0;
}
