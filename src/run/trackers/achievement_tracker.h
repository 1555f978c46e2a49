#pragma once
// The checker behind the hand-written quests: it listens to game events, keeps per-run and
// per-stage counters and completes a quest through MyAchievements::TryUnlock when its condition
// holds.
#include "core/enums/item.h"

class AchievementTracker {
 public:
  // ---- Per-run and per-stage counters ---------------------------------------------------------
  static inline float noDamageTimer = 0;              // s played without taking damage
  static inline bool hasTakenDamageThisRun = false;
  static inline bool hasSpawnedLuckTomeQuest = false;
  static inline int chargedShrines = 0;               // fully charged this run
  static inline int chargedShrinesNoInterruptions = 0;
  static inline int totalChargeShrines = 0;           // spawned this run
  static inline int numBoomboxes = 0;                 // used this stage
  static inline int consecutiveIceCrystalCooks = 0;
  static inline int consecutiveMoldyCheeseCooks = 0;

  // Repeated Init calls leave one subscription each.
  static void Init();
  static void Cleanup();

  static void OnRunStarted();
  static void OnStageStarted();
  static void OnChargeShrineSpawned();
  static void OnShrineCharged(bool noChargeInterruption);
  static void OnMicrowaveUsed(EItem item);
};
