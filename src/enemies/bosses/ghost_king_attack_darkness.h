#pragma once
// The Ghost King's darkness: while it charges the room darkens and the boss walks back to its spawn
// point; the blast puts out every lamp the player does not stand in and, outside a lit lamp, hits
// for three quarters of the player's health (twice it once the boss is below 75 %), past shield,
// evasion and aegis. Then the light comes back. The room listens to its announcements.
#include <string>

#include "enemies/enemy_special_attack.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/render/render.h"

class GhostKingAttackDarkness : public EnemySpecialAttackPrefab {
 public:
  engine::Handle<engine::GameObject> blastSphere;
  engine::Handle<engine::AudioSource> audioStart, audioCharge, audioBlast, audioLampSave;
  engine::Handle<engine::ParticleSystem> chargeParticles, blastParticles;
  std::string shakePreset;
  float timer = 0;
  float explodeAtTime = 0;
  float unchargeTime = 1.5f;
  bool hasBlasted = false;
  bool hasDamaged = false;
  float blastToDamageDelay = 0.1f;
  bool enemyDied = false;

  // The room's light factor (1 full), the boss's walk back, the blast.
  static inline engine::Event<float> A_LightIntensity;
  QR_SCOPE(Process, A_LightIntensity);
  static inline engine::Event<> A_DarknessAttackSetEnemyTarget;
  QR_SCOPE(Process, A_DarknessAttackSetEnemyTarget);
  static inline engine::Event<> A_Explode;
  QR_SCOPE(Process, A_Explode);
  // The player camera's shake by preset name (process scope; the run layer installs it).
  static inline std::function<void(const std::string&)> shakeCamera;
  QR_SCOPE(Process, shakeCamera);

  void Init() override;
  void OnEnemyDied(Enemy* released) override;
  void FixedUpdate() override;
  void Blast();
  void BlastDamage();
  void FinishAttack();
  // The blast's damage against the player's combined maximum health.
  static float BlastDamageFor(int combinedMaxHp, float bossHpRatio);
};

void RegisterGhostKingAttackDarkness();
