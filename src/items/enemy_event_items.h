#pragma once
// Items that answer what happens to enemies, whoever caused it: an accepted hit (Enemy::A_Damage),
// a death (A_EnemyDied) and the return to the pool (A_EnemyReleasedFromPool). They grow run
// bonuses from kills, heal on crits, drop burgers, release homing souls, curse enemies and punish
// the player for hits dealt. Each subscribes once in Init (the first copy) and removes the same
// handler in Cleanup and in its destructor. Kill counters are plain integers that reach the stat
// model at most once a second.
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/damage_container.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "items/item_no_implementation.h"
#include "items/item_projectile.h"

class Enemy;

class ItemEnemyEvents : public ItemNoImplementation {
 public:
  using ItemNoImplementation::ItemNoImplementation;

 protected:
  bool subscribed_ = false;
};

// A burger at about 2 % of kills near their target, healing the larger of 8 % of the combined
// maximum and a flat amount.
class ItemBorgor : public ItemEnemyEvents {
 public:
  using ItemEnemyEvents::ItemEnemyEvents;
  ~ItemBorgor() override { ItemBorgor::Cleanup(); }
  static constexpr float maxSpawnDistance = 35;
  float ratioHeal = 0.08f;
  float baseChance = 0.02f;
  float chancePerAmount = 0.01f;
  int flatHealPerAmount = 2;
  float chance = 0;
  int flatHeal = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnEnemyDied(Enemy* enemy, DamageContainer& hit);
  engine::SmartArguments GetLocalizationKeys() override;
};

// Curses up to 2 a enemies, each losing 30 % of its maximum hp a second (a boss 0.7 x base damage).
class ItemCursedDoll : public ItemEnemyEvents {
 public:
  static constexpr std::string_view damageSourceName = "CursedDoll";
  using ItemEnemyEvents::ItemEnemyEvents;
  ~ItemCursedDoll() override { ItemCursedDoll::Cleanup(); }
  float damageMaxHpPercentage = 0.3f;
  int enemiesCursedPerDoll = 2;
  int maxNumCursesPerCheck = 5;
  float attackCooldown = 1;
  int maxNumCursedEnemies = 0;
  float nextAttackTime = 0;
  // The cursed enemies in the order they were cursed (a set: each enemy once).
  std::vector<engine::Handle<Enemy>> cursedEnemies;
  DamageContainer reuseDc{1, damageSourceName};  // never reset

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override { maxNumCursedEnemies = enemiesCursedPerDoll * amount; }
  void Tick() override;
  void OnEnemyReleased(Enemy* enemy);
  bool IsCursed(const Enemy* enemy) const;
  engine::SmartArguments GetLocalizationKeys() override;
};

// Crits heal while the player can lifesteal: 0.25 hp a copy, scaled by the hit's proc coefficient.
class ItemDemonBlade : public ItemEnemyEvents {
 public:
  using ItemEnemyEvents::ItemEnemyEvents;
  ~ItemDemonBlade() override { ItemDemonBlade::Cleanup(); }
  float critChance = 0.01f;
  float healChancePerStack = 0.25f;
  float totalHealChance = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void OnEnemyDamaged(Enemy* enemy, DamageContainer& hit);
  engine::SmartArguments GetLocalizationKeys() override;
};

// Kills grow a stat for the rest of the run, up to a cap per copy.
class ItemKillStacks : public ItemEnemyEvents {
 public:
  using ItemEnemyEvents::ItemEnemyEvents;
  int maxStacksPerAmount = 0;
  int maxStacks = 0;
  int stacks = 0;
  int lastUsedStacks = 0;
  float nextUpdateTime = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override;
  void Tick() override;
  void OnEnemyDied(Enemy* enemy, DamageContainer& hit);

 protected:
  virtual int StacksPerKill() const = 0;
  virtual void StoreStat() = 0;
};

class ItemDemonicBlood : public ItemKillStacks {
 public:
  static constexpr float hpPerStack = 0.5f;
  explicit ItemDemonicBlood(EItem eItem, ItemInventory* inventory);
  ~ItemDemonicBlood() override { ItemKillStacks::Cleanup(); }
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  int StacksPerKill() const override { return 1; }
  void StoreStat() override;
};

class ItemDemonicSoul : public ItemKillStacks {
 public:
  static constexpr float attackDamagePerStack = 0.001f;
  explicit ItemDemonicSoul(EItem eItem, ItemInventory* inventory);
  ~ItemDemonicSoul() override { ItemKillStacks::Cleanup(); }
  engine::SmartArguments GetLocalizationKeys() override;

 protected:
  int StacksPerKill() const override { return amount; }
  void StoreStat() override;
};

// A rare execution on weapon and thorns hits; every counted execution of a non-boss adds 1 % a
// copy to the damage multiplier for the rest of the run.
class ItemJoesDagger : public ItemEnemyEvents {
 public:
  static constexpr std::string_view damageSourceName = "JoesDagger";
  static constexpr int maxRollsPerMinute = 200;
  explicit ItemJoesDagger(EItem eItem, ItemInventory* inventory);
  ~ItemJoesDagger() override { ItemJoesDagger::Cleanup(); }
  float executionChance = 0.01f;
  float rollCooldown = 0.3f;
  float attackDamagePerProcPerAmount = 0.01f;
  float attackDamagePerProc = 0;
  float nextProcTime = 0;
  float nextRollTime = 0;
  int stacks = 0;
  int lastUsedStacks = 0;
  float accumulatedDamaged = 0;
  float nextUpdateTime = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override {
    attackDamagePerProc = attackDamagePerProcPerAmount * static_cast<float>(amount);
  }
  void Tick() override;
  bool HasPreAttackProc() override { return true; }
  void PreAttack(DamageContainer& dc, StatComponents& itemModifier) override;
  void OnEnemyDamaged(Enemy* enemy, DamageContainer& hit);
  engine::SmartArguments GetLocalizationKeys() override;
};

// Every hit the player deals may cost the player a hit point, never the last.
class ItemKevin : public ItemEnemyEvents {
 public:
  static constexpr std::string_view damageSourceName = "Kevin";
  static inline engine::Event<int> A_PunchedByKevin;  // process scope; the run statistics listen
  using ItemEnemyEvents::ItemEnemyEvents;
  ~ItemKevin() override { ItemKevin::Cleanup(); }
  float damageChancePerAmount = 0.25f;
  float damageChance = 0;
  int numHits = 0;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override { damageChance = damageChancePerAmount * static_cast<float>(amount); }
  void Tick() override;
  void OnEnemyDamaged(Enemy* enemy, DamageContainer& hit);
  engine::SmartArguments GetLocalizationKeys() override;
};

// Two homing souls from every enemy that goes back to its pool.
class ItemSoulHarvester : public ItemEnemyEvents {
 public:
  static constexpr std::string_view damageSourceName = "SoulHarvester";
  static constexpr int maxProjectiles = 100;
  explicit ItemSoulHarvester(EItem eItem, ItemInventory* inventory);
  ~ItemSoulHarvester() override { ItemSoulHarvester::Cleanup(); }
  int numProjectiles = 2;
  float range = 50;
  float damageMultiplier = 0;
  std::unordered_map<const engine::GameObject*, engine::Handle<ItemProjectile>> projectileLookup;

  void Init() override;
  void Cleanup() override;
  void OnInitOrAmountChanged() override { damageMultiplier = static_cast<float>(amount); }
  void OnEnemyReleased(Enemy* enemy);
  engine::SmartArguments GetLocalizationKeys() override;
};
