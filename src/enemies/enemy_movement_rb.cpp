/*
 * Moves one enemy's rigidbody. MyFixedUpdate re-aims through FindNextPosition when that is due,
 * then writes one body velocity made of the stored steering, the fading knockback and the climb or
 * fall speed. Between re-aims the steering velocity is reused, and it is kept both unscaled and
 * multiplied by the game's time scale. Dashing is a separate path that writes the body velocity
 * itself and does nothing until DashStart has run. Init resets the state left from an earlier
 * life, so it must come before the first step.
 */
#include "enemies/enemy_movement_rb.h"

#include <algorithm>
#include <cmath>

#include "core/data/enemy_data.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_stats.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

namespace {

constexpr float kFreezeSlowMultiplier = 0.3f;  // steering speed while frozen
constexpr float kSuckedMaxSpeed = 20;
constexpr float kFinalSwarmEveryStepAfter = 60;  // s of final swarm after which everyone re-aims each step
constexpr float kTurnThresholdDegrees = 8;

engine::Vector3 Horizontal(engine::Vector3 v) { return {v.x, 0, v.z}; }

}  // namespace

// Copies only the links and the flying offset. The subscription flag is not copied, so a copy
// subscribes for itself in Awake.
EnemyMovementRb::EnemyMovementRb(const EnemyMovementRb& other)
    : engine::Component(other), enemy(other.enemy), rb(other.rb), flyingOffset(other.flyingOffset) {}

void EnemyMovementRb::Awake() {
  // The flag keeps a repeated Awake from adding the handler twice and lets OnDestroy remove only
  // what was added.
  if (subscribed_) return;
  subscribed_ = true;
  MyTime::A_TimeScaleChange.Add(this, &EnemyMovementRb::OnTimeScaleChange);
}

void EnemyMovementRb::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  MyTime::A_TimeScaleChange.Remove(this, &EnemyMovementRb::OnTimeScaleChange);
}

// ---- [Lifecycle] --------------------------------------------------------------------------------

void EnemyMovementRb::Init() {
  Enemy* self = enemy.get();
  nextGetSpeedTime = 0;
  grounded = true;
  state = EEnemyMovementState::Normal;
  totalSuckTime = 0;
  suckTarget.Reset();
  offsetBias = engine::Vector3::zero;
  if (!self || !self->IsImportantEnemy()) {
    // A horizontal offset of length 0.5 to 1, scaled by distance in FindNextPosition, so a crowd
    // does not converge on one point. Elites and bosses keep zero and head straight for the
    // target.
    offsetBias = Horizontal(engine::Random::insideUnitSphere()).normalized() * engine::Random::Range(0.5f, 1.0f);
  }
  knockbackVelocity = engine::Vector3::zero;
  flyingKnockupVel = 0;
  // Flyers get their height from steering, so gravity would pull against it.
  if (engine::Rigidbody* body = rb.get()) body->SetUseGravity(!(self && self->enemyData && self->enemyData->isFlying));
  randomOffset = engine::Random::Range(0.0f, 1.0f);
  // A random share per enemy spreads the ground raycasts of a group spawned together over several
  // steps.
  randomGroundedCheckOffset = engine::Random::Range(0.0f, 0.35f);
  nextGroundedCheckTime = MyTime::time + randomGroundedCheckOffset;
  nextClimbCheckTime = 0;
  isClimbing = false;
  groundCheckInterval = 0.25f;
  distanceToTarget = 100;
  dashing = false;
  isDashingWall = false;
  // Due at once, so the first step that may move re-aims and replaces the placeholder distance of
  // 100.
  nextStepTime = 0;
  canRotate = true;
  isBoss = self && self->IsBoss();
  float speed = self ? self->GetSpeed() : 0;
  // Compared with a squared length in Knockback, hence the squared speed. It uses the speed at
  // Init, not a later one.
  maxKnockbackVelSqrBoss = speed * speed + bossKnockbackSpeedMargin;
  totalSuckTimeMax = self && self->enemyData ? self->enemyData->maxSuckTime : 15;
  TimescaleVelocity();
}

void EnemyMovementRb::StopMovement() {
  // A kinematic body also takes no hit from the damage container form of Knockback or from
  // KnockUp. The direction form of Knockback does not check this.
  if (engine::Rigidbody* body = rb.get()) body->SetIsKinematic(true);
}

