#pragma once
// Applying a setting: one call stores the value, applies its effect and announces it.
#include <any>
#include <string>

#include "engine/core/event.h"

class CurrentSettings {
 public:
  // (key, old value, new value) after a setting was written and applied; the values carry the
  // setting's own type (float for "fov", int for switches).
  static inline engine::Event<const std::string&, const std::any&, const std::any&> A_SettingUpdated;
};
