#pragma once
// The monkey the cage quest frees: switched on inside the opened cage, it runs off along the way it
// faced at its start, climbs whatever stands in its way and vanishes after two minutes or once it
// has fallen out of the stage.
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

class QuestMonke : public engine::Component {
 public:
  static constexpr float climbCheckRadius = 0.3f;
  static constexpr float climbCheckHeight = 0.5f;    // above its position
  static constexpr float climbCheckDistance = 2.5f;  // ahead along runDir
  static constexpr float groundCheckDistance = 2;    // down, for the facing

  engine::Handle<engine::Animator> animator;  // with a state named "Walking"
  engine::Handle<engine::Rigidbody> rb;
  engine::Vector3 runDir;
  float speed = 12;
  engine::Handle<engine::GameObject> dissapearFx;
  float aliveTime = 120;
  float deadTime = 0;
  bool isWalking = false;
  engine::Vector3 savedVelocity;
  bool isClimbingWall = false;
  float climbSpeed = 8;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  // The disappear effect stays behind and the monkey is gone.
  void Die();

 private:
  bool kinematicForPause_ = false;  // made kinematic (walk start or pause) and waiting to resume
  bool dead_ = false;
};
