#pragma once
// Items that answer the player's hits on enemies. After an enemy took a player hit whose proc
// coefficient is above 0, the item inventory hands its copy of the hit to each of them (the hit's
// enemy, damage, crit, element, knockback, direction, source and proc coefficient). Every chance
// is scaled by that proc coefficient; an item's own hits carry proc coefficient 0 (and the item's
// name as their source), so they never start another pass. Per-step caps bound the work of a
// step in which many hits land.
//
// Index: [Shared rules] [Debuffs and marks] [Damage around the hit] [Elements] [Summons]
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "combat/enemy_targeting.h"
#include "core/data/damage_container.h"
#include "core/pools/stage_pools.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/core/event.h"
#include "engine/physics/physics.h"
#include "items/item_no_implementation.h"

class Rocket;

// ---- [Shared rules] -----------------------------------------------------------------------------
struct ItemProcRules {
  // A total of stacks: its whole part is certain, the fraction one more stack on a fresh draw of
  // the shared generator below procCoefficient x fraction (no draw without a fraction).
  static int Stacks(float total, float procCoefficient);

  // Visits every live enemy whose collider lies within `radius` of `position` (the struck enemy
  // too), through the search buffer of the owner's class; colliders of dead, dying or released
  // enemies are skipped. Returns how many colliders the search found (0: nothing near at all).
  template <class Visit>
  static int ForEachEnemyInRadius(const ItemBase& owner, engine::Vector3 position, float radius,
                                  Visit&& visit) {
    const EnemyTargeting::ColliderBuffer* found = nullptr;
    const int count = EnemyTargeting::GetEnemiesInRadiusSafe(&owner, position, radius, found);
    EnemyManager* manager = EnemyManager::Instance.get();
    for (int i = 0; i < count && manager; ++i) {
      Enemy* enemy = nullptr;
      const engine::Collider* collider = (*found)[static_cast<std::size_t>(i)].get();
      if (!collider || !manager->GetEnemy(collider, enemy) || !enemy) continue;
      visit(*enemy);
    }
    return count;
  }

  using PoolField = StagePools::PoolPtr StagePools::*;
  // An effect object from the stage's pool; none without pools, the pool or a free object.
  static engine::GameObject* TakeEffect(PoolField pool);
  // One at the enemy's centre, moved by k x a random point of the unit sphere across the ground.
  static void EffectAtEnemy(PoolField pool, const Enemy& enemy, float k);
};

// Every on-hit item answers true to HasOnHitEffectProc; its other hooks do nothing unless it says.
class ItemOnHit : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;
  bool HasOnHitEffectProc() override { return true; }
};

// ---- [Debuffs and marks] ------------------------------------------------------------------------

// A chance to mark the struck enemy with Bloodmark, and every point of lifesteal earned from an
// enemy marks it too at the next step.
class ItemBloodyCleaver : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "Bloodmark";  // the debuff's own name
  float bloodmarkChancePerAmount = 0.5f;
  float bloodmarkStacksPerLifestealPerAmount = 1;
  float totalBloodmarkChance = 0;
  float bloodmarkStacksPerLifesteal = 0;
  // Points gathered since the last step, per enemy (a reused list: no allocation per hit).
  std::vector<std::pair<engine::Handle<Enemy>, int>> lifestealProcTracker;
  DamageContainer dc{0, damageSourceName};

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  void ProcOnHitEffects(DamageContainer& hit) override;
  void OnLifestealProc(Enemy* enemy, int lifestealAmount);
  engine::SmartArguments GetLocalizationKeys() override;
};

// Poison stacks on every hit: 0.4 per copy, the whole part certain.
class ItemMoldyCheese : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  float chanceToStackPerAmount = 0.4f;
  float totalChance = 0;
  int procsSinceLastTick = 0;  // stacks added since the last step, for the lifetime statistic

  void OnInitOrAmountChanged() override { totalChance = chanceToStackPerAmount * static_cast<float>(amount); }
  void Tick() override;
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// A chance to freeze the struck enemy.
class ItemIceCrystal : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  float procChancePerAmount = 0.075f;
  float procChance = 0;
  float freezeTime = 0;  // s

  void OnInitOrAmountChanged() override;
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Bloodmark requests behind a chance: whole stacks are certain once the chance passed.
class ItemUnstableTransfusion : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  float chanceToStackPerAmount = 0.35f;
  float totalChance = 0;

  void OnInitOrAmountChanged() override { totalChance = chanceToStackPerAmount * static_cast<float>(amount); }
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// A small chance to charm the struck enemy for a while.
class ItemWeebHeadset : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  float charmChancePerAmount = 0.02f;
  float durationPerAmount = 1.5f;
  int maxProcsPerTick = 100;
  int numProcsThisTick = 0;
  float charmChance = 0;
  float charmDuration = 0;  // s

  void OnInitOrAmountChanged() override;
  void Tick() override { numProcsThisTick = 0; }
  void ProcOnHitEffects(DamageContainer& dc) override;
};

