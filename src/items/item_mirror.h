#pragma once
// The mirror: while ready, it turns a hit on the player back at the attacker's side (a cone of
// enemies takes the hit, the player takes nothing, or a quarter of a boss's hit), then recharges
// for max(4, 8 - a) s. A_MirrorReady says the ready state to the player's model: true when the
// item is gained, its amount changes or it has recharged, false when it reflects or is removed.
#include <string_view>

#include "core/data/damage_container.h"
#include "engine/core/event.h"
#include "items/item_no_implementation.h"

class ItemMirror : public ItemNoImplementation {
 public:
  static constexpr std::string_view damageSource = "Mirror";
  static inline engine::Event<bool> A_MirrorReady;  // process scope; the player's model listens

  using ItemNoImplementation::ItemNoImplementation;
  ~ItemMirror() override {
    if (subscribed_) ItemMirror::Cleanup();
  }
  float baseCooldown = 8;
  float minCooldown = 4;
  float damagePerAmount = 0.25f;
  float cooldown = 8;  // s of game time
  float damageMultiplier = 1;
  bool canReflect = false;
  float lastReflectedTime = 0;
  DamageContainer reuseDc{1, damageSource};

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  void OnCheckStopDamage(DamageContainer& hit, bool ignoreShield);
  // True when the hit was sent back (and the mirror is spent).
  bool Reflect(const DamageContainer& hit);

 private:
  bool subscribed_ = false;
};
