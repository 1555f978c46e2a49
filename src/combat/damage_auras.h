#pragma once
// Standing damage spheres around the player's feet that tick every enemy inside them: the ice
// aura damages and freezes and fires its muzzle effect each tick, thinning its snow and smoke as
// it ticks faster; the combat aura only damages and shows at most twenty hit effects a tick. Their
// damage edge follows the size at once while the visible sphere eases to it over a second. The
// cool-ghosts attack stands and does nothing.
#include "combat/aura_attacks.h"

class Enemy;
struct DamageContainer;
namespace engine {
class Collider;
}

class CircularAura : public ConstantAttack {
 public:
  float defaultRadius = 1;  // the object's own scale at Init: the radius at size 1
  float radius = 0;
  float cooldown = 1;
  float oldRadius = 0;
  float scaleTimer = 1;
  float scaleOverTime = 1;
  float minCooldown = 0.06f;
  float nextCheckDamageTime = 0;

  void Init() override;
  void OnWeaponStatUpdate(EStat stat, EWeapon weapon) override;
  void OnStatUpdate(EStat stat) override;
  float GetAuraRotationSpeed() override { return 2; }

  void UpdateSize();
  virtual void UpdateCooldown();

  void Update() override;
  void FixedUpdate() override;

  // In-out circular easing on [0, 1].
  static float InOutCirc(float t);

 protected:
  virtual void OnTick() {}
  // What the tick does to one enemy after its hit; `index` counts the enemies damaged so far.
  virtual void AfterHit(Enemy& enemy, engine::Collider& collider, DamageContainer& dc, engine::Vector3 dir,
                        int index) = 0;
};

class IceAura : public CircularAura {
 public:
  engine::Handle<engine::GameObject> attackMuzzle;  // optional
  engine::Handle<engine::GameObject> psSmoke, psSnow;  // optional
  // The one burst each particle system gets, as RefreshParticles last set it (no particles yet
  // draw here; the counts are what they would emit).
  int smokeBurstCount = 11, snowBurstCount = 15;
  bool inited = false;

  IceAura() { minCooldown = 0.06f; }
  void UpdateCooldown() override;
  void RefreshParticles();
  void InitParticles() { inited = true; }
  float GetFreezeTime() const;

 protected:
  void OnTick() override;
  void AfterHit(Enemy& enemy, engine::Collider& collider, DamageContainer& dc, engine::Vector3 dir,
                int index) override;
};

class CombatAura : public CircularAura {
 public:
  static constexpr int maxHitEffectsPerTick = 20;
  CombatAura() { minCooldown = 0.04f; }

 protected:
  void AfterHit(Enemy& enemy, engine::Collider& collider, DamageContainer& dc, engine::Vector3 dir,
                int index) override;
};

class CoolGhostsAttack : public ConstantAttack {
 public:
  void Init() override {}
  void OnWeaponStatUpdate(EStat stat, EWeapon weapon) override { (void)stat, (void)weapon; }
  void OnStatUpdate(EStat stat) override { (void)stat; }
  float GetAuraRotationSpeed() override { return 0; }
  engine::GameObject* GetNewProjectile() { return nullptr; }
};
