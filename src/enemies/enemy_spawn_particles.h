#pragma once
// The puff at an enemy's feet when it rises out of the ground or sinks away: a pooled particle
// burst that returns itself to the spawn-effect pool 2 s (engine time) after it played.
#include "engine/core/core.h"
#include "engine/render/render.h"

class Enemy;

class EnemySpawnParticles : public engine::Component {
 public:
  static constexpr float lifetime = 2;  // s before it goes back
  engine::Handle<engine::ParticleSystem> ps;

  static void Declare(engine::TypeBuilder& t) { t.Method("Release", &EnemySpawnParticles::Release); }
  void Awake() override;
  // Shows the burst at the enemy's feet.
  void Set(const Enemy& enemy);
  void Release();
};
