#pragma once
// The graveyard's boss room, at the end of the boss crypt: the Ghost King spawns 3 s after the
// player arrives; every lamp the player lights strips armour from it and brightens the room; lava,
// rising objects and pillars move on a fixed cycle. When the boss is gone every enemy dies, the
// light comes back, the exit door unlocks and the metal gate slides open.
//
// Index: [Gate] [Room]
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "engine/render/render.h"
#include "engine/text/enum.h"
#include "world/rsg_controller.h"

class AegisRenderer;
class BossLamp;
struct DamageContainer;
class Enemy;

// ---- [Gate] -------------------------------------------------------------------------------------
class GraveyardBossMetalGate : public engine::Component {
 public:
  static constexpr float lift = 12;  // m the gate rises
  engine::Handle<engine::Transform> uiArrowTarget;
  engine::Handle<engine::AudioSource> sfxOpen;
  std::string shakePreset;
  bool isOpen = false;
  float timer = 0;
  float moveOverTime = 2;  // s of engine frame time
  engine::Vector3 startPos, endPos;

  void Open();
  void Update() override;
};

// ---- [Room] -------------------------------------------------------------------------------------
#define QR_ELAVASTATE(X) X(Idle, 0) X(Rising, 1) X(UpIdle, 2) X(Lowering, 3)
QR_ENUM(ELavaState, int32_t, QR_ELAVASTATE)

// What the room reaches above the interactables (music, HUD, camera); not installed, skipped.
struct BossRoomServices {
  static inline std::function<void()> playBossMusic;                  // the room's boss track
  QR_SCOPE(Process, playBossMusic);
  static inline std::function<void()> bossObjective;                  // ObjectiveUi.OnBossSpawned
  QR_SCOPE(Process, bossObjective);
  static inline std::function<void(const std::string&)> shakeCamera;  // a preset on the player camera
  QR_SCOPE(Process, shakeCamera);
  static void Reset();
};

class GraveyardBossRoom : public CryptBossRoom {
 public:
  static constexpr float lightDropFromLamps = 0.4f;
  static constexpr float spawnDelay = 3;  // s after Activate
  static constexpr float raisedBy = 13;   // m the moving groups rise

  engine::Handle<engine::Transform> bossSpawnTransform;
  engine::Handle<Enemy> bossEnemy;  // while it fights
  float spawnBossAtTime = 0;
  engine::Handle<engine::Light> directionalLight;
  engine::Handle<AegisRenderer> bossShields;
  std::vector<engine::Handle<BossLamp>> lamps;
  int lampCount = 0;
  float currentLightIntensity = 1;
  float defaultLightIntensity = 1;
  engine::Color defaultAmbientLight{0.2f, 0.2f, 0.2f, 1};
  float bossDeadAtTime = 0;
  float bdLightFadeDuration = 4;
  float bdLightStartFadeDelay = 0.25f;
  float bdLightStartIntensity = 1, bdLightIntensity = 1;
  float openGateDelay = 3;
  bool hasOpenedGate = false;
  engine::Handle<GraveyardBossMetalGate> metalGate;
  engine::Handle<engine::Transform> lava, risingObjects, pillars;
  engine::Handle<engine::AudioSource> sfxRumble;
  std::string rumbleShake;
  float lavaInterval = 30, lavaDuration = 25, lavaRiseTime = 4;
  float lavaStartTime = 0, lavaEndTime = 0, lavaRiseTimer = 0;
  engine::Vector3 risingObjectsPositionDefault, risingObjectsPositionUp, lavaPosDefault, lavaPosUp,
      pillarsPosDefault, pillarsPosUp;
  ELavaState lavaState = ELavaState::Idle;

  static inline engine::Event<>& A_BossDied = CryptBossRoom::A_BossDied;
  static bool IsDarknessAttack() { return darknessLightIntensityMultiplier < 1; }
  static float GetDarknessIntensityMultiplier() { return darknessLightIntensityMultiplier; }
  // The boss's armour for a count of lit lamps.
  static float ArmorFor(int litLamps);

  void Activate() override;
  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

  void RefreshLighting();
  void RefreshBossArmor();
  void CheckSpawnBoss();
  void UpdateLava();
  void UpdateShields();
  void PostBossDeadUpdate();
  void CheckIfBossDead();
  void BossFightOver();
  void FindNextLavaRise();
  void BeginLavaMovement(ELavaState state);
  float LavaEase(float elapsed) const;
  void LampActivate();
  void LampDeactivate();
  void OnLightIntensityChangeFromDarknessAttack(float intensity);
  void DarknessAttackStarted();
  void DarknessExplosion();

 private:
  void OnEnemyReleased(Enemy* enemy);
  void OnEnemyDied(Enemy* enemy, DamageContainer& dc);
  std::vector<uint64_t> tokens_;
  bool subscribed_ = false;
};
