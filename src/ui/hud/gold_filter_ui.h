#pragma once
// The stonks screen filter: a golden overlay with turning lines while a stonks powerup lasts. A
// stonks pickup starts it for the stonks time on the game clock (a second one restarts it); the
// overlay fades in, shimmers, and fades out over its last second. It hears the pickups under their
// lower name (the pickups sit above the interface).
#include <functional>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

class Pickup;

class GoldFilterUI : public engine::Component {
 public:
  // The stonks time in seconds; installed by the run layer (the powerups' own tuning).
  static inline std::function<float()> stonksTime;

  engine::Handle<engine::CanvasGroup> canvas;
  engine::Handle<engine::Image> goldenUi;
  engine::Handle<engine::Transform> lines1, lines2;
  float timeLeft = 0;  // game seconds

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPickup(Pickup* pickup);
  bool IsShowing() const { return timeLeft > 0; }

 private:
  bool subscribed_ = false;
};
