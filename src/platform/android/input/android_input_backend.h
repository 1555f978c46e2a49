#pragma once
// The input facade's device backend: keys, controller buttons with the player's bindings, the
// touch overlay and the engine's axes, as the Android input layer merges them. The facade sits in
// the game's base layer, below this one, so the run layer puts this backend behind it at boot.
#include "core/input/my_input_manager.h"

class AndroidInputBackend final : public InputActionBackend {
 public:
  static AndroidInputBackend& Instance();

  bool GetButtonDown(std::string_view action) override;
  bool GetButton(std::string_view action) override;
  bool GetButtonUp(std::string_view action) override;
  float GetAxis(std::string_view action) override;
  bool TryGetBinding(std::string_view action, int& button) override;
  void RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD) override;
};
