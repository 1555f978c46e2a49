// The settings rows' metadata: row kind, options, slider ranges and steps, option texts. Nothing
// about a setting is declared beside its field; everything here follows from its key and type.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/input/input.h"
#include "engine/localization/localization.h"
#include "progression/saves/config_save_file.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/config_settings_utility.h"

namespace {

using Options = std::vector<std::string>;

bool AnyOf(std::string_view key, std::initializer_list<std::string_view> keys) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// The three names are tested before the type because the type alone would give the wrong row: an
// Int field called "resolution" would come out as a plain Enum. ControlNew is left for a type that
// none of the cases takes.
SettingType ConfigSettingsUtility::GetSettingType(const SettingFieldInfo& field) {
  if (field.name == "resolution") return SettingType::Resolution;
  if (field.name == "language") return SettingType::Language;
  if (field.name == "controller") return SettingType::ControllerDisplay;
  switch (field.type) {
    case SettingFieldType::Text:
      return SettingType::Control;
    case SettingFieldType::Int:
      return SettingType::Enum;
    case SettingFieldType::Float:
      return SettingType::Slider;
  }
  return SettingType::ControlNew;
}

// A choice is stored as its position in these lists, and CurrentSettings acts on that number, so
// reordering a list or inserting into it changes what saved settings mean. New options belong at
// the end, with the matching handler extended.
std::vector<std::string> ConfigSettingsUtility::GetSettingValues(std::string_view key) {
  if (key == "vsync") return {"Off", "Always", "Half"};
  if (key == "hp_bar_color" || key == "warning_color") return {"Red", "White", "Yellow", "Blue", "Magenta"};
  if (key == "enemy_targeting_mode") return {"SmartAim", "ClosestEnemy"};
  if (key == "shadow_quality") return {"Off", "Hard", "Soft"};
  if (key == "shadow_resolution") return {"Low", "Medium", "High", "Ultra"};
  // The position doubles as a power of two in UpdateAntiAliasing: "x8" is at 3 and 1 << 3 is 8.
  if (key == "anti_aliasing") return {"Off", "x2", "x4", "x8"};
  if (key == "grass_quality") return {"Low", "Medium", "High"};
  if (key == "bloom") return {"Off", "Fast", "Fancy"};
  // The position is cast straight to engine::FullScreenMode and only 0 to 3 are accepted, so the
  // order must follow that enum.
  if (key == "fullscreen_mode")
    return {"ExclusiveFullScreen", "FullScreenWindow", "MaximizedWindow", "Windowed"};
  // These positions point into a list read from the display, so the same stored number can name
  // another size on another screen.
  if (key == "resolution") return GetResolutionNames();
  if (key == "target_monitor") return GetMonitorNames();
  if (key == "controller") return GetControllers();
  if (key == "language") return GetLanguageNames();
  return {"Off", "On"};
}

std::vector<std::string> ConfigSettingsUtility::GetMonitorNames() {
  return {"Primary"};
}

std::vector<std::string> ConfigSettingsUtility::GetControllers() {
  // "None" holds position 0, so names {"", "Pad"} give {"None", "Pad"}: blank names are dropped,
  // and a position here is not a joystick slot.
  Options out{"None"};
  for (std::string& name : engine::Input::GetJoystickNames())
    if (!name.empty()) out.push_back(std::move(name));
  return out;
}

std::vector<std::string> ConfigSettingsUtility::GetLanguageNames() {
  Options out;
  // UpdateLanguage uses the chosen position directly on AvailableLocales, so this list must not be
  // sorted or filtered.
  for (const engine::Locale& locale : engine::Localization::AvailableLocales()) out.push_back(locale.code);
  return out;
}

void ConfigSettingsUtility::GetSliderRange(std::string_view key, float& min, float& max) {
  // Both outputs are written before the key is looked at, so a key without a branch, such as
  // "sensitivity", still leaves with a valid range.
  min = 0;
  max = 10;
  if (key == "fps_limit")
    min = 30, max = 300;
  else if (key == "fov")
    min = 60, max = 140;
  else if (key == "auto_select_after_level")
    min = 10, max = 600;
  else if (key == "crosshair_size")
    min = 0.25f, max = 2;
  else if (key == "minimap_size")
    min = 0.5f, max = 2;
  else if (key == "input_delay")
    min = 0, max = 6;
  else if (key == "camera_distance")
    min = 0, max = 5;
  else if (AnyOf(key, {"master_volume", "music", "game_sfx", "ambience", "ui", "xp_and_gold",
                       "particle_opacity", "controller_vibration", "random_enemy_targeting",
                       "crosshair_height", "crosshair_alpha", "look_smoothing"}))
    min = 0, max = 1;
}

bool ConfigSettingsUtility::GetSliderWholeNumbers(std::string_view key) {
  return AnyOf(key, {"fov", "fps_limit", "input_delay", "auto_select_after_level"});
}

float ConfigSettingsUtility::GetSliderIncrement(std::string_view key) {
  // On the default range of 0 to 10 a hundredth would be 0.1, so the two sensitivities get a step
  // ten times finer.
  return AnyOf(key, {"sensitivity", "controller_sensitivity"}) ? 0.01f : -1.0f;
}

std::string ConfigSettingsUtility::GetSettingDescription(std::string_view settingName) {
  // The one-argument form is used, so prefixes stay: "controller_sensitivity" gives "Configure
  // Controller sensitivity".
  return "Configure " + SettingNameToReadable(settingName);
}

std::string ConfigSettingsUtility::GetSettingEnumLocalized(std::string_view value) {
  // The table is asked first, so an entry there wins even when the value is also a locale code.
  if (LocalizationUtility::HasLocalizedString("SettingEnums", value))
    return LocalizationUtility::GetLocalizedString("SettingEnums", value);
  if (engine::Localization::GetLocale(value)) {
    std::string name = LocalizationUtility::GetLanguageName(value);
    if (!name.empty()) return name;
  }
  return std::string(value);
}
