#pragma once
// The boss arenas' scene pieces the fight controllers drive: the final arena's pylons (raised at a
// phase threshold, charged by standing in their zone, then sunk again), the graveyard room's lamps
// (charged, then lit until they go out at random) and the opening's meteor.
//
// Index: [Pylon] [Lamp] [Meteor]
#include <optional>

#include "enemies/bosses/boss_charge_zone.h"
#include "engine/anim/camera_shake.h"
#include "engine/core/event.h"
#include "engine/core/scope.h"

class Enemy;
class FianlBossCinematic;

// ---- [Pylon] ------------------------------------------------------------------------------------

class BossPylon : public BossChargeZone {
 public:
  engine::Vector3 startPosition;  // the surfaced position; taken at the first Set while still zero
  float chargeTime = 5;           // s without Wrenches
  float currentChargeTime = 5;    // s, fixed at each zone entry
  bool completed = false;
  engine::Handle<engine::GameObject> finishParticles;  // template, tinted with zoneColor
  engine::Handle<Enemy> boss;
  engine::Handle<engine::LineRenderer> laser;  // the arc from the pylon to the boss
  int arcPointCount = 10;
  float arcHeight = 15;  // m, the arc's rise at its middle
  float moveTime = 1;    // 0 to 1 through a rise or a sink
  engine::Vector3 fromPos, toPos;
  engine::Handle<engine::ParticleSystem> moveFx;  // detached at Set, stays where the pylon surfaces
  float height = 14;                              // m the pylon sinks
  float moveOverSeconds = 2;                      // s of a rise or a sink
  bool burying = false;                           // the move ends by deactivating the pylon

  static constexpr float popupDelay = 0.2f;   // s from the charge to its score popup
  static constexpr float wrenchStep = 0.01f;  // faster per Wrench, at most 10 of them
  static inline engine::Event<BossPylon*> A_Charged;
  QR_SCOPE(Process, A_Charged);

  static void Declare(engine::TypeBuilder& t) { t.Method("ScorePopup", &BossPylon::ScorePopup); }
  void Start() override;
  void Update() override;

  // Raises the pylon toward `enemy` (activating it).
  void Set(Enemy* enemy);
  void Reset();
  void Surface();
  void Bury();
  // The laser off, then Bury; no A_Charged.
  void Despawn();
  void FindChargeTime();
  void Complete() override;
  void ScorePopup();
  // The arc's point i of arcPointCount from `from` to `to`.
  static engine::Vector3 ArcPoint(engine::Vector3 from, engine::Vector3 to, int i, int count, float height);
  // The charge time with `wrenches` Wrench items (none: the plain time).
  static float ChargeTimeWith(float chargeTime, std::optional<int> wrenches);

 protected:
  float ChargeTime() const override { return currentChargeTime; }
  bool IgnoresEntry() const override { return completed; }
  void OnEntered() override { FindChargeTime(); }
  bool HandleExitWhileDone() override { return completed; }
  bool ClearsWhenIdle() const override { return true; }

 private:
  void MoveStep(float dt);
  void LaserStep();
};

// ---- [Lamp] -------------------------------------------------------------------------------------

class BossLamp : public BossChargeZone {
 public:
  float chargeTime = 3;  // s
  bool isTurnedOn = false;
  float zoneRadius = 0;  // m, half the zone collider's x size + 0.25, at start
  engine::Handle<engine::Collider> zoneCollider;
  engine::Handle<engine::Renderer> lampRenderer;
  engine::Handle<engine::Material> lampPostMaterial, lampPostMaterialOff;  // lit, dark
  engine::Handle<engine::GameObject> light;
  engine::Handle<engine::GameObject> lampExplosionPrefab;  // template
  engine::Handle<engine::ParticleSystem> finishedFx, randomGoOutEffect;
  int randomDeactivateTimeMin = 20, randomDeactivateTimeMax = 75;  // s, max excluded
  float timeToDeactivate = 0;                                      // s left while lit

  static inline engine::Event<> A_Activate;
  QR_SCOPE(Process, A_Activate);
  static inline engine::Event<> A_Deactivate;
  QR_SCOPE(Process, A_Deactivate);

  void Start() override;
  void Update() override;
  void FixedUpdate() override { CheckRandomDeactivate(); }

  // Lit, with the player closer than zoneRadius to the zone's centre.
  bool HasPlayer() const;
  void Complete() override;
  void Deactivate();
  void ExtendRandomDeactivateTime();
  void CheckRandomDeactivate();

 protected:
  float ChargeTime() const override { return chargeTime; }
  bool IgnoresEntry() const override { return isTurnedOn; }
  bool HandleExitWhileDone() override;
};

// ---- [Meteor] -----------------------------------------------------------------------------------

class BossMeteor : public engine::Component {
 public:
  engine::Handle<engine::Transform> destination;
  float speed = 60;                                // m per s
  engine::Handle<engine::GameObject> explosionFx;  // child, left behind at the impact
  engine::Handle<FianlBossCinematic> cinematic;

  static constexpr float rumbleIntensity = 0.8f, rumbleSeconds = 1;
  static constexpr float explosionSeconds = 4;  // the blast left behind, then gone

  void Update() override;
};
