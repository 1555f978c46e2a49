#pragma once
// What the settings screens read of the display: the offered modes in landscape form and the one
// to mark as current.
#include <string>
#include <vector>

#include "engine/render/render.h"

class ConfigSettingsUtility {
 public:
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
};
