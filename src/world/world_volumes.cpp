#include "world/world_volumes.h"

#include "core/run_state/run_state.h"
#include "engine/physics/physics.h"

namespace {

// The player's solid body, not the sensor spheres it carries (its pickup sphere reaches metres
// beyond the body, and would start a ladder, a jump pad or the crypt's timer from afar).
bool IsPlayer(const engine::Collider& other) {
  if (other.isTrigger()) return false;
  if (other.CompareTag(kPlayerTag)) return true;
  engine::Rigidbody* body = other.attachedRigidbody();
  return body && body->CompareTag(kPlayerTag);
}

}  // namespace

void CryptDetectStart::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  RunState::StartDungeonTimer();
}

void Water::OnTriggerEnter(engine::Collider& other) {
  if (IsPlayer(other)) A_PlayerEnterWater.Raise(this);
}

void Water::OnTriggerExit(engine::Collider& other) {
  if (IsPlayer(other)) A_PlayerExitWater.Raise(this);
}

void Lava::OnTriggerEnter(engine::Collider& other) {
  if (IsPlayer(other)) A_PlayerEnterWater.Raise();
}

void Lava::OnTriggerExit(engine::Collider& other) {
  if (IsPlayer(other)) A_PlayerExitWater.Raise();
}

engine::Vector3 JumpPad::GetForce() const {
  engine::Transform* axis = direction.get();
  engine::Vector3 forward = axis ? axis->forward() : engine::Vector3::up;
  return forward * force;
}

void JumpPad::OnTriggerEnter(engine::Collider& other) {
  if (IsPlayer(other)) A_PlayerEntered.Raise(this);
}

void Ladder::OnTriggerStay(engine::Collider& other) {
  if (IsPlayer(other)) A_PlayerStay.Raise(this);
}
