#pragma once
// The death dissolve: over 0.3 s of game time the model's dissolve amount runs from 0 to 1, then
// A_DissolveFinished tells the enemy to go back to its pool. The component is enabled only while
// its enemy dies, so living enemies cost nothing here.
#include "enemies/enemy_status_symbols.h"
#include "engine/core/core.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

class EnemyDissolve : public engine::Component {
 public:
  static constexpr float dissolveDuration = 0.3f;
  static constexpr float displaceTarget = 0.15f;
  static constexpr const char* dissolveAmountKey = "_DissolveAmount";
  static constexpr const char* displacementKey = "_DisplacementStrength";

  engine::Handle<engine::Renderer> enemyRenderer;
  engine::Handle<engine::Material> dissolveMaterial;  // the model's material while it dissolves
  bool dissolving = false;
  float dissolveAmount = 0;  // 0 to 1
  float displaceAmount = 0;
  engine::Event<> A_DissolveFinished;

  EnemyDissolve() = default;
  EnemyDissolve(const EnemyDissolve& other)
      : engine::Component(other),
        enemyRenderer(other.enemyRenderer),
        dissolveMaterial(other.dissolveMaterial) {}

  // At spawn: not dissolving, amounts 0 on the model.
  void Reset();
  // At death; ignored while already dissolving. The model takes the dissolve material.
  void StartDissolve();
  void Update() override;

 private:
  void WriteAmounts();
};
