#include "player/camera/player_camera.h"

#include "player/player_movement.h"

void PlayerCamera::TryInit() {
  if (inited) return;
  inited = true;
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  defaultZ = currentZ = offset3rdPerson.z;
}

void PlayerCamera::PlayerCam(engine::Vector3 playerRotation) {
  transform().SetRotation(engine::Quaternion::Euler(playerRotation));
  transform().SetPosition(GetCameraPosition());
}

engine::Vector3 PlayerCamera::GetPlayerHeadPosition() const {
  PlayerMovement* movement = PlayerMovement::Instance.get();
  if (!movement) return transform().position();
  return movement->GetRbHeadPosition() + engine::Vector3::down * 0.5f + engine::Vector3::up * offset3rdPerson.y;
}

engine::Vector3 PlayerCamera::GetCameraPosition() const {
  engine::Vector3 head = GetPlayerHeadPosition();
  return head + (engine::Vector3::up - transform().forward() * currentZ);
}

void PlayerCamera::DeathCamera() {
  if (engine::GameObject* camera = deathCamera.get()) camera->SetActive(true);
  cameraState = ECameraState::Death;
}

void PlayerCamera::HideDeathCamera() {
  if (engine::GameObject* camera = deathCamera.get()) camera->SetActive(false);
}