void EnemyMovementRb::StartMovement() {
  if (engine::Rigidbody* body = rb.get()) body->SetIsKinematic(false);
}

void EnemyMovementRb::Pause(bool isPaused) {
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  // Rotation stays frozen when unpaused, so contacts cannot tip the enemy over; turning is done by
  // setting the rotation directly.
  body->SetConstraints(isPaused ? engine::RigidbodyConstraints::FreezeAll : engine::RigidbodyConstraints::FreezeRotation);
}

// ---- [Steering] ---------------------------------------------------------------------------------

engine::Vector3 EnemyMovementRb::GetTargetPosition() const {
  // The first match wins: a live pull target, then fleeing, then a follow target, then the
  // ordinary target. Without a target body the result is the enemy's own position, which gives no
  // direction to move in.
  const Enemy* self = enemy.get();
  if (state == EEnemyMovementState::Sucked) {
    if (const engine::Transform* pull = suckTarget.get()) return pull->position();
  }
  engine::Vector3 own = transform().position();
  engine::Vector3 player = own;
  if (self) {
    if (const engine::Rigidbody* body = self->target.get()) player = body->position();
    // The target mirrored through the enemy: at x 10 with the target at 4 this gives 16, just as
    // far away on the other side.
    if (self->IsRunningFromPlayer()) return own * 2.0f - player;
    if (self->state == EEnemyState::FollowTarget) {
      if (const engine::Transform* follow = self->followTarget.get()) return follow->position();
    }
  }
  return player;
}

// Seconds between ground checks by distance: at 30 it is 0.8, so distant enemies cast fewer rays.
float EnemyMovementRb::GetNextGroundCheckOffset(float d) {
  if (d < 20) return 0.5f;
  if (d < 40) return 0.8f;
  if (d < 80) return 1.5f;
  if (d < 150) return 2.5f;
  if (d < 300) return 4;
  return 5;
}

// Returns the upward speed for this step, or 0, and keeps isClimbing in step with it, which
// MyFixedUpdate reads to choose the vertical velocity.
float EnemyMovementRb::TryClimbWall() {
  Enemy* self = enemy.get();
  const engine::CapsuleCollider* capsule = self ? self->collider.get() : nullptr;
  if (!self || !capsule || !RunState::HasStage()) return 0;
  const float now = MyTime::time;
  // While not climbing, a wall is looked for every 1 to 2 s. While climbing the cast runs on each
  // call, so the climb ends as soon as the wall does.
  if (!isClimbing) {
    if (now < nextClimbCheckTime) return 0;
    nextClimbCheckTime = now + 1 + randomOffset;
  }
  engine::Vector3 dir = Horizontal(GetTargetPosition() - self->GetCenterPosition()).normalized();
  if (dir.sqrMagnitude() == 0) {
    isClimbing = false;
    return 0;
  }
  const float r = capsule->radius();
  const StageMasks masks = RunState::Masks();
  const engine::Vector3 bottom = self->GetBottomPosition();
  engine::RaycastHit hit;
  bool found = false;
  // Elites and bosses are large: a sphere of most of their width finds the walls they would hit.
  if (self->IsImportantEnemy()) {
    // With r = 2 the sphere has radius 1.5 and its centre 1.6 above the feet, so it starts 0.1
    // clear of the floor and reaches 3 ahead.
    found = engine::Physics::SphereCast(bottom + engine::Vector3::up * (0.75f * r + 0.1f), 0.75f * r, dir, hit, r + 1,
                                        masks.whatIsGround, engine::QueryTriggerInteraction::Ignore);
  } else {
    found = engine::Physics::Raycast(bottom + engine::Vector3::up * 0.1f, dir, hit, r + 1, masks.whatIsGroundAndObjects,
                                     engine::QueryTriggerInteraction::Ignore);
  }
  const engine::Collider* wall = found ? hit.collider() : nullptr;
  // A wall with the ignore tag is not climbed; if that tag does not exist, it excludes nothing.
  isClimbing = wall && !(engine::Tags::Exists(ignoreTag) && wall->CompareTag(ignoreTag));
  return isClimbing ? climbSpeed : 0;
}

