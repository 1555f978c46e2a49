#pragma once
// What the settings screens read of the display (the offered modes in landscape form and the one
// to mark as current) and how a setting's key reads to the player.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render.h"

class CFSettings;
struct SettingFieldInfo;

// The kind of row a settings field gets.
enum class SettingType : int32_t {
  Enum = 0,
  Slider = 1,
  Resolution = 2,
  Control = 3,
  Language = 4,
  ControlNew = 5,
  ControllerDisplay = 6,
};

class ConfigSettingsUtility {
 public:
  // The control texts of the Android layer for "swap_menu_ab" and "touch_controls"; it installs
  // them at boot. Unset, those keys read as any other control key.
  static inline std::function<std::string()> swapMenuButtonsText;  // process scope
  static inline std::function<std::string()> touchControlsText;    // process scope

  // The key as its row's text is found: "controller_" and "keyboard_" taken out everywhere
  // ("keyboard_jump" and "controller_jump" are both "jump"), except for "controller_sensitivity"
  // and "pause_on_controller_disconnect", which have texts of their own.
  static std::string CheckSettingName(std::string_view settingName);
  // "show_hud" -> "Show hud": underscores become spaces and the first letter a capital.
  static std::string SettingNameToReadable(std::string_view settingName);
  // The row's name: the control texts for the two Android rows, else the text of the checked key
  // in its section's table ("SettingsGame", "SettingsVideo", "SettingsControls", "SettingsAudio",
  // "SettingsVisuals"); the other section, or none, reads as the plain form above.
  static std::string SettingNameToReadable(std::string_view settingName, const CFSettings* cfSettings);

  // The screen's modes, each turned to landscape, without repeats of a size; the current screen
  // size alone when the screen reports none (and has a size).
  static std::vector<engine::Resolution> GetMyResolutions();
  // "{0}x{1}" per mode of GetMyResolutions, same order.
  static std::vector<std::string> GetResolutionNames();
  // The configured index when it is a valid position, else the first mode of the given size,
  // else -1.
  static int GetCurrentResolutionIndex(const std::vector<engine::Resolution>* modes, int configuredIndex, int width,
                                       int height);
  static bool AreResolutionSame(const engine::Resolution& a, const engine::Resolution& b) {
    return a.width == b.width && a.height == b.height;
  }

  // ---- What a settings row is made of, derived from the field's key and type alone ----
  // "resolution", "language" and "controller" by name; then a text Control, an int Enum, a float
  // Slider.
  static SettingType GetSettingType(const SettingFieldInfo& field);
  // The option texts a choice indexes: the key's own table, else "Off", "On".
  static std::vector<std::string> GetSettingValues(std::string_view settingName);
  // "Primary" only: one monitor.
  static std::vector<std::string> GetMonitorNames();
  // "None", then every connected controller with a name, in the input system's order.
  static std::vector<std::string> GetControllers();
  // The code of every available locale, in the localization service's order.
  static std::vector<std::string> GetLanguageNames();
  // 0..10 unless the key has its own range.
  static void GetSliderRange(std::string_view settingName, float& min, float& max);
  static bool GetSliderWholeNumbers(std::string_view settingName);
  // A fixed controller step, or -1 for a hundredth of the range.
  static float GetSliderIncrement(std::string_view settingName);
  // "Configure " + the readable key.
  static std::string GetSettingDescription(std::string_view settingName);
  // The option's "SettingEnums" text, else a locale code's language name, else the text itself.
  static std::string GetSettingEnumLocalized(std::string_view settingEnumValue);
};
