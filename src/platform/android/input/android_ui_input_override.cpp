/*
 * Answers the menus' button queries, checking the start button first and the swap setting second,
 * so a start press does not submit in either mode.
 */
#include "platform/android/input/android_ui_input_override.h"

#include "engine/input/input.h"
#include "engine/text/text.h"
#include "platform/android/input/android_native_input.h"

bool AndroidUiInputOverride::GetButtonDown(std::string_view buttonName) const {
  const bool submit = engine::EqualsIgnoreCase(buttonName, "Submit");
  // A different Submit key pressed in the same frame is dropped as well.
  if (submit && engine::Input::GetKeyDown(engine::JoystickButton(10))) return false;
  if (!AndroidNativeInput::SwapMenuButtons()) return engine::Input::GetButtonDown(buttonName);
  if (submit) return AndroidNativeInput::MenuButtonPressed(true, true, &engine::Input::GetKeyDown);
  if (engine::EqualsIgnoreCase(buttonName, "Cancel"))
    return AndroidNativeInput::MenuButtonPressed(false, true, &engine::Input::GetKeyDown);
  return engine::Input::GetButtonDown(buttonName);
}
