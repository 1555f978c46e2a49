#include "ui/menus/current_settings.h"

#include "engine/log/log.h"
#include "engine/render/render.h"
#include "progression/saves/config_save_file.h"
#include "ui/menus/config_settings_utility.h"

void CurrentSettings::Awake() {
  if (!Instance) Instance = this;
}

void CurrentSettings::OnDestroy() {
  if (Instance.get() == this) Instance = engine::Handle<CurrentSettings>();
}

void CurrentSettings::BetterUpdateCfSettings(const std::string& settingName, const std::any& value,
                                             CFSettings& section) {
  std::any oldValue;
  std::any newValue;
  if (int32_t* field = section.FindInt(settingName)) {
    const int32_t* v = std::any_cast<int32_t>(&value);
    if (!v) {
      engine::Log::Error("Setting {0} takes a whole number", settingName);
      return;
    }
    oldValue = *field;
    *field = *v;
    newValue = *v;
  } else if (float* field = section.FindFloat(settingName)) {
    float f = 0;
    if (const float* v = std::any_cast<float>(&value)) f = *v;
    else if (const int32_t* i = std::any_cast<int32_t>(&value)) f = static_cast<float>(*i);
    else {
      engine::Log::Error("Setting {0} takes a number", settingName);
      return;
    }
    oldValue = *field;
    *field = f;
    newValue = f;
  } else if (std::string* field = section.FindText(settingName)) {
    const std::string* v = std::any_cast<std::string>(&value);
    if (!v) {
      engine::Log::Error("Setting {0} takes a text", settingName);
      return;
    }
    oldValue = *field;
    *field = *v;
    newValue = *v;
  } else {
    engine::Log::Error("Setting {0} is not a field of its section", settingName);
    return;
  }
  OnSettingUpdated(settingName, newValue, oldValue);
  A_SettingUpdated.Raise(settingName, oldValue, newValue);
}

void CurrentSettings::OnSettingUpdated(const std::string& settingName, const std::any& value,
                                       const std::any& oldValue) {
  if (settingName == "resolution") {
    const int32_t* v = std::any_cast<int32_t>(&value);
    const int32_t* old = std::any_cast<int32_t>(&oldValue);
    if (v) UpdateResolution(*v, old ? *old : -1);
  }
}

void CurrentSettings::UpdateResolution(int index, int) {
  std::vector<engine::Resolution> modes = ConfigSettingsUtility::GetMyResolutions();
  if (index < 0 || index >= static_cast<int>(modes.size())) return;
  const engine::Resolution& mode = modes[index];
  if (mode.width <= 0 || mode.height <= 0) return;
  engine::Screen::SetResolution(mode.width, mode.height, engine::Screen::fullScreen());
  A_ResolutionChanged.Raise(index);
}
