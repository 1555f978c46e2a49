#pragma once
// Powerups: their tuning (every value scales with the PowerupBoostMultiplier stat as it reads at
// the moment of use), the pooled powerup pickup that is re-dressed for each kind, and the aura
// that follows the player while a timed Shield, Rage or Haste lasts.
#include <array>

#include "core/enums/pickup.h"
#include "core/enums/status_effect.h"
#include "engine/core/core.h"
#include "engine/render/render.h"

class Pickup;

class PowerupConstants {
 public:
  static constexpr float shieldTime = 15;
  static constexpr float hasteTime = 20, rageTime = 15, stonksTime = 15, freezeTime = 12;
  static constexpr float explosionRadius = 150;

  // The boost stat m; 1 without stats. A non-finite value reads as 1 so no duration or radius
  // turns meaningless.
  static float GetMultiplier();
  // Only the three aura kinds have a time here: Haste 20, Rage 15, Shield 15 (x m).
  static bool HasAuraTime(EStatusEffect statusEffect);
  // Asserts in debug builds for any other kind; in release it logs and gives 0.
  static float GetTime(EStatusEffect statusEffect);
  static float GetHasteTime() { return hasteTime * GetMultiplier(); }
  static float GetRageTime() { return rageTime * GetMultiplier(); }
  // Seconds the shield power-up (and its bubble) lasts: the power-up boost stat x 15.
  static float GetShieldTime() { return shieldTime * GetMultiplier(); }
  static float GetStonksTime() { return stonksTime * GetMultiplier(); }
  static float GetFreezeTime() { return freezeTime * GetMultiplier(); }
  static float GetExplosionRadius() { return explosionRadius * GetMultiplier(); }
  static float GetHasteMultiplier() { return 1.75f * GetMultiplier(); }
  static float GetRageDamageMultiplier() { return 1.5f * GetMultiplier(); }
  static float GetRageCooldownMultiplier() { return 2 * GetMultiplier(); }
  static float GetStonksMultiplier() { return 2 * GetMultiplier(); }
  // The heal of a Health powerup: (int)(m x max hp x 0.33), truncated.
  static int GetHealAmount(int maxHp);
};

// The pooled powerup pickup; Set re-dresses it for a kind.
class GenericPowerupPrefab : public engine::Component {
 public:
  engine::Handle<Pickup> pickup;
  engine::Handle<engine::Renderer> ps, minimapRenderer, iconRenderer;
  engine::Material *hpMaterial = nullptr, *nukeMaterial = nullptr, *timeFreezeMaterial = nullptr,
                   *shieldMaterial = nullptr, *rageMaterial = nullptr, *hasteMaterial = nullptr,
                   *stonksMaterial = nullptr, *magnetMaterial = nullptr;
  engine::MaterialPropertyBlock propertyBlock;
  bool propertyBlockMade = false;

  void Awake() override;
  void Set(EPickup ePickup);
  // None for Xp, Gold and Silver.
  engine::Material* GetMinimapMaterial(EPickup ePickup) const;
};

// The aura of a timed powerup around the player. A second pickup of the same kind while it runs
// only restarts its timer.
class StatusEffectPickup : public engine::Component {
 public:
  EPickup ePickup = EPickup::Haste;
  EStatusEffect statusEffect = EStatusEffect::Haste;
  engine::Handle<engine::GameObject> sparksEffect, pickupImpactEffect;
  bool rotateToPlayerVelocity = false;
  bool useFeetPosition = true;
  float timeLeft = 0;

  // Templates whose status is not Haste, Rage or Shield are content faults.
  static bool IsValidTemplate(const StatusEffectPickup& aura);

  // False when it destroyed itself instead (already running, or a kind without an aura time).
  bool Set();
  bool HasStatusEffect() const;
  void DestroySelf();
  void OnPickupTriggered(Pickup* pickup);
  void Update() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
