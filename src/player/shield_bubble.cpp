#include "player/shield_bubble.h"

#include <algorithm>

#include "core/time/my_time.h"
#include "pickups/pickup.h"
#include "pickups/powerups.h"

void Shield::Start() {
  Show(displayTimer > 0);  // a bubble handed over after the enable starts hidden too
}

void Shield::OnEnable() {
  if (!subscribed_) Pickup::A_PickupTriggered.Add(this, &Shield::OnPickup);
  subscribed_ = true;
  Show(displayTimer > 0);
}

void Shield::OnDisable() {
  if (subscribed_) Pickup::A_PickupTriggered.Remove(this, &Shield::OnPickup);
  subscribed_ = false;
}

void Shield::OnPickup(Pickup* pickup) {
  if (!pickup || pickup->ePickup != EPickup::Shield) return;
  displayTimer = PowerupConstants::GetShieldTime();
  Show(displayTimer > 0);
}

void Shield::Update() {
  if (displayTimer <= 0) return;
  displayTimer = std::max(0.0f, displayTimer - MyTime::deltaTime);
  if (displayTimer <= 0) Show(false);
}

void Shield::Show(bool on) {
  if (engine::GameObject* b = bubble.get(); b && b->activeSelf() != on) b->SetActive(on);
}
