#pragma once
// The challenge rules and win condition that reach the player, its inventory or the stage's game
// manager: no damage, the small player, the crypt escape and the first crypt left in time. The run
// layer registers them (with the progression layer's own classes) in ChallengeContent's class
// factory at boot, and gives the rules the way to kill the stage player.
#include <cstdint>
#include <memory>

#include "progression/challenge_data.h"

class PlayerInventory;

// Any damage call on the player, blocked or evaded too, kills it at the next physics step, once;
// ignored while a shield, time freeze or invulnerability is on.
class ChallengeModifierNoDamage : public ChallengeModifier {
 public:
  bool hasBeenCalled = false;
  bool hasBeenKilled = false;

  ChallengeModifierNoDamage() = default;
  ChallengeModifierNoDamage(const ChallengeModifierNoDamage& o) : ChallengeModifier(o) {}
  ~ChallengeModifierNoDamage() override { Cleanup(); }
  void Init(const ChallengeData&) override;
  void Cleanup() override;
  void Tick() override;
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<ChallengeModifierNoDamage>(*this);
  }
  void OnDamagePlayer();

 private:
  uint64_t token_ = 0;
};

// The player spawns at half its size on every stage.
class ChallengeModifierSmolBoi : public ChallengeModifier {
 public:
  static constexpr float sizeMultiplier = 0.5f;
  ChallengeModifierSmolBoi() = default;
  ChallengeModifierSmolBoi(const ChallengeModifierSmolBoi& o) : ChallengeModifier(o) {}
  ~ChallengeModifierSmolBoi() override { Cleanup(); }
  void Init(const ChallengeData&) override;
  void Cleanup() override;
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<ChallengeModifierSmolBoi>(*this);
  }
  void OnPlayerInit(PlayerInventory* inventory);

 private:
  uint64_t token_ = 0;
};

// In the stage's first crypt, the player dies once the crypt timer reaches the challenge's
// targetValue (seconds).
class ChallengeModifierCryptEscape : public ChallengeModifier {
 public:
  const ChallengeData* challengeData = nullptr;
  float timeLimit = 0;  // s; 0 without a challenge
  void Init(const ChallengeData& challenge) override {
    challengeData = &challenge;
    timeLimit = challenge.targetValue;
  }
  void Cleanup() override {}
  void Tick() override;
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<ChallengeModifierCryptEscape>(*this);
  }
};

// Won when the player leaves a normal crypt within the challenge's targetValue (seconds).
class ChallengeWinConditionEscapeFirstCrypt : public ChallengeWinCondition {
 public:
  const ChallengeData* challengeData = nullptr;
  ChallengeWinConditionEscapeFirstCrypt() = default;
  ChallengeWinConditionEscapeFirstCrypt(const ChallengeWinConditionEscapeFirstCrypt& o)
      : ChallengeWinCondition(o) {}
  ~ChallengeWinConditionEscapeFirstCrypt() override { Cleanup(); }
  void Init(const ChallengeData& challenge) override;
  void Cleanup() override;
  std::unique_ptr<ChallengeWinCondition> Clone() const override {
    auto copy = std::make_unique<ChallengeWinConditionEscapeFirstCrypt>(*this);
    copy->completed = false;
    copy->challengeData = nullptr;
    return copy;
  }
  void OnFirstDungeonCompleted(float cryptTime);

 private:
  uint64_t token_ = 0;
};

// When a stage is generated the scene's fog thickens and darkens: density 0.035, the colour halfway
// to opaque black.
class ChallengeModifierBlind : public ChallengeModifier {
 public:
  static constexpr float fogDensity = 0.035f;
  ChallengeModifierBlind() = default;
  ChallengeModifierBlind(const ChallengeModifierBlind& o) : ChallengeModifier(o) {}
  ~ChallengeModifierBlind() override { Cleanup(); }
  void Init(const ChallengeData&) override;
  void Cleanup() override;
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<ChallengeModifierBlind>(*this);
  }
  static void OnGenerationComplete();

 private:
  uint64_t token_ = 0;
};

// Registers every rule and win-condition class by name, and the player kill the rules use.
void InstallChallengeRules();
