#pragma once
// The gameplay input probe: two minutes of normal play on a stage while an outside runner drives
// the device's input, and log lines of what reaches the player: the move and look axes and
// buttons, how the body moves, what ground it stands on, the pause and map controls and, on
// request, every physics step of the movement. The player is invulnerable, the waves stop and the
// player's weapons are off meanwhile; the finish puts them back.
//
// While it runs, Active is set, and the pause window, the HUD root and back buttons write their
// extra lines (Install connects their reads to it).
//
// Launch switches read at its start: "quillrun_gameplay_triggers_probe" (map and aim trigger
// lines, aim hold on and a Sniper), "quillrun_fixed_movement_probe" (the physics-step trace),
// "quillrun_clear_enemies_probe" (the stage's enemies go back to their pool),
// "quillrun_axis_response_probe" (one line of the move axes per sample).
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"

class EnemyManager;
class FullMap;
class MyPlayer;
class SkatingAnimations;
class WeaponBase;
namespace engine {
class Rigidbody;
}

class AndroidGameplayInputProbe : public engine::Component {
 public:
  engine::Handle<MyPlayer> player;
  bool traceFixedMovement = false;
  int fixedSamples = 0;    // physics steps traced with movement input
  int neutralSamples = 0;  // idle physics steps seen before the first movement input
  int releaseSamples = 0;  // idle physics steps traced after movement input

  static constexpr float duration = 120;         // real seconds
  static constexpr float sampleInterval = 0.2f;  // real seconds
  static constexpr int maxFixedSamples = 600, maxReleaseSamples = 40;

  // True from the routine's first step to its finish (or to the probe's end with its stage).
  static bool Active() { return active_; }

  // A scene object "Android gameplay input probe" with the probe for `player`; it starts with
  // the object.
  static void Begin(MyPlayer* player);
  // The harness's standalone row starts it; the pause window, the HUD root and back buttons read
  // Active. Uninstall takes both back.
  static void Install();
  static void Uninstall();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  engine::Routine Run();
  void Finish();
  void Sample(float now);
  void TraceStep();

  static inline bool active_ = false;
  static inline bool registered_ = false;

  bool triggerProbe_ = false, axisResponse_ = false;
  bool savedHoldAimKnown_ = false;
  int savedHoldAim_ = 0;
  engine::Handle<EnemyManager> manager_;
  bool savedWaves_ = true;
  std::vector<WeaponBase*> switchedOff_;
  engine::Handle<engine::Rigidbody> body_;
  engine::Handle<SkatingAnimations> skating_;  // the skater's animation set, when the model has one
  engine::Handle<FullMap> fullMap_;
  engine::Vector3 startPosition_, previousPosition_;
  float previousTime_ = 0, endTime_ = 0;
  bool lastPaused_ = false;
  bool previousMapButton_ = false, previousMapVisible_ = false, previousAimButton_ = false,
       previousAiming_ = false;
  bool finished_ = false;
};
