#pragma once
// The effect objects the effect hub places when a powerup is collected, and the nuke's blast.
#include "core/enums/pickup.h"
#include "engine/core/core.h"

class EffectManager;

// The nuke's blast: when it starts it kills every enemy within the explosion radius that is not
// boss-like and whose kind is not nuke-protected, through the enemy's own kill path, so their
// drops follow. It grows to the radius (x its size multiplier) as its visual and then goes.
class NukeEffect : public engine::Component {
 public:
  static constexpr const char* damageSource = "Nuke";
  float sizeMultiplier = 1;
  float radius = 0;  // set when it starts
  int killed = 0;

  void Start() override;
};

struct PickupEffectTemplates {
  // Fills the hub's collect-effect templates, the orb and the skeleton break effects.
  static void Configure(EffectManager& hub);
  static engine::GameObject* Nuke();
  // The aura of a timed powerup; kind must be Shield, Rage or Haste.
  static engine::GameObject* Aura(EPickup kind);
};
