/*
 * Drives the monkey from two loops that share isWalking and the kinematic flag. Update watches the
 * animator and freezes the body when the walking state begins; the next unpaused physics step
 * releases it, and the steps after that set its velocity, climb and facing. Outside the walking
 * state FixedUpdate returns at once, so neither the steering nor the despawn checks run.
 */
#include "world/quest_monke.h"

#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/anim/anim.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "world/map_info.h"
#include "world/stage_services.h"

using engine::Quaternion;
using engine::Vector3;

void QuestMonke::Start() {
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (!animator) animator = GetComponentInChildren<engine::Animator>();
  // Taken once, so later turns of the body on slopes and walls do not change its course.
  runDir = transform().forward();
  deadTime = MyTime::time + aliveTime;
  StageServices::RefreshMusicFilter();
}

void QuestMonke::OnDestroy() {
  StageServices::RefreshMusicFilter();
}

void QuestMonke::Update() {
  const engine::Animator* a = animator.get();
  const bool walking = a && a->GetCurrentAnimatorStateInfo(0).IsName("Walking");
  if (walking && !isWalking) {
    isWalking = true;
    // Held still until its first step, which lets it go from rest.
    savedVelocity = Vector3::zero;
    // Shares the pause flag, so the next unpaused FixedUpdate releases the body with
    // savedVelocity, here zero. If the walk begins during a pause, the flag also keeps that zero
    // from being overwritten.
    kinematicForPause_ = true;
    if (engine::Rigidbody* body = rb.get()) body->SetIsKinematic(true);
  } else if (!walking) {
    isWalking = false;
  }
}

void QuestMonke::FixedUpdate() {
  if (!isWalking || dead_) return;
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  if (MyTime::paused) {
    // Once per pause: a second pass would save the velocity of a body that is already kinematic.
    if (!kinematicForPause_) {
      kinematicForPause_ = true;
      savedVelocity = body->velocity();
      body->SetIsKinematic(true);
    }
    return;
  }
  if (kinematicForPause_) {
    kinematicForPause_ = false;
    body->SetIsKinematic(false);
    body->SetVelocity(savedVelocity);
  }

  const Vector3 position = transform().position();
  const int ground = RunState::Masks().whatIsGroundAndObjects;
  engine::RaycastHit hit;
  if (engine::Physics::SphereCast(position + Vector3::up * climbCheckHeight, climbCheckRadius, runDir, hit,
                                  climbCheckDistance, ground, engine::QueryTriggerInteraction::Ignore)) {
    Vector3 v = body->velocity();
    v.y = climbSpeed;
    body->SetVelocity(v);
    isClimbingWall = true;
  }
  // Read again so that a climb speed set just above survives; without a climb, y stays as physics
  // left it.
  Vector3 v = body->velocity();
  body->SetVelocity(Vector3(runDir.x * speed, v.y, runDir.z * speed));

  // With a fixed step of 0.02 s this is 0.2, a fifth of the remaining turn per step.
  const float blend = 10 * engine::Time::fixedDeltaTime();
  const Quaternion current = body->rotation();
  if (isClimbingWall) {
    // Leaning back from the wall it climbs.
    const Vector3 up = (Vector3::up - runDir).normalized();
    // For runDir (0, 0, 1) the target up is (0, 0.71, -0.71), a lean of 45 degrees.
    const Quaternion target = Quaternion::FromToRotation(current * Vector3::up, up) * current;
    body->MoveRotation(Quaternion::Slerp(current, target, blend));
  } else if (engine::Physics::Raycast(position + Vector3::up * 0.1f, Vector3::down, hit, groundCheckDistance,
                                      ground, engine::QueryTriggerInteraction::Ignore)) {
    const Vector3 facing = Vector3::ProjectOnPlane(runDir, hit.normal).normalized();
    if (facing.sqrMagnitude() > 0.001f)
      body->MoveRotation(Quaternion::Slerp(current, Quaternion::LookRotation(facing, hit.normal), blend));
  }

  if (position.y < MapInfo::DespawnEnemyHeight() || MyTime::time > deadTime) Die();
  isClimbingWall = false;
}

void QuestMonke::Die() {
  if (dead_) return;
  dead_ = true;
  if (engine::GameObject* fx = dissapearFx.get()) {
    fx->SetActive(true);
    // Detached before the destroy below, which would take child objects along.
    fx->transform().SetParent(nullptr, true);
  }
  engine::Destroy(&gameObject());
}
