#pragma once
// Camera shake: presets as data, played on a CameraShaker on the camera's object.
//
//   engine::CameraShakePreset::LoadAll("content/data/camera_shakes.json");
//   engine::CameraShakeHandle h = shaker->Shake(*engine::CameraShakePreset::Find("grind"));
//   shaker->Stop(h, 0.1f);   // a sustained shake fades out over 0.1 s
//
// A one-shot shake fades in over fadeIn, then straight out over fadeOut; a sustained one holds its
// strength after fading in until it is stopped. Shakes advance in LateUpdate on the engine's frame
// time; the offsets are smooth noise at `roughness` cycles per second, `strength` times the fade,
// scaled per axis by the position (metres, along the camera's own axes) and rotation (degrees)
// influences. The offsets are put on the object only while the frame is drawn and taken off again
// at its end, so whatever places the camera (and every query in the game) sees its true pose. A
// disabled shaker plays nothing: its shakes end and new ones are refused.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/math/math.h"
#include "engine/text/enum.h"

namespace engine {

#define QR_CAMERASHAKETYPE(X) X(OneShot, 0) X(Sustained, 1)
QR_ENUM(CameraShakeType, uint8_t, QR_CAMERASHAKETYPE)

struct CameraShakePreset {
  std::string name;
  CameraShakeType shakeType = CameraShakeType::OneShot;
  float strength = 1;
  float roughness = 10;  // noise cycles per second
  float fadeIn = 0.05f;  // seconds
  float fadeOut = 0.5f;  // seconds
  Vector3 positionInfluence{0.15f, 0.15f, 0.15f};
  Vector3 rotationInfluence{1, 1, 1};

  // {"presets": [{"name": "damage", "type": "OneShot", "strength": 2, ...}]}: every field but the
  // name is optional; a negative time or strength, an unknown type or a repeated name is an error.
  static Result<std::vector<CameraShakePreset>> Parse(std::string_view jsonText, std::string_view source);
  // Parses the file and makes its presets the ones Find answers.
  static Status LoadAll(const std::string& path);
  static const CameraShakePreset* Find(std::string_view name);
};

struct CameraShakeHandle {
  uint32_t id = 0;  // 0: no shake
  explicit operator bool() const { return id != 0; }
};

class CameraShaker final : public Component {
 public:
  // Starts a shake of a copy of the preset; no handle while disabled or for a zero-strength preset.
  CameraShakeHandle Shake(const CameraShakePreset& preset);
  // Fades the shake out over `fadeTime` seconds (0: at once); a handle that ended does nothing.
  void Stop(CameraShakeHandle handle, float fadeTime);
  void StopAll(float fadeTime);
  bool IsShaking(CameraShakeHandle handle) const;
  int activeShakes() const { return static_cast<int>(shakes_.size()); }
  Vector3 positionOffset() const { return position_; }
  Vector3 rotationOffset() const { return rotation_; }  // degrees

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Puts every live shaker's offset on its object for drawing / takes it off (the loop hooks).
  static void ApplyForDrawing();
  static void RemoveAfterDrawing();

 private:
  struct Running {
    CameraShakePreset preset;
    uint32_t id = 0;
    float age = 0;
    float fade = 0;          // 0..1
    float fadeOutTime = 0;   // the running fade-out's length; 0 while not fading out
    bool fadingOut = false;
    float seed = 0;
  };
  std::vector<Running> shakes_;
  Vector3 position_, rotation_;
  // The pose before the drawing offset, while it is on.
  bool applied_ = false;
  Vector3 savedPosition_;
  Quaternion savedRotation_;
  uint32_t nextId_ = 1;
};

}  // namespace engine
