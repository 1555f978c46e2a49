#pragma once
// What the UI event system's input module asks for its "Submit" and "Cancel" presses: applies the
// `swap_menu_ab` setting and keeps the controller's start button from submitting.
#include <string_view>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

class AndroidUiInputOverride : public engine::BaseInput {
 public:
  // Names compare ignoring case; anything but "Submit" and "Cancel" gets the engine's named button.
  bool GetButtonDown(std::string_view buttonName) const override;
};