void EnemyMovementRb::CheckGrounded() {
  const float now = MyTime::time;
  if (now < nextGroundedCheckTime) return;
  Enemy* self = enemy.get();
  if (!self || !self->enemyData || self->enemyData->isFlying) {
    grounded = false;
    return;
  }
  // The interval was set by the latest re-aim, so it follows the distance to the target.
  nextGroundedCheckTime = now + randomGroundedCheckOffset + groundCheckInterval;
  grounded = engine::Physics::Raycast(self->GetGroundCheckPosition(), engine::Vector3::down, 1.5f,
                                      RunState::Masks().whatIsGroundAndObjects, engine::QueryTriggerInteraction::Ignore);
}

// Zero means a re-aim on every step. At distance 60 the enemy holds its last steering velocity for
// 0.5 s, until the final swarm timer passes 60.
float EnemyMovementRb::GetNextStepDelay(float d) {
  if (d < 20 || MyTime::finalSwarmTimer > kFinalSwarmEveryStepAfter) return 0;
  if (d < 40) return 0.2f;
  if (d < 80) return 0.5f;
  if (d < 150) return 1;
  if (d < 300) return 3;
  return 5;
}

void EnemyMovementRb::FindNextPosition() {
  Enemy* self = enemy.get();
  engine::Rigidbody* body = rb.get();
  if (!self || !body) return;
  engine::Vector3 p = GetTargetPosition();
  distanceToTarget = (p - transform().position()).magnitude();
  nextStepTime = MyTime::time + GetNextStepDelay(distanceToTarget);
  groundCheckInterval = GetNextGroundCheckOffset(distanceToTarget);
  // Close enemies aim exactly. At 40 the spread is 16, so the aim is 8 to 16 off; from 125 on it
  // stays at 50.
  float spread = distanceToTarget < 20 ? 0 : std::min(0.4f * distanceToTarget, 50.0f);
  engine::Vector3 aim = p + offsetBias * spread;
  const bool flying = self->enemyData && self->enemyData->isFlying;
  // Flyers steer in height too, to one unit above the offset aim. Walkers steer only horizontally
  // and leave height to gravity and climbing.
  engine::Vector3 direction = flying ? (aim + flyingOffset + engine::Vector3::up - body->position()).normalized()
                                     : Horizontal(aim - body->position()).normalized();
  SetVelocity(direction * GetSpeed());
  engine::Vector3 heading = Horizontal((flying ? aim + flyingOffset : aim) - transform().position());
  // A zero heading has no look rotation, so it falls back to identity.
  desiredRotation = heading.sqrMagnitude() > 0 ? engine::Quaternion::LookRotation(heading) : engine::Quaternion::identity;
  canRotate = !self->HasDebuff(EDebuff::Stun);
}

float EnemyMovementRb::GetSpeed() {
  if (nextGetSpeedTime <= MyTime::time) {
    Enemy* self = enemy.get();
    storedSpeed = self ? self->GetSpeed() : 0;
    nextGetSpeedTime = MyTime::time + getSpeedCooldown;
  }
  // The pull cap is applied after the cached value is read, so entering or leaving a pull takes
  // effect without waiting for the cache to expire.
  return state == EEnemyMovementState::Sucked ? std::min(storedSpeed, kSuckedMaxSpeed) : storedSpeed;
}

void EnemyMovementRb::SetVelocity(engine::Vector3 vel) {
  Enemy* self = enemy.get();
  // Stun wins over freeze. A frozen enemy with speed 10 steers at 3.
  if (self && self->HasDebuff(EDebuff::Stun)) vel = engine::Vector3::zero;
  else if (self && self->HasDebuff(EDebuff::Freeze)) vel = vel * kFreezeSlowMultiplier;
  baseVelocity = vel;
  TimescaleVelocity();
}

void EnemyMovementRb::TimescaleVelocity() {
  // Scaled from the untouched base each time, so repeated scale changes do not compound: base 6 at
  // scale 0.5 gives 3, and back at 1 gives 6.
  desiredVelocity = baseVelocity * MyTime::timeScale;
  rotationSpeed = baseRotationSpeed * MyTime::timeScale;
}

void EnemyMovementRb::SetDesiredRotation(engine::Vector3 targetPos) {
  engine::Vector3 heading = Horizontal(targetPos - transform().position());
  // Stored as well as applied, or the next step would start turning back to the old heading.
  desiredRotation = heading.sqrMagnitude() > 0 ? engine::Quaternion::LookRotation(heading) : engine::Quaternion::identity;
  if (engine::Rigidbody* body = rb.get()) body->SetRotation(desiredRotation);
  transform().SetRotation(desiredRotation);
}

