#pragma once
// Runs the optional challenge of a run: copies its rules at run start, publishes their names for
// HasChallengeModifier, ticks them every physics step and completes the challenge when it is won.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "progression/challenge_data.h"

class PlayerInventory;

class ChallengesTracker {
 public:
  static constexpr const char* MODIFIER_NO_ITEMS = "no_items";
  static constexpr const char* MODIFIER_NO_WEAPONS = "no_weapons";
  static constexpr const char* MODIFIER_NO_XP = "no_xp";
  static constexpr const char* MODIFIER_NO_MOVEMENT = "no_movement";
  static constexpr const char* MODIFIER_INVERTED_CONTROLS = "inverted_controls";
  static constexpr const char* MODIFIER_MINIMALIST = "minimalist";
  static constexpr const char* MODIFIER_BLIND = "blind";
  static constexpr const char* MODIFIER_CRYPT = "crypt";
  static constexpr const char* MODIFIER_SPEEDRUN = "speedrun";
  static constexpr float silverAddPerChallenge = 0.01f;

  static inline std::unique_ptr<ChallengeWinCondition> winCondition;
  static inline std::vector<std::unique_ptr<ChallengeModifier>> challengeModifiers;
  static inline std::set<std::string> modifierNames;
  static inline bool victory = false;  // the run's tier-final stage boss fell (or its final portal was taken)
  // The inventory that already received the run-start stat changes (compared, never read).
  static inline const PlayerInventory* initializedInventory = nullptr;

  static inline engine::Event<const ChallengeData*> A_ChallengeCompleted;

  static void Init();
  static void Cleanup();
  static void CleanupChallengeModifiers();

  // The run configuration's challenge; none without a run configuration.
  static const ChallengeData* GetCurrentChallenge();

  static void Tick();
  static bool HasChallengeModifier(const std::string& internalName);
  static std::vector<std::string> GetChallengeModifiers();
  static bool HasChallenge();
  static void CompleteChallenge();

  static void OnNewRunStarted();
  // The run-start silver bonuses and the rules' stat changes, on the first stage, once per inventory.
  static void OnInventoryInitialized(PlayerInventory* inventory);
  // The last stage boss of a stage died: on the run's tier-final stage the run is won.
  static void OnStagebossDefeated();
  // Death or victory: the map's progress counts the run for its tier.
  static void OnGameOver();
  // The stage index is the run's map tier.
  static bool IsTierFinalStage();
};
