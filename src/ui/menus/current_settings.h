#pragma once
// Applying a setting: one call stores the value in its section of the settings file, applies its
// effect on the engine and announces it. The file is saved by the save points, not by a write.
//
// Index: [CurrentSettings] [Effects] [Display hooks]
#include <any>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/routines/routines.h"

class CFSettings;
class ConfigSaveFile;
namespace engine {
class AudioMixer;
class Material;
}  // namespace engine

// ---- [CurrentSettings] --------------------------------------------------------------------------
class CurrentSettings : public engine::Component {
 public:
  // Process scope: the live applier, set when it wakes and cleared when it is destroyed.
  static inline engine::Handle<CurrentSettings> Instance;
  // (key, old value, new value) after a setting was written and applied; the values carry the
  // setting's own type (int32_t for switches and indices, float for sliders, std::string for texts).
  // Raised for every key, also when the value did not change.
  static inline engine::Event<const std::string&, const std::any&, const std::any&> A_SettingUpdated;
  // The display mode index after the screen switched to it from "resolution".
  static inline engine::Event<int> A_ResolutionChanged;

  // Target of the volume keys; the engine's mixer when the scene left it unset.
  engine::AudioMixer* audioMixer = nullptr;
  // Whose "_MainColor" shows the chosen warning colour (the warnings' own material, and the circle
  // ring's, which draws the same colour through its picture); either may be absent.
  engine::Handle<engine::Material> warningMaterial;
  engine::Handle<engine::Material> warningRingMaterial;

  static void Declare(engine::TypeBuilder& t) {
    t.Method("RefreshAudioMixer", &CurrentSettings::RefreshAudioMixer);
  }

  // A second applier destroys its own object; the first becomes Instance and applies the stored
  // settings once the saves have loaded (at once when they already have).
  void Awake() override;
  // Sets the mixer levels again after the first frame.
  void Start() override;
  void OnDestroy() override;

  // Writes `value` into the field `settingName` of `section`, applies it, then raises
  // A_SettingUpdated. An int field takes an int, a float field a float (or an int), a text field a
  // string; a name the section lacks or a value of another type is an error and changes nothing.
  void BetterUpdateCfSettings(const std::string& settingName, const std::any& value, CFSettings& section);
  // The engine effect of `settingName`, then A_SettingUpdated(name, oldValue, value).
  void OnSettingUpdated(const std::string& settingName, const std::any& value, const std::any& oldValue);

  // Every field of every section through BetterUpdateCfSettings with its own value (game, video,
  // audio, control, visuals, other; fields in declaration order; "language" only once a language
  // was chosen), then the settings file is saved.
  void UpdateSave();
  // The audio section again onto the mixer; saves nothing.
  void RefreshAudioMixer();
  // A first start adopts the localization service's selected locale as the stored language.
  static void InitializeFirstLanguage(ConfigSaveFile& config);

  // ---- [Effects] --------------------------------------------------------------------------------
  // The mixer parameter `groupVolumeName` at the level of slider value `f`.
  void UpdateMixerVolume(float f, std::string_view groupVolumeName);
  // -80 dB at 0.0001 or less (NaN too), else 20·log10(value).
  static float SliderToDb(float sliderValue);
  static void UpdateMaxFps(float value);
  static void UpdateAntiAliasing(int value);
  // Switches the screen to display mode `index` (full-screen mode kept); nothing for an index
  // outside the modes or a mode without a size.
  void UpdateResolution(int index, int oldValue);
  // The locale at position `i` of the available locales, when it exists and has a code.
  static void UpdateLanguage(int i);
  // Turning chest skipping on warns once per settings file.
  static void UpdateSkipChestAnimation(int i);
  void UpdateWarningColor(int value);

  // ---- [Display hooks] --------------------------------------------------------------------------
  // The desktop edition's monitor and resolution confirmation; nothing to do on this platform.
  engine::Routine UpdateMonitor(int, int);
  engine::Routine DoUpdateResolution(int, int);
  engine::Routine DoUpdateTargetMonitor(int, int);
  void AcceptResolution() {}
  void RevertResolution() {}
  void AcceptTargetMonitor() {}
  void RevertTargetMonitor() {}
  void SetResolution(int) {}
  void MoveToPrimaryDisplay() {}

 private:
  static void OnSavesLoaded();
  bool subscribed_ = false;
};
