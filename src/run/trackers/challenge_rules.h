#pragma once
// The challenge rules and win condition that reach the player, its inventory or the stage's game
// manager: no damage, the small player, the crypt escape and the first crypt left in time. The run
// layer registers them (with the progression layer's own classes) in ChallengeContent's class
// factory at boot, and gives the rules the way to kill the stage player.
#include <cstdint>
#include <memory>

#include "engine/core/handle.h"
#include "engine/math/math.h"
#include "progression/challenge_data.h"

namespace engine {
class GameObject;
}  // namespace engine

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

// The floor is lava: once the stage is generated a lava volume sits below the terrain; from 5 s of
// stage time it rises over riseTime to 3/8 of the terrain's height above its centre (smoothstep),
// stays, sinks, stays down, and repeats every cycleDuration. For startDelay seconds of engine time
// after the generation it stays at the bottom. The stage timer stops in crypts and pauses, so does
// the lava.
class ChallengeModifierLava : public ChallengeModifier {
 public:
  engine::Handle<engine::GameObject> lavaObject;
  engine::Vector3 topPosition{0, 0, 0};
  engine::Vector3 lowPosition{0, 0, 0};
  float riseTime = 30;
  float stayTop = 15;
  float lowerTime = 15;
  float stayBottom = 20;
  float cycleDuration = 0;  // s; the four phases, set at generation
  float startDelay = 10;    // s of engine time
  float startTime = 0;      // engine time from which it moves

  ChallengeModifierLava() = default;
  ChallengeModifierLava(const ChallengeModifierLava& o) : ChallengeModifier(o) {
    riseTime = o.riseTime;
    stayTop = o.stayTop;
    lowerTime = o.lowerTime;
    stayBottom = o.stayBottom;
    startDelay = o.startDelay;
  }
  ~ChallengeModifierLava() override { Cleanup(); }
  void Init(const ChallengeData&) override;
  void Cleanup() override;
  void Tick() override;
  std::unique_ptr<ChallengeModifier> Clone() const override {
    return std::make_unique<ChallengeModifierLava>(*this);
  }
  void OnGenerationComplete();
  // 0 at the bottom, 1 at the top, for a stage time.
  float HeightFraction(float stageTime) const;

 private:
  uint64_t token_ = 0;
};

// Registers every rule and win-condition class by name, and the player kill the rules use.
void InstallChallengeRules();
