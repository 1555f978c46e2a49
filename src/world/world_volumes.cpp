#include "world/world_volumes.h"

#include <optional>

#include "core/run_state/run_state.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace {

// The player's solid body, not the sensor spheres it carries (its pickup sphere reaches metres
// beyond the body, and would start a ladder, a jump pad or the crypt's timer from afar).
bool IsPlayer(const engine::Collider& other) {
  if (other.isTrigger()) return false;
  if (other.CompareTag(kPlayerTag)) return true;
  engine::Rigidbody* body = other.attachedRigidbody();
  return body && body->CompareTag(kPlayerTag);
}

// The main camera's position while a stage player exists; none otherwise.
std::optional<engine::Vector3> WatchingCamera() {
  if (!RunState::StagePlayerPosition()) return std::nullopt;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return std::nullopt;
  return camera->transform().position();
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

void Water::Update() {
  auto camera = WatchingCamera();
  if (!camera) return;
  const float h = transform().position().y;
  if (!isCameraUnder && camera->y < h) {
    isCameraUnder = true;
    A_CameraEnterWater.Raise(this);
  } else if (isCameraUnder && camera->y > h) {
    isCameraUnder = false;
    A_CameraExitWater.Raise(this);
  }
}

void Lava::Update() {
  auto camera = WatchingCamera();
  if (!camera) return;
  const engine::Collider* collider = GetComponent<engine::Collider>();
  if (!collider) return;
  const bool inside = collider->bounds().Contains(*camera);
  if (inside && !isCameraUnder) {
    isCameraUnder = true;
    A_CameraEnterWater.Raise();
  } else if (!inside && isCameraUnder) {
    isCameraUnder = false;
    A_CameraExitWater.Raise();
  }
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
