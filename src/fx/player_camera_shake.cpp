/*
 * Finds shake presets by name and plays them through the player camera's shaker. A name that is
 * not found gives an empty preset, and playing that returns a default handle, so callers can chain
 * the two without a check.
 */
#include "fx/player_camera_shake.h"

#include "player/camera/player_camera.h"

engine::CameraShakeHandle PlayerCameraShake::Play(const std::optional<engine::CameraShakePreset>& preset) {
  PlayerCamera* camera = PlayerCamera::Instance.get();
  engine::GameObject* shakeObject = camera ? camera->shaker.get() : nullptr;
  engine::CameraShaker* shaker = shakeObject ? shakeObject->GetComponent<engine::CameraShaker>() : nullptr;
  if (!shaker || !preset) return {};
  return shaker->Shake(*preset);
}

std::optional<engine::CameraShakePreset> PlayerCameraShake::Preset(std::string_view name) {
  const engine::CameraShakePreset* found = engine::CameraShakePreset::Find(name);
  return found ? std::optional<engine::CameraShakePreset>(*found) : std::nullopt;
}
