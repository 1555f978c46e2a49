#pragma once
// A collectable on the stage (experience, gold, health, power-ups, silver).
#include "core/effects/effect_triggers.h"
#include "core/enums/pickup.h"
#include "engine/core/core.h"

class Pickup : public engine::Component {
 public:
  EPickup ePickup = EPickup::Xp;
  bool collected = false;

  // The player collected a pickup and it applied its effect, before the pickup manager is told.
  static inline engine::Event<Pickup*>& A_PickupTriggered = EffectTriggers::A_PickupTriggered;

  // Once: marks it collected and announces it.
  void Trigger() {
    if (collected) return;
    collected = true;
    A_PickupTriggered.Raise(this);
  }
};

class PickupManager {
 public:
  static constexpr int maxPowerupsOnMap = 50;  // the power-up pool's cap; no drop while that many lie about
  static constexpr int maxXpObjects = 300;     // the experience pool's cap
};

class MoneyFlying {
 public:
  static constexpr int maxMoneyObjects = 30;  // the gold pool's cap
};

class PowerupConstants {
 public:
  static constexpr float shieldTime = 15;
  // Seconds the shield power-up (and its bubble) lasts: the power-up boost stat x 15.
  static float GetShieldTime();
};
