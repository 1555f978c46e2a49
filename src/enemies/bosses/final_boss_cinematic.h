#pragma once
// The final-boss stage's opening and ending: letterbox bars and a fly-around camera, a meteor
// falling onto the arena, the player's spawn portal, then the boss; once the boss has left play
// the final portal shows 10 s later. The opening runs on engine time, so a pause does not hold it.
#include <optional>

#include "engine/anim/camera_shake.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"

class FinalFightController;
class MapGenerationFinalBoss;

// The class is spelled this way on purpose: saved scenes and tools know it by this name.
class FianlBossCinematic : public engine::Component {
 public:
  engine::Handle<MapGenerationFinalBoss> mapGeneration;
  engine::Handle<engine::Transform> cameraCircling;  // the rig; its parent holds the whole rig
  engine::Handle<engine::Camera> cameraCirclingCamera;
  engine::Handle<FinalFightController> finalFightController;
  engine::Handle<engine::GameObject> meteor;  // inactive at load
  std::optional<engine::CameraShakePreset> impactShake;
  engine::Handle<engine::CameraShaker> shaker;     // on the rig's camera
  float desiredFov = 10;                           // degrees, while looking at the portal
  engine::Handle<engine::Transform> target;        // what the rig looks at; none when none
  engine::Handle<engine::GameObject> finalPortal;  // inactive at load

  static constexpr float meteorAt = 1.5f, portalAfter = 4, bossAfter = 1.5f, musicAfter = 1;  // s
  static constexpr float portalDelay = 10;  // s from the boss's release to the final portal
  static constexpr float playFov = 85;
  static inline const engine::Vector3 rigGoal{0, 0, -180};

  static void Declare(engine::TypeBuilder& t) { t.Method("SpawnPortal", &FianlBossCinematic::SpawnPortal); }
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  engine::Routine AnimateCinematic();
  void Impact();
  void OnStageBossDied(bool);
  void SpawnPortal();

 private:
  bool subscribed_ = false;
};
