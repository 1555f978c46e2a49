#pragma once
// The aegis: a shield of charges around the player. Charges regrow one at a time, every 1.5 x the
// weapon's cooldown, up to the weapon's attack quantity, and show as pieces on a ring (at most
// 30). A blocked enemy hit spends one (player health decides the block) and throws a 60-degree
// blast cone back at the attacker; once the last is spent the shield is down until
// max(cooldown, 0.2 s) later, when it comes back with one charge.
#include <vector>

#include "combat/aura_attacks.h"
#include "engine/core/event.h"

class AegisRenderer : public engine::Component {
 public:
  engine::Handle<engine::GameObject> prefab;  // the first piece; the copies are made from it
  std::vector<engine::Handle<engine::GameObject>> prefabs;
  float forwardOffset = 0;  // the ring's radius; not positive: the player's width x 3.5
  bool inited = false;
  int maxAmount = 30;

  void TryInit();
  void SetAmount(int amount);
  void HideAll();
};

class AegisAttack : public ConstantAttack {
 public:
  engine::Handle<engine::GameObject> renderer;  // shown while the shield is up
  engine::Handle<AegisRenderer> aegisRenderer;
  std::vector<engine::Handle<engine::Transform>> particles;  // the blast's pieces, rescaled per use
  engine::Handle<engine::GameObject> rootParticles;          // the blast
  // Optional sound objects (a random-sound player each), played through the combat services: a
  // spent charge, and a regrown one (the shield's return plays it for itself and its first charge).
  engine::Handle<engine::GameObject> shieldUseSfx, shieldRegenSfx;
  bool isActive = false;
  int currentAmount = 0;
  float minAegisCooldown = 0.2f;
  float shieldReadyAtTime = 0;
  float nextAmountTime = 0;

  // Charges left after a use; charges after a regrowth.
  static inline engine::Event<int> A_Used;
  static inline engine::Event<int> A_Regen;

  void Init() override { RegenShield(); }
  // Weapon-stat updates do not reach the shield.
  void OnWeaponStatUpdate(EStat stat, EWeapon weapon) override { (void)stat, (void)weapon; }
  void OnStatUpdate(EStat stat) override;
  float GetAuraRotationSpeed() override { return -3.5f; }

  void RegenShield();
  void AmplifyShield();
  void ResetNextAmountTime();
  int GetMaxShields() const;
  void UseShield(engine::Vector3 enemyFeetPosition);
  bool IsActive() const { return isActive; }
  static void PlaySfx(engine::GameObject* sound);

  void FixedUpdate() override;
};
