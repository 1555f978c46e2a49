#pragma once
// The animated frame around the hovered button: it follows ButtonManager's hover, pulses in
// steps five times a second, and is clipped to the scroll view the button sits in.
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"

class SelectionArrow : public engine::Component {
 public:
  static inline engine::Handle<SelectionArrow> Instance;
  engine::Handle<engine::RectTransform> rectTransform;
  engine::Handle<engine::RectTransform> selectedRect;
  engine::Handle<engine::Image> renderer;
  engine::Handle<engine::RectTransform> mask;
  engine::Handle<engine::RectTransform> defaultParent;
  float sizeOffset = 30;
  engine::Vector2 newSize;
  float fps = 5;
  float nextUpdateTime = 0;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnButtonHover(MyButton* btn);
  void PlaceOn(engine::RectTransform* r);
  void UpdatePosition();
  void Refresh() { PlaceOn(selectedRect.get()); }
  void Hide();

 private:
  uint64_t hoverToken_ = 0, closedToken_ = 0, openedToken_ = 0;
};
