#pragma once
// The gloves answer a player hit with a blast around the struck enemy: every enemy in the blast
// takes a hit sized by the player's base damage and the stack (not by the hit that set it off),
// rolled for its own crit through the player's other-damage record, plus the glove's own effect.
// Blast hits carry proc coefficient 0, so no glove sets off another. Three gloves blast on every
// hit once their cooldown is over, the power glove after a chance, the cursed glove by chance and
// a per-step cap instead of a cooldown.
#include <string_view>

#include "core/data/damage_container.h"
#include "engine/core/core.h"
#include "items/on_hit_items.h"

class ItemGlove : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  float baseDamageMultiplier = 1;
  float readyAtTime = 0;  // game time; no blast before it
  // The record of the last blast hit: its own until the first blast, then the player's shared
  // other-damage record.
  DamageContainer* reuseDc = &ownDc_;
  engine::Handle<engine::GameObject> fx;  // made on the first blast, again once a stage destroyed it

  // baseDamageMultiplier x stack x the player's base damage.
  float GetDamage() const;

 protected:
  // The blast hit on one enemy, built through the player's other-damage record.
  DamageContainer& BuildHit(engine::Vector3 direction, Enemy* enemy);
  // The glove's effect object, made from the hub's template when there is none; active.
  engine::GameObject* Effect();
  // The effect at a point, played.
  void PlayEffectAt(engine::Vector3 position);

 private:
  DamageContainer ownDc_{0, ""};
};

// Blood, lightning and poison: a blast on every hit once the cooldown is over.
class ItemGloveCooldown : public ItemGlove {
 public:
  using ItemGlove::ItemGlove;
  float cooldown = 0;  // s of game time
  float baseRadius = 0;
  static constexpr float emptySearchDelay = 0.02f;  // s until a glove that found nothing tries again

  void ProcOnHitEffects(DamageContainer& dc) override;

 protected:
  virtual bool CanBlast(const Enemy& enemy) const {
    (void)enemy;
    return true;
  }
  // The glove's own effect on one enemy after its blast hit.
  virtual void OnBlastHit(Enemy& enemy, DamageContainer& hit) = 0;
};

// Marks every enemy of the blast with Bloodmark and heals the player for each one.
class ItemGlovesBlood : public ItemGloveCooldown {
 public:
  static constexpr std::string_view damageSourceName = "GloveBlood";
  float healPercentage = 0.075f;  // of the player's maximum health, per enemy hit

  ItemGlovesBlood(EItem eItem, ItemInventory* inventory);
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  void OnBlastHit(Enemy& enemy, DamageContainer& hit) override;
};

// Stuns every enemy of the blast; only a hit on a living enemy sets it off.
class ItemGlovesLightning : public ItemGloveCooldown {
 public:
  static constexpr std::string_view damageSourceName = "GloveLightning";

  ItemGlovesLightning(EItem eItem, ItemInventory* inventory);
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  bool CanBlast(const Enemy& enemy) const override { return !enemy.IsDeadOrDyingNextFrame(); }
  void OnBlastHit(Enemy& enemy, DamageContainer& hit) override;
};

// Ten poison stacks on every enemy of the blast, whatever the stack.
class ItemGlovesPoison : public ItemGloveCooldown {
 public:
  static constexpr std::string_view damageSourceName = "GlovePoison";
  int poisonStacksPerAmount = 10;

  ItemGlovesPoison(EItem eItem, ItemInventory* inventory);

 protected:
  void OnBlastHit(Enemy& enemy, DamageContainer& hit) override;
};

// Trades maximum health and difficulty for small blasts by chance, one crit roll per blast.
class ItemGlovesCursed : public ItemGlove {
 public:
  static constexpr std::string_view damageSourceName = "GloveCurse";
  float procChancePerAmount = 0.05f;
  float difficultyPerAmount = 0.1f;
  float maxHpMultiplierPerAmount = 0.8f;
  float baseRadius = 4;
  int maxProcsPerTick = 250;
  int numProcsThisTick = 0;
  float procChance = 0;

  ItemGlovesCursed(EItem eItem, ItemInventory* inventory);
  void OnInitOrAmountChanged() override;
  void Tick() override { numProcsThisTick = 0; }
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// A chance of a blast that throws every enemy around far away, shown as a ring at the player's
// feet; the bigger the stack the wider and more often.
class ItemGlovesPower : public ItemGlove {
 public:
  static constexpr std::string_view damageSourceName = "GlovePower";
  float knockbackForce = 9999;  // the enemies' own knockback handling caps the push
  float procChancePerAmount = 0.08f;
  float radiusPerAmount = 5;
  float radius = 9;
  float cooldown = 1;
  float procChance = 0;

  ItemGlovesPower(EItem eItem, ItemInventory* inventory);
  void OnInitOrAmountChanged() override;
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};
