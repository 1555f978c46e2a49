/*
 * Builds the list of screen sizes offered to the player and turns setting keys into row names.
 * GetMyResolutions is the base of the resolution part: names and stored indexes both refer to its
 * order, so a position is only meaningful against that same list. For names, the key is first
 * stripped of its device prefix, then looked up in the table chosen by the section's dynamic type,
 * with the plain readable form for sections without a table.
 */
#include "ui/menus/config_settings_utility.h"

#include <algorithm>
#include <utility>

#include "engine/text/text.h"
#include "progression/saves/config_save_file.h"
#include "ui/framework/localization_utility.h"

std::vector<engine::Resolution> ConfigSettingsUtility::GetMyResolutions() {
  std::vector<engine::Resolution> out;
  for (engine::Resolution mode : engine::Screen::resolutions()) {
    // The loop variable is a copy, so the engine's own list stays as it is. A 1080x1920 mode
    // becomes 1920x1080 here and then counts as a repeat of a real 1920x1080 mode.
    if (mode.width < mode.height) std::swap(mode.width, mode.height);
    // Only width and height are compared, so of several modes of one size the first reported is
    // kept.
    if (std::none_of(out.begin(), out.end(), [&](const engine::Resolution& r) { return AreResolutionSame(r, mode); }))
      out.push_back(mode);
  }
  // The size test keeps a 0x0 entry out, so the result can still be empty and callers must allow
  // for that.
  if (out.empty() && engine::Screen::width() > 0 && engine::Screen::height() > 0)
    out.push_back({engine::Screen::width(), engine::Screen::height(), 0});
  return out;
}

std::vector<std::string> ConfigSettingsUtility::GetResolutionNames() {
  std::vector<std::string> names;
  for (const engine::Resolution& r : GetMyResolutions()) names.push_back(engine::Format("{0}x{1}", r.width, r.height));
  return names;
}

int ConfigSettingsUtility::GetCurrentResolutionIndex(const std::vector<engine::Resolution>* modes, int configuredIndex,
                                                     int width, int height) {
  if (!modes) return -1;
  // A configured position within the list wins even if the mode there has another size. With three
  // modes, 3 is out of range and falls through to the search by size.
  if (configuredIndex >= 0 && configuredIndex < static_cast<int>(modes->size())) return configuredIndex;
  for (size_t i = 0; i < modes->size(); ++i)
    if ((*modes)[i].width == width && (*modes)[i].height == height) return static_cast<int>(i);
  return -1;
}

std::string ConfigSettingsUtility::CheckSettingName(std::string_view settingName) {
  std::string key(settingName);
  if (key == "controller_sensitivity" || key == "pause_on_controller_disconnect") return key;
  for (std::string_view part : {std::string_view("controller_"), std::string_view("keyboard_")})
    for (auto at = key.find(part); at != std::string::npos; at = key.find(part, at)) key.erase(at, part.size());
  return key;
}

std::string ConfigSettingsUtility::SettingNameToReadable(std::string_view settingName) {
  std::string readable(settingName);
  std::replace(readable.begin(), readable.end(), '_', ' ');
  // Only a plain a to z letter is raised; a digit, a capital or the first byte of a multi-byte
  // character stays as it is.
  if (!readable.empty() && readable[0] >= 'a' && readable[0] <= 'z') readable[0] = static_cast<char>(readable[0] - 'a' + 'A');
  return readable;
}

std::string ConfigSettingsUtility::SettingNameToReadable(std::string_view settingName, const CFSettings* cfSettings) {
  if (settingName == "swap_menu_ab" && swapMenuButtonsText) return swapMenuButtonsText();
  if (settingName == "touch_controls" && touchControlsText) return touchControlsText();
  const std::string key = CheckSettingName(settingName);
  const char* table = nullptr;
  // A cast of a null section gives null, so calling this without a section simply leaves the table
  // unset.
  if (dynamic_cast<const CFGameSettings*>(cfSettings)) table = "SettingsGame";
  else if (dynamic_cast<const CFVideoSettings*>(cfSettings)) table = "SettingsVideo";
  else if (dynamic_cast<const CFControlSettings*>(cfSettings)) table = "SettingsControls";
  else if (dynamic_cast<const CFAudioSettings*>(cfSettings)) table = "SettingsAudio";
  else if (dynamic_cast<const CFVisualsSettings*>(cfSettings)) table = "SettingsVisuals";
  // The checked key is passed on, so "keyboard_jump" reads "Jump" without its prefix.
  if (!table) return SettingNameToReadable(key);
  return LocalizationUtility::GetLocalizedString(table, key);
}
