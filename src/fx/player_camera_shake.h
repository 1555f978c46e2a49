#pragma once
// Shakes played on the player camera's shake component, for effects that shake the view when they
// start (explosions, a rising grave). Nothing without the camera, its shake component or a preset;
// a switched-off shake component refuses it.
#include <optional>
#include <string_view>

#include "engine/anim/anim.h"

struct PlayerCameraShake {
  static engine::CameraShakeHandle Play(const std::optional<engine::CameraShakePreset>& preset);
  // The content's preset of that name, or none.
  static std::optional<engine::CameraShakePreset> Preset(std::string_view name);
};
