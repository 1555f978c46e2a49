#include "ui/menus/config_settings_utility.h"

#include <algorithm>
#include <utility>

#include "engine/text/text.h"

std::vector<engine::Resolution> ConfigSettingsUtility::GetMyResolutions() {
  std::vector<engine::Resolution> out;
  for (engine::Resolution mode : engine::Screen::resolutions()) {
    if (mode.width < mode.height) std::swap(mode.width, mode.height);
    if (std::none_of(out.begin(), out.end(), [&](const engine::Resolution& r) { return AreResolutionSame(r, mode); }))
      out.push_back(mode);
  }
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
  if (configuredIndex >= 0 && configuredIndex < static_cast<int>(modes->size())) return configuredIndex;
  for (size_t i = 0; i < modes->size(); ++i)
    if ((*modes)[i].width == width && (*modes)[i].height == height) return static_cast<int>(i);
  return -1;
}
