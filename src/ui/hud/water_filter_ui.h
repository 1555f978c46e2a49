#pragma once
// The under-water tint: a full-screen image in the liquid's colour, darkened, that fades in while
// the camera is under a water plane and out when it comes up, on the engine's frame time so it
// keeps fading while a window pauses the game.
#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

class Water;

class WaterFilterUI : public engine::Component {
 public:
  engine::Handle<engine::CanvasGroup> group;
  engine::Handle<engine::Image> i_color;
  bool usingFilter = false;
  float fadeSeconds = 0.06f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnFilterEnter(Water* water);
  void OnFilterExit(Water* water);

 private:
  bool subscribed_ = false;
};
