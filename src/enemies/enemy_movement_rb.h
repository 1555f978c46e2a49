#pragma once
// An enemy's steering: it drives the rigid body toward the point the enemy chases (the player, a
// follow point, a pull point, or away from the player for a fleeing kind), re-aiming at an
// interval that grows with distance, with a personal side offset so crowds spread; it adds and
// decays knockback and turns the body toward where it goes. The enemy calls its step from its own
// physics step; the component has no engine step of its own.
//
// Index: [State] [Lifecycle] [Steering] [Knockback] [Pull]
#include "core/data/damage_container.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/text/enum.h"

class Enemy;
namespace engine {
class Rigidbody;
}

#define QR_EENEMYMOVEMENTSTATE(X) X(Normal, 0) X(Sucked, 1) X(Charmed, 2)
QR_ENUM(EEnemyMovementState, int32_t, QR_EENEMYMOVEMENTSTATE)

class EnemyMovementRb : public engine::Component {
 public:
  // ---- [State] -----------------------------------------------------------------------------------
  static inline float knockbackConstant = 10;
  static constexpr float maxKnockback = 5;
  static constexpr float maxBossKnockback = 2.25f;
  static constexpr float baseRotationSpeed = 10;
  static constexpr float knockbackResetSpeed = 2.5f;  // per-second decay factor
  static constexpr float bossKnockbackSpeedMargin = 5.0625f;  // (2.25 m/s)^2 above the boss's own speed^2

  engine::Handle<Enemy> enemy;
  engine::Handle<engine::Rigidbody> rb;
  EEnemyMovementState state = EEnemyMovementState::Normal;
  float nextStepTime = 0;                    // game time of the next re-aim
  engine::Vector3 offsetBias;                // personal side offset direction, 0.5 to 1 long
  engine::Vector3 desiredVelocity;           // steering velocity after time scaling
  engine::Vector3 baseVelocity;              // before time scaling
  engine::Quaternion desiredRotation = engine::Quaternion::identity;
  engine::Vector3 knockbackVelocity{0, 0, 0};  // added to the steering velocity, fading out
  float flyingKnockupVel = 0;                // upward launch speed of a flyer
  bool canRotate = true;
  bool grounded = true;                      // ground under the enemy (read by items)
  bool isClimbing = false;                   // climbing a wall this step
  float randomOffset = 0;                    // [0, 1]: staggers the wall-climb tests
  float randomGroundedCheckOffset = 0;       // [0, 0.35]: staggers the ground tests
  float nextClimbCheckTime = 0, nextGroundedCheckTime = 0;
  float groundCheckInterval = 0.25f;         // set by distance at every re-aim
  static constexpr float climbSpeed = 8;     // m/s up a wall
  static constexpr const char* ignoreTag = "Ignore";  // colliders with this tag are not climbed
  float rotationSpeed = baseRotationSpeed;
  engine::Vector3 flyingOffset{0, 1.6f, 0};
  float distanceToTarget = 100;              // m, measured at every re-aim
  float nextGetSpeedTime = 0, storedSpeed = 0;
  static constexpr float getSpeedCooldown = 2;
  bool isBoss = false;
  float maxKnockbackVelSqrBoss = 10.125f;
  float knockbackResistance = 0;             // the last value found
  engine::Handle<engine::Transform> suckTarget;
  float totalSuckTime = 0;
  float totalSuckTimeMax = 15;               // s an enemy can be pulled in its life

  EnemyMovementRb() = default;
  EnemyMovementRb(const EnemyMovementRb& other);

  // ---- [Lifecycle] -------------------------------------------------------------------------------
  // Per-life reset, from InitEnemy and again when an enemy becomes a boss or miniboss.
  void Init();
  // The movement step, called from the enemy's physics step.
  void MyFixedUpdate();
  // Rigid body kinematic (stopped) or dynamic again.
  void StopMovement();
  void StartMovement();
  // Paused: position and rotation frozen; else only rotation frozen.
  void Pause(bool isPaused);

  // ---- [Steering] --------------------------------------------------------------------------------
  void FindNextPosition();
  engine::Vector3 GetTargetPosition() const;
  float GetSpeed();
  void SetVelocity(engine::Vector3 vel);
  void TimescaleVelocity();
  // Heading horizontally toward the point, applied to the body at once.
  void SetDesiredRotation(engine::Vector3 targetPos);
  static float GetNextStepDelay(float distance);
  static float GetNextGroundCheckOffset(float distance);
  // The climb speed this step: 8 m/s while a wall stands between the enemy and where it goes.
  float TryClimbWall();
  void CheckGrounded();

  // ---- [Knockback] -------------------------------------------------------------------------------
  // Nothing while the body is kinematic or when the hit carries no knockback.
  void Knockback(const DamageContainer& dc);
  // k = knockback + 1 - resistance, capped (2.25 for bosses, else 5), x knockbackConstant along
  // the direction; a boss already flying back faster than it runs takes no more.
  void Knockback(engine::Vector3 dir, float knockback);
  void KnockUp(float knockbackForce);

  // ---- [Dash] ------------------------------------------------------------------------------------
  // Offered to kinds that dash; nothing in the crowd's own steering starts one. A dash runs along a
  // horizontal direction at its speed, up walls in its way, following the ground's slope.
  bool dashing = false;
  float dashStopTime = 0;
  engine::Vector3 dashDirection;
  float dashSpeed = 0;
  bool isDashingWall = false;
  void DashStart(engine::Vector3 dir, float dashTime, float speed);
  // Only turns the body.
  void SetDashDirection(engine::Vector3 dir);
  // One dash step; the dash ends by itself once its time is over.
  void Dashing();
  void StopDash() { dashing = false; }

  // ---- [Pull] ------------------------------------------------------------------------------------
  // Starts pulling towards `target` unless already pulled or the life's pull time is used up.
  void Suck(engine::Transform* target);
  void StopSuck();
  bool isBeingSucked() const { return state == EEnemyMovementState::Sucked; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnTimeScaleChange() { TimescaleVelocity(); }
  bool subscribed_ = false;
};
