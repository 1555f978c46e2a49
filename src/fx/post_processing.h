#pragma once
// The stage camera's post-processing: the video settings switch bloom, motion blur and ambient
// occlusion (PPController); a cold, bent look blends in while time is frozen or slowed (SlowmoPP);
// one camera can draw without the scene's fog (DisableFogForCamera). The profile comes from
// content/data/post_profile.json.
#include <any>
#include <memory>
#include <string>

#include "core/enums/status_effect.h"
#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/render/render.h"

class PlayerCamera;

// The video settings' choices for "bloom".
enum class Bloom { Off = 0, Fast = 1, Fancy = 2 };

class PPController : public engine::Component {
 public:
  // The profile's settings, taken when the component starts (absent when the profile lacks one).
  engine::Bloom* bloom = nullptr;
  engine::MotionBlur* motionBlur = nullptr;
  engine::AmbientOcclusion* ao = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetBloom(int value);
  void SetMotionBlur(int on);
  void SetAO(int on);
  void OnSettingUpdated(const std::string& key, const std::any& oldValue, const std::any& newValue);

 private:
  std::shared_ptr<engine::PostProcessProfile> profile_;  // keeps the settings above alive
};

class SlowmoPP : public engine::Component {
 public:
  engine::Handle<engine::PostProcessVolume> volume;
  engine::ColorGrading* cg = nullptr;
  engine::LensDistortion* lens = nullptr;
  bool isCgEnabled = true;
  bool isTimeFreeze = false;
  bool isSlowmo = false;
  bool isDone = false;
  float timer = 1;  // blend progress; 1 is idle
  float transitionTime = 1;  // seconds of game time
  float dLens = 0, dExposure = 0, dSaturation = 0;
  engine::Color desiredColor = engine::Color::white;
  float fromLens = 0, fromExposure = 0, fromSaturation = 0;
  engine::Color fromColor = engine::Color::white;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // Takes the volume's colour grading and lens and puts them at rest. Called when created and, for
  // a volume set after that, at the start.
  void TakeSettings();
  void Refresh();
  void StartSlowmo();
  void StopSlowmo();
  void OnStatusEffectAdded(EStatusEffect effect, bool isNew);
  void OnStatusEffectRemoved(EStatusEffect effect);

 private:
  std::shared_ptr<engine::PostProcessProfile> profile_;
};

// On a camera: that camera draws without the scene's fog; the others keep it.
class DisableFogForCamera : public engine::Component {
 public:
  bool originalFogState = false;

  void Awake() override;
  void OnDestroy() override;
  void OnPreRender(engine::Camera& camera);
  void OnPostRender(engine::Camera& camera);
};

enum class ColorDeficiencyType { None = 0, Protanopia = 1, Deuteranopia = 2, Tritanopia = 3 };

// Image effects kept for the scenes that carry them; they change no pixel.
class ColorblindSimulationImageEffect : public engine::Component {
 public:
  engine::Handle<engine::Material> material;
  ColorDeficiencyType selectedDeficiency = ColorDeficiencyType::None;
  ColorDeficiencyType currentDeficiency = ColorDeficiencyType::None;
};

class GenericImageEffect : public engine::Component {
 public:
  engine::Handle<engine::Material> material;
};

namespace post_processing {
// Reads the stage profile; a missing or broken file leaves the built-in one (an error names it).
engine::Status LoadStageProfile(const std::string& path);
// A copy of the stage profile as loaded (or built in).
std::shared_ptr<engine::PostProcessProfile> StageProfile();
}  // namespace post_processing

// Gives the stage camera a global post volume with the stage profile, PPController and SlowmoPP.
engine::PostProcessVolume* AttachPostProcessing(PlayerCamera& camera);