void EnemyMovementRb::MyFixedUpdate() {
  Enemy* self = enemy.get();
  engine::Rigidbody* body = rb.get();
  if (!self || !body) return;
  if (state == EEnemyMovementState::Sucked) {
    // Counted before the CanMove test, so a held enemy uses up its pull time too. StopSuck does
    // not clear it: with a limit of 15, a pull of 10 s leaves 5 until Init.
    totalSuckTime += MyTime::fixedDeltaTime;
    if (totalSuckTime > totalSuckTimeMax) state = EEnemyMovementState::Normal;
  }
  if (!self->CanMove()) return;
  if (nextStepTime <= MyTime::time) FindNextPosition();
  const bool flying = self->enemyData && self->enemyData->isFlying;
  // Walkers keep the body's own vertical speed, so falls and knock-ups carry on.
  float vy = flying ? desiredVelocity.y : body->velocity().y;
  if (flying && flyingKnockupVel > 0) {
    vy += flyingKnockupVel;
    // Flyers have no gravity, so the push is worn down by hand. With gravity at -10 and a step of
    // 0.02 s, a push of 20 loses 0.2 a step and ends after 100 steps.
    flyingKnockupVel = std::max(0.0f, flyingKnockupVel + engine::Physics::gravity().y * MyTime::fixedDeltaTime);
  }
  const float climb = TryClimbWall();
  CheckGrounded();
  if (knockbackVelocity != engine::Vector3::zero) {
    // Clamped so that a long step cannot carry the knockback past zero.
    float fraction = engine::Mathf::Clamp01(MyTime::fixedDeltaTime * knockbackResetSpeed);
    knockbackVelocity = engine::Vector3::Lerp(knockbackVelocity, engine::Vector3::zero, fraction);
    // The lerp alone only approaches zero, so a remainder of length 1 or less is dropped.
    if (knockbackVelocity.sqrMagnitude() <= 1) knockbackVelocity = engine::Vector3::zero;
  }
  // Climbing replaces the vertical speed altogether, and knockback acts only sideways.
  body->SetVelocity({desiredVelocity.x + knockbackVelocity.x, isClimbing ? climb : vy,
                     desiredVelocity.z + knockbackVelocity.z});
  if ((state == EEnemyMovementState::Normal || state == EEnemyMovementState::Charmed) && canRotate) {
    float want = desiredRotation.eulerAngles().y;
    float have = body->rotation().eulerAngles().y;
    // Small differences are left alone: facing 85 with 90 wanted, the body does not turn.
    if (std::abs(want - have) > kTurnThresholdDegrees) {
      float fraction = engine::Time::fixedDeltaTime() * rotationSpeed;
      body->MoveRotation(engine::Quaternion::Slerp(body->rotation(), desiredRotation, fraction));
    }
  }
}

// ---- [Knockback] --------------------------------------------------------------------------------

void EnemyMovementRb::Knockback(const DamageContainer& dc) {
  engine::Rigidbody* body = rb.get();
  if (body && body->isKinematic()) return;
  if (!(dc.knockback > 0)) return;
  Knockback(dc.direction, dc.knockback);
}

void EnemyMovementRb::Knockback(engine::Vector3 dir, float knockback) {
  float k = knockback + 1;
  if (!(k > 0)) return;
  Enemy* self = enemy.get();
  knockbackResistance = self ? EnemyStats::GetKnockbackResistance(*self) : 1;
  // The added 1 cancels a resistance of 1, which leaves the hit unchanged. Knockback 4 against
  // resistance 2 gives 3 before the cap, which limits each hit and not the sum.
  k = std::min(k - knockbackResistance, isBoss ? maxBossKnockback : maxKnockback);
  if (!(k > 0)) return;
  // A boss still flying back faster than it runs takes no more, so hits cannot juggle it away.
  if (isBoss && knockbackVelocity.sqrMagnitude() > maxKnockbackVelSqrBoss) return;
  knockbackVelocity = knockbackVelocity + dir.normalized() * (k * knockbackConstant);
}

