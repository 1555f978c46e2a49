#pragma once
// The announcements the player's status effects react to. They are raised by subsystems above the
// effects under their own names (Pickup::A_PickupTriggered and LevelupScreen::A_LevelUpClose are
// these same events), so the effects hear them without including those subsystems.
#include <functional>

#include "core/enums/pickup.h"
#include "engine/core/event.h"

class Pickup;

struct EffectTriggers {
  static inline engine::Event<Pickup*> A_PickupTriggered;  // Pickup::A_PickupTriggered
  static inline engine::Event<> A_LevelUpClose;            // LevelupScreen::A_LevelUpClose

  // A pickup's kind. The pickups sit above the effects, so the run layer installs this at boot;
  // not installed, a pickup changes no status effect.
  static inline std::function<EPickup(const Pickup&)> pickupKind;
};
