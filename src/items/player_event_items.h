#pragma once
// Items that answer what happens to the player rather than the player's hits: a hit taken, a call
// of the damage entry, the stop check, a heal, an evade, a jump, the grounded state, a change of
// the time scale and the start of a stage. Each subscribes its handlers once, in Init (the first
// copy), and removes the same handlers in Cleanup (the last copy, or the run's clean-up) and in its
// destructor, so an inventory dropped without its clean-up leaves nothing behind. Timers run on the
// game clock and stop with the pause. The mirror lives in its own header (items/item_mirror.h).
//
// Index: [Hit taken] [Damage entry] [Heals] [Evades] [Movement]
#include <array>
#include <string_view>
#include <vector>

#include "core/data/damage_container.h"
#include "engine/core/event.h"
#include "engine/physics/physics.h"
#include "items/item_no_implementation.h"

class Enemy;
class PlayerHealth;
class PlayerMovement;

// A subscription flag with its clean-up rule: every item below keeps one.
class ItemPlayerEvents : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;

 protected:
  bool subscribed_ = false;
};

// ---- [Hit taken] --------------------------------------------------------------------------------

// Spines all around the player on every hit taken: 5 damage a copy plus the player's Thorns.
class ItemCactus : public ItemPlayerEvents {
 public:
  static constexpr std::string_view damageSource = "Cactus";
  static constexpr int maxSpines = 50, maxBurst = 40;
  explicit ItemCactus(EItem eItem, ItemInventory* inventory);
  ~ItemCactus() override { ItemCactus::Cleanup(); }
  float damagePerAmount = 5;
  int numProjectilesPerAmount = 2;
  float damage = 0;
  int numProjectiles = 0;
  std::vector<engine::Vector3> projectileDirections;                // reused for every burst
  static inline std::array<engine::RaycastHit, 1> raycastBuffer{};  // process scope: scratch of one cast

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnTakeDamage(PlayerHealth* health, const DamageContainer& hit, bool shieldTookHit);
  engine::SmartArguments GetLocalizationKeys() override;
};

// Faster for a while after each hit taken, and a little faster always.
class ItemCowardsCloak : public ItemPlayerEvents {
 public:
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemCowardsCloak() override { ItemCowardsCloak::Cleanup(); }
  float speedPerAmount = 0.05f;
  float speedPerStack = 0.3f;
  int maxStacks = 2;
  int stacks = 0;
  float stacksResetAtTime = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override { StoreModifiers(); }
  void Tick() override;
  void OnTakeDamage(PlayerHealth* health, const DamageContainer& hit, bool shieldTookHit);
  engine::SmartArguments GetLocalizationKeys() override;

 private:
  void StoreModifiers();
};

// Gold on every hit taken (little for the player's own hits), at most every 0.1 s.
class ItemGoldenShield : public ItemPlayerEvents {
 public:
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemGoldenShield() override { ItemGoldenShield::Cleanup(); }
  int goldPerAmount = 6;
  float cooldown = 0.1f;
  float selfDamageCooldown = 0.2f;
  int goldOnHit = 0;  // from the character level when the amount changed
  float readyAtTime = 0;
  float nextSelfDamageReadyTime = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnTakeDamage(PlayerHealth* health, const DamageContainer& hit, bool shieldTookHit);
};

// Slow motion and double damage when a hit leaves the player below half of the combined bar.
class ItemSpeedBoi : public ItemPlayerEvents {
 public:
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemSpeedBoi() override { ItemSpeedBoi::Cleanup(); }
  static inline engine::Event<> A_Slowdown;  // process scope, as every item event
  float damageMultiplierDuringFreeze = 2;
  float durationPerAmount = 2;
  float normalCooldown = 10;
  float slowdownHpRatio = 0.5f;
  float slowdownTimeScale = 0.3f;
  float duration = 0;  // s of real time
  float slowdownReadyAtTime = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnTakeDamage(PlayerHealth* health, const DamageContainer& hit, bool shieldTookHit);
  void OnTimeScaleChange();
  void OnStageStarted();
  void Slowdown();
  engine::SmartArguments GetLocalizationKeys() override;
};

