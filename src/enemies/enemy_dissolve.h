#pragma once
// The death dissolve: over 0.3 s of game time the model's dissolve amount runs from 0 to 1, then
// A_DissolveFinished tells the enemy to go back to its pool. The component is enabled only while
// its enemy dies, so living enemies cost nothing here.
#include "engine/core/core.h"

namespace engine {
class Renderer;
}

class EnemyDissolve : public engine::Component {
 public:
  static constexpr float dissolveDuration = 0.3f;
  static constexpr float displaceTarget = 0.15f;
  static constexpr const char* dissolveAmountKey = "_DissolveAmount";
  static constexpr const char* displacementKey = "_DisplacementStrength";

  engine::Handle<engine::Renderer> enemyRenderer;
  bool dissolving = false;
  float dissolveAmount = 0;  // 0 to 1
  float displaceAmount = 0;
  engine::Event<> A_DissolveFinished;

  EnemyDissolve() = default;
  EnemyDissolve(const EnemyDissolve& other) : engine::Component(other), enemyRenderer(other.enemyRenderer) {}

  // At spawn: not dissolving, amounts 0 on the model.
  void Reset();
  // At death; ignored while already dissolving.
  void StartDissolve();
  void Update() override;

 private:
  void WriteAmounts();
};

// The icon row above elites, bosses and challenge enemies (pooled by the pool manager).
class EnemyStatusSymbols : public engine::Component {
 public:
  bool elite = false, boss = false, challenge = false;
  void Set(bool isElite, bool isBoss, bool isChallenge) {
    elite = isElite;
    boss = isBoss;
    challenge = isChallenge;
  }
};