// ---- [Damage around the hit] --------------------------------------------------------------------

// A rare huge hit on the struck enemy and an unmultiplied splash around it.
class ItemZorver : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "Zorver";
  float baseChance = 0.02f;
  float chancePerStack = 0.015f;
  float baseDamageMultiplier = 20;
  float damageMultiplierPerStack = 10;
  float radiusPerStack = 1;
  float maxRadius = 10;
  int maxProcsPerTick = 5;  // splashes per step; the main hits stay unlimited
  int numProcsThisTick = 0;
  float chance = 0;
  float damageMultiplier = 0;
  float radius = 3.5f;
  DamageContainer reuseDc{0, damageSourceName};

  void OnInitOrAmountChanged() override;
  void Tick() override { numProcsThisTick = 0; }
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Half of the crit damage dealt near each enemy in a step, as one hit late in that step.
class ItemGrandmasSecretTonic : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "GrandmasSecretTonic";
  float critChanceTotal = 0.02f;
  float baseRadius = 3;
  float radiusPerAmount = 1;
  float maxRadius = 8;
  float damageSpreadMultiplier = 0.5f;
  float procChance = 0.5f;
  int maxProcsPerTick = 100;
  int numProcsThisTick = 0;
  float radius = 0;  // m, from the player's size at the last count change
  DamageContainer procDc{0, damageSourceName};

  // Damage gathered per enemy collider in this step; a reused table, no allocation per hit.
  struct Gathered {
    engine::Handle<engine::Collider> collider;
    float damage = 0;
  };
  std::vector<Gathered> numTimesEnemiesHit;
  std::vector<Gathered> _tmpKeys;  // the walk's copy, so hits dealt in the walk cannot disturb it

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void Tick() override { numProcsThisTick = 0; }
  void ProcOnHitEffects(DamageContainer& dc) override;
  void LateFixedUpdate() override;
  engine::SmartArguments GetLocalizationKeys() override;

 private:
  void Gather(const engine::Collider& collider, float damage);
  std::vector<int> index_;  // open-addressing slots into numTimesEnemiesHit (+1; 0 empty)
};

// Reflected damage (thorns, the cactus, the aegis, the electric plug) splashes around the enemy it
// hit; the mask's own thorns come with it.
class ItemQuinsMask : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "QuinsMask";
  float thornsPerAmount = 20;
  float baseRadius = 5;
  float radiusPerAmount = 1;
  float maxRadius = 10;
  float damageSpreadMultiplier = 0.5f;
  float procChance = 0.5f;
  int maxProcsPerTick = 100;
  int numProcsThisTick = 0;
  float radius = 0;
  std::vector<std::string> acceptedSources;  // built once in Init
  DamageContainer procDc{0, damageSourceName};

  void Init() override;
  void OnInitOrAmountChanged() override;
  void Tick() override { numProcsThisTick = 0; }
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// A chance of a splash of 65 % of the hit around the struck enemy.
class ItemSpicyMeatball : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "SpicyMeatball";
  float baseRadius = 3;
  float radiusPerAmount = 1;
  float maxRadius = 8;
  float damageSpreadMultiplier = 0.65f;
  float procChance = 0.25f;
  int maxProcsPerTick = 50;
  int numProcsThisTick = 0;
  float radius = 0;
  DamageContainer reuseDc{0, damageSourceName};

  void OnInitOrAmountChanged() override;
  void Tick() override { numProcsThisTick = 0; }
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// ---- [Elements] ---------------------------------------------------------------------------------

// Fire hits may burn; any hit may leave a fire field under the enemy.
class ItemDragonfire : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "Dragonfire";
  float procChancePerAmount = 0.15f;
  float burnChancePerAmount = 0.15f;
  float procChance = 0;
  float burnChance = 0;

  void OnInitOrAmountChanged() override;
  void ProcOnHitEffects(DamageContainer& dc) override;
  // -1: the record's own proc coefficient.
  void TryProcBurn(DamageContainer& dc, float overrideProcCoefficient);
  engine::SmartArguments GetLocalizationKeys() override;
};

