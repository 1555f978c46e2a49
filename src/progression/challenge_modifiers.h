#pragma once
// The challenge rule and win-condition classes that need nothing above the progression layer. The
// rules that reach the player or the effect hub live in the run layer (src/run/trackers/
// challenge_rules.h); all of them are made by class name through ChallengeContent's factory.
#include <cstdint>
#include <functional>
#include <memory>

#include "progression/challenge_data.h"

// Name-only rules: the rest of the game tests their names.
template <class Self>
class ChallengeModifierNameOnly : public ChallengeModifierNamed {
 public:
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};
class ChallengeModifierNoItems : public ChallengeModifierNameOnly<ChallengeModifierNoItems> {};
class ChallengeModifierNoWeapons : public ChallengeModifierNameOnly<ChallengeModifierNoWeapons> {};
class ChallengeModifierNoXp : public ChallengeModifierNameOnly<ChallengeModifierNoXp> {};
class ChallengeModifierNoMovement : public ChallengeModifierNameOnly<ChallengeModifierNoMovement> {};
class ChallengeModifierMinimalist : public ChallengeModifierNameOnly<ChallengeModifierMinimalist> {};
// Only its stat changes.
class ChallengeModifierStats : public ChallengeModifierNameOnly<ChallengeModifierStats> {};

// While a run with it is on, the settings screen greys out its inverted-controls option; the
// input inverts itself through the rule's name. Our choice: its Cleanup lifts the flag again.
class ChallengeModifierInvertedControls : public ChallengeModifier {
 public:
  static inline bool disableInvertedControlsOptions = false;  // process: set by a running copy
  void Init(const ChallengeData&) override { disableInvertedControlsOptions = true; }
  void Cleanup() override { disableInvertedControlsOptions = false; }
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<ChallengeModifierInvertedControls>(*this);
  }
};

// Any hit on any enemy kills the player at once.
class ChallengeModifierNoDamageToEnemies : public ChallengeModifier {
 public:
  ChallengeModifierNoDamageToEnemies() = default;
  ChallengeModifierNoDamageToEnemies(const ChallengeModifierNoDamageToEnemies& o) : ChallengeModifier(o) {}
  ~ChallengeModifierNoDamageToEnemies() override { Cleanup(); }
  void Init(const ChallengeData&) override;
  void Cleanup() override;
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<ChallengeModifierNoDamageToEnemies>(*this);
  }

 private:
  uint64_t token_ = 0;
};

// Won when an altar's bosses, the final boss or the graveyard's boss fall on the run's tier-final
// stage.
class ChallengeWinConditionKillTierBoss : public ChallengeWinCondition {
 public:
  ChallengeWinConditionKillTierBoss() = default;
  ChallengeWinConditionKillTierBoss(const ChallengeWinConditionKillTierBoss& o) : ChallengeWinCondition(o) {}
  ~ChallengeWinConditionKillTierBoss() override { Cleanup(); }
  void Init(const ChallengeData&) override;
  void Cleanup() override;
  std::unique_ptr<ChallengeWinCondition> Clone() const override {
    auto copy = std::make_unique<ChallengeWinConditionKillTierBoss>(*this);
    copy->completed = false;
    return copy;
  }
  void OnBossDefeated();

 private:
  uint64_t altar_ = 0, final_ = 0, graveyard_ = 0;
};
