#pragma once
// The checker behind the hand-written quests: it listens to game events, keeps per-run and
// per-stage counters and completes a quest through MyAchievements::TryUnlock when its condition
// holds. Each condition compares with the quest's own target from the registry; the few limits
// written here are marked. For the luck-tome, katana and shotgun quests it only places the quest's
// object in the world; using that object completes the quest.
#include <memory>
#include <string>

#include "core/enums/item.h"
#include "core/enums/stat.h"
#include "core/enums/tome.h"
#include "engine/core/handle.h"
#include "engine/core/scope.h"
#include "engine/random/random.h"

class BaseInteractable;
class Enemy;
class PlayerHealth;
class PlayerInventory;
class UnlockableBase;
class WeaponBase;
struct DamageContainer;
struct MyAchievement;

class AchievementTracker {
 public:
  // ---- Per-run and per-stage counters ---------------------------------------------------------
  static inline float noDamageTimer = 0;  // s played without taking damage (stage spawn: 0)
  QR_SCOPE(Stage, noDamageTimer);
  static inline bool hasTakenDamageThisRun = false;  // run
  QR_SCOPE(Run, hasTakenDamageThisRun);
  static inline bool hasSpawnedLuckTomeQuest = false;  // run
  QR_SCOPE(Run, hasSpawnedLuckTomeQuest);
  static inline int chargedShrines = 0;  // run: fully charged
  QR_SCOPE(Run, chargedShrines);
  static inline int chargedShrinesNoInterruptions = 0;
  QR_SCOPE(Run, chargedShrinesNoInterruptions);
  static inline int totalChargeShrines = 0;  // run: spawned
  QR_SCOPE(Run, totalChargeShrines);
  static inline int numBoomboxes = 0;  // stage: used
  QR_SCOPE(Stage, numBoomboxes);
  static inline int consecutiveIceCrystalCooks = 0;  // stage
  QR_SCOPE(Stage, consecutiveIceCrystalCooks);
  static inline int consecutiveMoldyCheeseCooks = 0;  // stage
  QR_SCOPE(Stage, consecutiveMoldyCheeseCooks);

  // The quest objects' rolls: a stream of their own, seeded as the shared generator is (the
  // process's seed, else the tick counter), so that a roll at every kill leaves the offers and drops
  // the shared stream decides as they were, and a seeded run places the objects alike. Tests may
  // put a scripted generator here.
  static inline std::unique_ptr<engine::SystemRandom> questRandom;
  QR_SCOPE(Run, questRandom);
  static float QuestRoll();

  // Fixed limits of the code (the other numbers are the quests' targets).
  static constexpr float auraSeconds = 120;  // more than this unhurt
  static constexpr int killsFor5000 = 5000;  // more than this in a run
  static constexpr int wizardsHatLevel = 41;
  static constexpr float corruptedSwordRunTime = 600;
  static constexpr int hatCheeseMoldyCheese = 8;

  // Repeated Init calls leave one subscription each.
  static void Init();
  static void Cleanup();

  static void OnInteractableUsedDebug(const std::string& debugName);
  static void OnStageBossDefeated(bool);
  static void OnMainMenuOpened();
  static void OnStageBossDefeatedNum(int numBosses);
  static void OnStageBossDefeatedInTime(float time);
  static void OnTick();
  static void OnDamageTaken(PlayerHealth* health, const DamageContainer& hit, bool shieldDamage);
  static void OnEnemyDied(Enemy* enemy, DamageContainer& hit);
  static void OnRunStarted();
  static void OnInteracted(BaseInteractable* interactable, bool success);
  static void OnStageStarted();
  static void OnCryptSpeedrun(float cryptTime);
  static void OnLevelUp(int level);
  static void OnGhostBossDied();
  static void OnPotBroken();
  static void OnWeaponAddedOrUpgraded(WeaponBase* weapon);
  static void OnItemAdded(EItem item);
  static void OnTomeAddedOrUpgraded(ETome tome, EStat stat);
  static void OnChargeShrineSpawned();
  static void OnShrineCharged(bool noChargeInterruption);
  static void OnMicrowaveUsed(EItem item);
  static void OnPLayerInventoryInited(PlayerInventory* inventory);
  static void OnStatUpdate(EStat stat);
  static void OnLateFixedUpdate();
  static void OnUnlock(const MyAchievement* achievement);
  static void OnPurchased(const UnlockableBase* unlockable);
};
