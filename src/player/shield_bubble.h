#pragma once
// The bubble around the player while a shield powerup lasts. A shield pickup sets the display
// timer to the shield's time (a second one restarts it); the bubble shows while the timer runs on
// the game clock.
#include "engine/core/core.h"

class Pickup;

class Shield : public engine::Component {
 public:
  engine::Handle<engine::GameObject> bubble;  // shown while displayTimer > 0
  float displayTimer = 0;                     // game seconds left

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPickup(Pickup* pickup);

 private:
  void Show(bool on);
  bool subscribed_ = false;
};
