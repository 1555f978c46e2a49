#pragma once
// Applying a setting: one call stores the value in its section of the settings file, applies its
// effect on the engine and announces it. The file is saved by the save points, not by a write.
#include <any>
#include <string>

#include "engine/core/core.h"
#include "engine/core/event.h"

class CFSettings;

class CurrentSettings : public engine::Component {
 public:
  static inline engine::Handle<CurrentSettings> Instance;
  // (key, old value, new value) after a setting was written and applied; the values carry the
  // setting's own type (int32_t for switches and indices, float for "fov", std::string for texts).
  static inline engine::Event<const std::string&, const std::any&, const std::any&> A_SettingUpdated;
  // The display mode index after the screen switched to it from "resolution".
  static inline engine::Event<int> A_ResolutionChanged;

  void Awake() override;
  void OnDestroy() override;

  // Writes `value` into the field `settingName` of `section`, applies it, then raises
  // A_SettingUpdated. An int field takes an int, a float field a float (or an int), a text field a
  // string; a name the section lacks or a value of another type is an error and changes nothing.
  void BetterUpdateCfSettings(const std::string& settingName, const std::any& value, CFSettings& section);
  // The effect of a key on the engine (only the display mode has one so far).
  void OnSettingUpdated(const std::string& settingName, const std::any& value, const std::any& oldValue);
  // Switches the screen to display mode `index` (full-screen mode kept); nothing for an index
  // outside the modes or a mode without a size.
  void UpdateResolution(int index, int oldValue);
};