void EnemyMovementRb::KnockUp(float knockbackForce) {
  engine::Rigidbody* body = rb.get();
  Enemy* self = enemy.get();
  if (!body || body->isKinematic() || !self) return;
  if (self->enemyData && self->enemyData->nukeProtection) return;
  // Resistance decides only whether the enemy lifts, not how fast. Force 0.5 against resistance 3
  // gives 0, so it stays down.
  if (knockbackForce + 1 - 0.5f * EnemyStats::GetKnockbackResistance(*self) <= 0) return;
  float v = std::min(knockbackConstant * knockbackForce * 0.5f, 20.0f);
  if (self->enemyData && self->enemyData->isFlying) {
    // Stored, because a flyer's vertical velocity is rewritten from steering on each moving step
    // and a push set on the body would be lost.
    flyingKnockupVel = v;
    return;
  }
  engine::Vector3 velocity = body->velocity();
  body->SetVelocity({velocity.x, v, velocity.z});
}

// ---- [Dash] -------------------------------------------------------------------------------------

void EnemyMovementRb::DashStart(engine::Vector3 dir, float dashTime, float speed) {
  // The dash works by setting velocity, which needs a body that is not kinematic.
  StartMovement();
  dashDirection = Horizontal(dir).normalized();
  dashSpeed = speed;
  dashing = true;
  dashStopTime = MyTime::time + dashTime;
  if (dashDirection.sqrMagnitude() > 0) SetDashDirection(dashDirection);
  isDashingWall = false;
}

void EnemyMovementRb::SetDashDirection(engine::Vector3 dir) {
  engine::Vector3 heading = Horizontal(dir);
  if (heading.sqrMagnitude() == 0) return;
  const engine::Quaternion turn = engine::Quaternion::LookRotation(heading.normalized());
  if (engine::Rigidbody* body = rb.get()) body->SetRotation(turn);
  transform().SetRotation(turn);
}

void EnemyMovementRb::Dashing() {
  Enemy* self = enemy.get();
  engine::Rigidbody* body = rb.get();
  const engine::CapsuleCollider* capsule = self ? self->collider.get() : nullptr;
  if (!dashing || !self || !body || !capsule || !RunState::HasStage()) return;
  if (MyTime::time >= dashStopTime) {
    StopDash();
    return;
  }
  const float r = capsule->radius();
  const StageMasks masks = RunState::Masks();
  const engine::Vector3 toTarget = Horizontal(GetTargetPosition() - self->GetCenterPosition()).normalized();
  engine::RaycastHit hit;
  // The probe looks toward the target, not along the dash, and is skipped when the two are level
  // horizontally.
  const bool wall = toTarget.sqrMagnitude() > 0 &&
                    engine::Physics::SphereCast(self->GetBottomPosition() + engine::Vector3::up * (0.75f * r + 0.1f),
                                                0.75f * r, toTarget, hit, r + 1, masks.whatIsGround,
                                                engine::QueryTriggerInteraction::Ignore);
  float vy = body->velocity().y;
  if (wall) {
    vy = 15;
    isDashingWall = true;
  } else {
    // Applies for one step after the wall ends; later steps keep the body's own vertical speed.
    if (isDashingWall) vy = 10;  // over the top of the wall
    isDashingWall = false;
    engine::RaycastHit ground;
    if (engine::Physics::Raycast(self->GetCenterPosition(), engine::Vector3::down, ground, 1000, masks.whatIsGround,
                                 engine::QueryTriggerInteraction::Ignore)) {
      const engine::Vector3 n = ground.normal;
      // Takes out the part of the direction that points along the ground normal. Direction (1, 0,
      // 0) on normal (0.6, 0.8, 0) becomes (0.8, -0.6, 0) once normalised, so the dash covers 0.8
      // of its speed horizontally.
      engine::Vector3 along = dashDirection - n * engine::Vector3::Dot(dashDirection, n);
      if (along.sqrMagnitude() > 0) dashDirection = along.normalized();
    }
  }
  body->SetVelocity({dashSpeed * dashDirection.x, vy, dashSpeed * dashDirection.z});
}

// ---- [Pull] -------------------------------------------------------------------------------------

void EnemyMovementRb::Suck(engine::Transform* target) {
  // A pull in progress keeps its first target, and an enemy that has used up its pull time cannot
  // be pulled again.
  if (!target || state == EEnemyMovementState::Sucked || totalSuckTime >= totalSuckTimeMax) return;
  suckTarget = target;
  state = EEnemyMovementState::Sucked;
  // Re-aims now, since the next planned re-aim of a distant enemy may be 5 s away.
  FindNextPosition();
}

void EnemyMovementRb::StopSuck() {
  // Sets Normal whatever the state was. The steering velocity stays as it is until the next
  // re-aim.
  state = EEnemyMovementState::Normal;
  suckTarget.Reset();
}