// More damage against airborne enemies; a chance to knock grounded ones up.
class ItemEagleClaw : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  float procChancePerAmount = 0.08f;
  float damageAdditionPerAmount = 0.66f;
  float knockupForce = 3.5f;
  float procChance = 0;
  float damageAddition = 0;

  void OnInitOrAmountChanged() override;
  void PreAttack(DamageContainer& dc, StatComponents& itemModifier) override;
  bool HasPreAttackProc() override { return true; }
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Ice hits may freeze; a chance of an extra ice hit that may freeze too.
class ItemIceCube : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "IceCube";
  static inline engine::Event<> A_FreezeEnemy;  // every freeze it applies
  float procChancePerAmount = 0.2f;
  float freezeChancePerAmount = 0.4f;
  float damageRatioPerAmount = 0.4f;
  float procChance = 0;
  float freezeChance = 0;
  float damageRatio = 0.8f;
  DamageContainer reuseDc{0, damageSourceName};

  void OnInitOrAmountChanged() override;
  void ProcOnHitEffects(DamageContainer& dc) override;
  void TryProcFreeze(DamageContainer& dc, float overrideProcCoefficient);
  engine::SmartArguments GetLocalizationKeys() override;
};

// Lightning hits may stun; a chance of a lightning strike on an enemy near the player.
class ItemLightningOrb : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "LightningOrb";
  float procChancePerAmount = 0.25f;
  float stunChancePerAmount = 0.25f;
  float baseRadius = 40;
  float damageRatioPerAmount = 0.4f;
  float procChance = 0;
  float stunChance = 0;
  float damageRatio = 0.4f;
  // This step's scan around the player (at most one per step): the buffer, its count (-1: not
  // scanned yet) and the entries still worth striking.
  const EnemyTargeting::ColliderBuffer* enemies = nullptr;
  int numEnemies = -1;
  std::vector<int> availableIndexes;
  DamageContainer yepDc{0, damageSourceName};

  void OnInitOrAmountChanged() override;
  void Tick() override;
  void ProcOnHitEffects(DamageContainer& dc) override;
  void TryProcStun(DamageContainer& dc, float overrideProcCoefficient);
  engine::SmartArguments GetLocalizationKeys() override;
};

// ---- [Summons] ----------------------------------------------------------------------------------

// A chance of a homing rocket from the player.
class ItemSluttyCannon : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "SluttyCannon";
  float procChancePerAmount = 0.2f;
  float damageRatioPerAmount = 0.4f;
  int maxProcsPerTick = 4;
  int numProcsThisTick = 0;
  float procChance = 0;
  float damageRatio = 0;
  // Each pooled rocket's component, found once.
  std::vector<std::pair<engine::Handle<engine::GameObject>, engine::Handle<Rocket>>> rocketLookup;

  explicit ItemSluttyCannon(EItem eItem, ItemInventory* inventory) : ItemOnHit(eItem, inventory) {
    rocketLookup.reserve(200);
  }
  void OnInitOrAmountChanged() override;
  void Tick() override { numProcsThisTick = 0; }
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;

 private:
  Rocket* FindRocket(engine::GameObject& object);
};

// Four poison stacks per copy on every hit, and a chance of a bite that deals the enemy's whole
// remaining poison at once at the next step.
class ItemSnek : public ItemOnHit {
 public:
  using ItemOnHit::ItemOnHit;
  static constexpr std::string_view damageSourceName = "Snek";
  float poisonChancePerAmount = 4;
  float poisonBurstChancePerAmount = 0.05f;
  float damageRatioPerAmount = 0.4f;
  float poisonChanceTotal = 0;
  float poisonBurstChanceTotal = 0;
  float damageRatio = 0;
  std::vector<engine::Handle<Enemy>> queuedExplosionEnemies;  // each at most once
  DamageContainer reuseDc{0, damageSourceName};

  void OnInitOrAmountChanged() override;
  void Tick() override;
  void ProcOnHitEffects(DamageContainer& dc) override;
  engine::SmartArguments GetLocalizationKeys() override;

 private:
  void ShowBite(const Enemy& enemy);
};
