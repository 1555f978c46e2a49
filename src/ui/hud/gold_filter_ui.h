#pragma once
// The stonks screen filter: a gold tint over the view while a stonks powerup doubles the kill
// gold. A stonks pickup starts it for the stonks time on the game clock; a second one restarts it.
// It hears the pickups under their lower name (the pickups sit above the interface), and whoever
// draws the view's overlays reads IsShowing and filterColor.
#include <functional>

#include "engine/core/core.h"
#include "engine/math/math.h"

class Pickup;

class GoldFilterUI : public engine::Component {
 public:
  static constexpr engine::Color filterColor{1.0f, 0.8f, 0.15f, 0.2f};
  // The stonks time in seconds; installed by the run layer (the powerups' own tuning).
  static inline std::function<float()> stonksTime;

  bool inUse = false;
  float filterOverAtTime = 0;  // game time

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPickup(Pickup* pickup);
  bool IsShowing() const { return inUse; }

 private:
  bool subscribed_ = false;
};
