#pragma once
// A small health bar floating over one enemy in the world. The effect hub attaches one on request
// and gives it its enemy; the bar follows the enemy's head and goes with the enemy's death.
#include "engine/core/core.h"

class Enemy;

class EnemyHpBar : public engine::Component {
 public:
  engine::Handle<engine::Transform> hpBar;  // the fill: its x scale is health over maximum health
  engine::Handle<Enemy> enemy;

  static constexpr float kHeightAboveHead = 1.2f;

  void Set(Enemy* target) { enemy = target; }
  void Update() override;

  // A world-space bar (a dark back and a red fill that shrinks toward its left end), facing the
  // camera. Made once per engine life.
  static engine::GameObject* SharedTemplate();
};
