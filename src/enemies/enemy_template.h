#pragma once
// The enemy object every pooled enemy is copied from: a root with its rigid body (upright, no
// turning by contacts), capsule body, enemy, movement and dissolve, and a model child whose
// position is the enemy's feet. Stage scenes hand it to the pool manager as its enemy template.
namespace engine {
class GameObject;
}

class EnemyTemplate {
 public:
  // A new template (an inactive tree outside every scene) on the layer named "Enemy" when the
  // stage has one.
  static engine::GameObject* Create();
  // One template for the whole program, made on first use (again after an engine reset): the pool
  // manager's enemy pool copies it when the stage configured no enemy template of its own.
  static engine::GameObject* Shared();
};
