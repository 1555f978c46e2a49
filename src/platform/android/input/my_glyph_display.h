#pragma once
// The prompt of one input action (the interact prompt above interactables, the first-run input
// tips). This edition always shows text: in touch mode the touch button's name in brackets,
// otherwise the controller button and the keyboard key ("X / E"). It follows binding changes at
// once, and touch-mode and language changes within a frame.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/core.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

class MyGlyphDisplay : public engine::Component {
 public:
  engine::Handle<engine::Image> i_glyph;  // the icon slot; always hidden in this edition
  engine::Handle<engine::Label> t_text;
  engine::Handle<engine::GameObject> hoverOverlay;
  bool autoHeight = false, autoWidth = false;
  std::optional<std::string> nativeAction;
  bool lastTouchMode = false;
  std::string lastLocale;

  static constexpr float textPadding = 30;

  void SetAction(std::string_view action);
  void Hover(bool isHovering);
  static bool TouchMode();
  static std::string CurrentLocale();
  // The text an action shows now ("" when it has none).
  static std::string ActionText(std::string_view action);
  void RefreshNativeAction();
  void ShowNativeAction(std::string_view action);
  void RefreshGlyphSize() {}

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool subscribed_ = false;
};
