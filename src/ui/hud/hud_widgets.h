/*
 * Creates UI objects under a parent the caller supplies and returns a raw pointer to the main
 * component, ready for further changes. Rect is the base step for Panel, and Button is assembled
 * from a Panel and a Text, while Cover and Text create their component directly. The builders keep
 * no state between calls.
 */
#pragma once
// Small builders of drawn HUD pages (pause window, end screens): rects, panels, labels and menu
// buttons, each on its own named object so a frame's draw list shows what is on screen.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"

namespace hudw {

inline constexpr engine::Color kPanel{0.07f, 0.07f, 0.1f, 0.96f};
// Lighter than kPanel and fully opaque, so a button stands out on a panel.
inline constexpr engine::Color kButton{0.16f, 0.16f, 0.22f, 1};

// Leaves the anchors as CreateChild made them; position and size are relative to those.
inline engine::RectTransform* Rect(engine::Transform& parent, std::string name, engine::Vector2 position,
                                   engine::Vector2 size) {
  engine::RectTransform* rt = engine::ui::CreateChild(parent, std::move(name));
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

// Raycasts are off by default so a decorative panel doesn't take pointer hits meant for something
// else.
inline engine::Image* Panel(engine::Transform& parent, std::string name, engine::Vector2 position,
                            engine::Vector2 size, engine::Color color, bool raycast = false) {
  engine::RectTransform* rt = Rect(parent, std::move(name), position, size);
  auto* image = rt->gameObject().AddComponent<engine::Image>();
  image->color = color;
  image->raycastTarget = raycast;
  return image;
}

// A full-size image over `parent`.
inline engine::Image* Cover(engine::Transform& parent, std::string name, engine::Color color, bool raycast = false) {
  engine::Image* image = engine::ui::CreateChild<engine::Image>(parent, std::move(name));
  image->rectTransform()->Stretch();
  image->color = color;
  image->raycastTarget = raycast;
  return image;
}

inline engine::Label* Text(engine::Transform& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                           float fontSize, engine::TextAlignment alignment, engine::Color color = engine::Color::white) {
  engine::Label* label = engine::ui::CreateChild<engine::Label>(parent, std::move(name));
  label->rectTransform()->anchoredPosition = position;
  label->rectTransform()->sizeDelta = size;
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  // Lets the pointer reach what lies behind the text, which Button relies on for its caption.
  label->raycastTarget = false;
  return label;
}

// A menu button with a centred caption; `action` runs on click and submit.
inline MyButtonNormal* Button(engine::Transform& parent, const std::string& name, engine::Vector2 position,
                              engine::Vector2 size, const std::string& caption, std::function<void()> action) {
  // The background must be a raycast target, since the caption above it is not.
  engine::Image* background = Panel(parent, name, position, size, kButton, true);
  engine::GameObject& go = background->gameObject();
  auto* button = go.AddComponent<engine::Button>();
  button->targetGraphic = background;
  // An empty function is not registered, because calling one would throw std::bad_function_call.
  if (action) button->AddListener(std::move(action));
  // The caption box is inset by 10 on the left and right and 7 at top and bottom: a 200 x 60
  // button leaves 180 x 46.
  Text(go.transform(), name + "Label", {0, 0}, {size.x - 20, size.y - 14}, 30, engine::TextAlignment::Center)
      ->SetText(caption);
  auto* b = go.AddComponent<MyButtonNormal>();
  b->background = background;
  return b;
}

}  // namespace hudw