// Poison on every enemy around the player on a hit taken, at most every 0.25 s.
class ItemToxicBarrel : public ItemPlayerEvents {
 public:
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemToxicBarrel() override { ItemToxicBarrel::Cleanup(); }
  static inline engine::Event<float> A_OnUse;  // the pulse's radius; process scope
  float radiusPerAmount = 1;
  int poisonStacksPerAmount = 5;
  float cooldown = 0.25f;
  float poisonDuration = 5;
  float radius = 0;
  int poisonStacks = 0;
  float readyAtTime = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnTakeDamage(PlayerHealth* health, const DamageContainer& hit, bool shieldTookHit);
};

// ---- [Damage entry] -----------------------------------------------------------------------------

// A discharge into the enemies around the player on every call of the damage entry, whether the
// hit then lands or not.
class ItemElectricPlug : public ItemPlayerEvents {
 public:
  static constexpr std::string_view damageSource = "ElectricPlug";
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemElectricPlug() override { ItemElectricPlug::Cleanup(); }
  float radiusPerAmount = 4;
  int targetsDefault = 6;
  int targetsPerAmount = 4;
  float radius = 13;  // from SizeMultiplier when the amount changed
  int targets = 15;
  DamageContainer reuseDc{0.5f, damageSource};

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnDamagePlayerCalled();
};

// ---- [Heals] ------------------------------------------------------------------------------------

// The hp healed is gathered and released as one pulse around the player at most every 1.5 s.
class ItemHolyBook : public ItemPlayerEvents {
 public:
  static constexpr std::string_view damageSource = "HolyBook";
  static constexpr int maxHitEffects = 10;
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemHolyBook() override { ItemHolyBook::Cleanup(); }
  static inline engine::Event<float> A_OnUse;  // the pulse's radius; process scope
  float maxHpPerAmount = 100;
  float hpRegenPerAmount = 50;
  float overhealPerAmount = 0.25f;
  float radiusPerAmount = 1;
  float cooldown = 1.5f;
  float radius = 0;
  float healsThisTick = 0;
  float nextDamageTime = 0;
  DamageContainer dc{0.5f, damageSource};

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  void OnHeal(PlayerHealth* health, float amount, bool isShield);
  engine::SmartArguments GetLocalizationKeys() override;
};

// ---- [Evades] -----------------------------------------------------------------------------------

// Evades arm the next attack with a multiplier and stack speed and damage until a timeout.
class ItemPhantomShroud : public ItemPlayerEvents {
 public:
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemPhantomShroud() override { ItemPhantomShroud::Cleanup(); }
  float evasionPerAmount = 0.05f;
  float damageMultiplierBase = 2;
  float damageMultiplierPerAmount = 0.5f;
  float speedAdditionBase = 0.5f;
  float speedAdditionPerAmount = 0.15f;
  float attackSpeedPerStack = 0.25f;
  float damagePerStack = 0.5f;
  int maxStacks = 0;
  float timeout = 2;
  int stacks = 0;
  bool hasEvaded = false;
  bool hasSpeed = false;
  float speedResetAtTime = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  bool HasPreAttackProc() override { return true; }
  void PreAttack(DamageContainer& dc, StatComponents& itemModifier) override;
  void OnEvaded(engine::Handle<Enemy> enemy);
  engine::SmartArguments GetLocalizationKeys() override;

 private:
  void StoreModifiers(float speed, float damageAdd, float attackSpeed);
};

// ---- [Movement] ---------------------------------------------------------------------------------

// Higher and more jumps, and a push along the input on every jump.
class ItemFlappyFeathers : public ItemPlayerEvents {
 public:
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemFlappyFeathers() override { ItemFlappyFeathers::Cleanup(); }
  float extraJumpsPerAmount = 1;
  float speedBoostPerAmount = 2.2f;
  float jumpHeightAdditionPerAmount = 0.15f;
  float speedBoost = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnJumped(PlayerMovement* movement);
  engine::SmartArguments GetLocalizationKeys() override;
};

// More damage while airborne.
class ItemScarf : public ItemPlayerEvents {
 public:
  using ItemPlayerEvents::ItemPlayerEvents;
  ~ItemScarf() override { ItemScarf::Cleanup(); }
  float damageAddPerAmount = 0.5f;
  float damageAdd = 0;
  float lastValueSet = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnGrounded(bool grounded);
  engine::SmartArguments GetLocalizationKeys() override;
};
