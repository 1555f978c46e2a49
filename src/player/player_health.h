#pragma once
// The player's hit points, shield and overheal, and the one door through which damage reaches the
// player. One per run: the run's inventory makes it, ticks it in its physics step and cleans it up
// with the run. Hits are taken by the shield first (a shielded hit spends only shield, however
// large), then by overheal, then by hit points; a fraction of damage costs a whole point.
//
// Not yet here (they join with their subsystems): the aegis block, the evasion roll, thorns and
// fall damage; armour and damage reduction of incoming hits belong to the damage formulas.
//
// Index: [Constants] [State] [Events] [Lifecycle] [Damage] [Healing] [Tick] [Maximum values]
#include <set>
#include <string>

#include "combat/damage_container.h"
#include "core/effects/status_effect_target.h"
#include "core/enums/stat.h"
#include "core/enums/status_effect.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

class Enemy;
class Pickup;
class PlayerStatsNew;
class PlayerStatusEffects;
class ItemInventory;
class StatInventory;

class PlayerHealth : public IStatusEffectTarget {
 public:
  // ---- [Constants] ------------------------------------------------------------------------------
  static constexpr int maxMaxHp = 50000;
  static inline const std::set<std::string> selfDamageSources{"Kevin", "HealthRegen"};
  static inline const std::string thornsDamageSource = "Thorns";
  static constexpr const char* fallDamageSource = "fallDamage";
  static constexpr const char* externalDamageSource = "Enemy";
  static constexpr const char* healthRegenDamageSource = "HealthRegen";
  static constexpr float damageCooldownTime = 0.15f;

  // ---- [State] ----------------------------------------------------------------------------------
  int hp = 0;
  int maxHp = 0;
  float overheal = 0;
  float maxOverheal = 0;
  float shield = 0;
  float maxShield = 0;
  std::string lvlHpMovingStatName = "LevelHp";
  float minFallDamageSpeed = 30;
  float maxFallDamageSpeed = 140;
  float fallDamageTakenAtTime = 0;
  float shieldRechargeAtTime = 0;
  float shieldRegenCooldownTime = 6;
  int lifestealHeal = 0;
  float leftOverHeal = 0;
  float nextCheckDeadTime = 0;
  float checkDeadInterval = 1;
  float overhealRemovalFractionPerSecond = 0.03f;
  float shieldHealingPerTick = 10;
  float healingValue = 0;
  float healingTime = 0;
  float healInterval = 0;
  float healPerInterval = 0;
  float healingPerMinute = 10;
  int maxIntervalsPerMinute = 0;
  float damageCooldown = 0;

  // The run's parts this health reads and changes; set by the inventory.
  const PlayerStatsNew* playerStats = nullptr;
  PlayerStatusEffects* statusEffects = nullptr;
  ItemInventory* itemInventory = nullptr;
  StatInventory* statInventory = nullptr;

  // ---- [Events] ---------------------------------------------------------------------------------
  static inline engine::Event<> A_DamagePlayerCalled;
  static inline engine::Event<> A_StoppedDamage;
  static inline engine::Event<DamageContainer&, bool> A_CheckStopDamage;
  static inline engine::Event<engine::Handle<Enemy>> A_Evaded;
  static inline engine::Event<PlayerHealth*, const DamageContainer&, bool> A_TakeDamage;
  static inline engine::Event<> A_Died;
  static inline engine::Event<> A_CooldownOver;
  static inline engine::Event<PlayerHealth*, float, bool> A_Heal;
  static inline engine::Event<PlayerHealth*> A_MaxValuesChanged;
  static inline engine::Event<PlayerHealth*> A_OverhealUpdate;
  static inline engine::Event<Enemy*, int> A_LifestealProc;
  static inline engine::Event<int> A_LifestealHealing;

  // ---- [Lifecycle] ------------------------------------------------------------------------------
  // Full hit points from the MaxHealth stat, no shield, regeneration from HealthRegen; listens to
  // stat updates, pickups, enemy hits and level-ups.
  explicit PlayerHealth(const PlayerStatsNew& stats);
  ~PlayerHealth() override;
  PlayerHealth(const PlayerHealth&) = delete;
  PlayerHealth& operator=(const PlayerHealth&) = delete;
  // Ends the subscriptions (the run inventory's cleanup); safe to call twice.
  void OnDestroy();

  // ---- [Damage] ---------------------------------------------------------------------------------
  void Damage(DamageContainer& dc, bool ignoreShield);
  // Body contact of an enemy.
  void DamagePlayer(Enemy& enemy, engine::Vector3 direction, DcFlags flags);
  void DamagePlayerExternal(float damage, float knockback, const engine::Vector3& direction, bool ignoreShield,
                            const std::string& damageSource, DcFlags flags, EDamageEffect damageEffect,
                            engine::Handle<Enemy> enemy) override;
  bool CanTakeDamage() const;
  // True when the hit is stopped.
  bool CheckStopDamage(DamageContainer& dc, bool ignoreShield);
  // Once: nothing when already dead.
  void KillPlayer();
  void PlayerDied();

  // ---- [Healing] --------------------------------------------------------------------------------
  // Hit points gained (overheal when at full health and allowed); nothing while bleeding. The
  // healing multiplier applies and fractions carry over to the next heal.
  int Heal(float amount, bool allowOverheal);

  // ---- [Tick] -----------------------------------------------------------------------------------
  void Tick();

  // ---- Queries ----------------------------------------------------------------------------------
  bool IsDead() const { return hp <= 0; }
  bool CanHeal() const { return hp > 0 && hp < maxHp; }
  bool CanLifesteal() const { return hp < maxHp || overheal < maxOverheal; }
  bool DamageCooldown() const { return damageCooldown > 0.1f; }
  float GetDamageCooldown() const;
  int GetCombinedHp() const;
  int GetCombinedMaxHp() const;
  float GetHpRatio() const { return static_cast<float>(hp) / static_cast<float>(maxHp); }
  bool WillDamageKill(const DamageContainer& dc, bool ignoreShield) const { return WillDamageKill(dc.damage, ignoreShield); }
  bool WillDamageKill(float damage, bool ignoreShield) const override;
  int GetMaxHp() const override { return maxHp; }

  // ---- [Maximum values] -------------------------------------------------------------------------
  void UpdateMaxValues();
  // 0 reads the HealthRegen stat.
  void UpdateRegenValues(float forceValue);
  void UpdateHealthRegen();

  // Handlers of the subscriptions.
  void OnStatUpdate(EStat stat);
  void OnLevelUp(int level);
  void OnPickup(Pickup* pickup);
  void OnEnemyDamaged(Enemy* enemy, DamageContainer& dc);

 private:
  float Stat(EStat stat) const;
  bool HasStatus(EStatusEffect effect) const;
  bool subscribed_ = false;
};
