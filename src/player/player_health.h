#pragma once
// The player's hit points, shield and overheal, and the one door through which damage reaches the
// player. One per run: the run's inventory makes it, ticks it in its physics step and cleans it up
// with the run. Hits are taken by the shield first (a shielded hit spends only shield, however
// large), then by overheal, then by hit points; a fraction of damage costs a whole point.
//
//   Damage: A_DamagePlayerCalled -> refused or stopped (aegis, evasion, time freeze, listeners)
//     -> items' BeforePlayerDamage -> thorns -> shield | overheal + hit points (ZaWarudo revives)
//     -> damage cooldown (body hits) -> shield recharge delay -> A_TakeDamage
//
// Index: [Constants] [State] [Events] [Seams] [Lifecycle] [Damage] [Healing] [Tick]
//        [Maximum values] [Falls]
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "core/data/damage_container.h"
#include "core/effects/status_effect_target.h"
#include "core/enums/stat.h"
#include "core/enums/status_effect.h"
#include "engine/core/event.h"
#include "engine/math/math.h"
#include "items/item_player.h"

class Enemy;
class Pickup;
class PlayerStatsNew;
class PlayerStatusEffects;
class ItemInventory;
class StatInventory;

// The aegis weapon's shield as health uses it: whether a charge is up, and spending one at the
// point a hit came from.
class IAegisShield {
 public:
  virtual ~IAegisShield() = default;
  virtual bool IsActive() const = 0;
  virtual void UseShield(engine::Vector3 blockPoint) = 0;
};

class PlayerHealth : public IStatusEffectTarget {
 public:
  // ---- [Constants] ------------------------------------------------------------------------------
  static constexpr int maxMaxHp = 50000;
  static inline const std::set<std::string>& selfDamageSources = ItemPlayer::selfDamageSources;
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
  static inline engine::Event<>& A_DamagePlayerCalled = ItemPlayer::A_DamagePlayerCalled;
  static inline engine::Event<> A_StoppedDamage;
  static inline engine::Event<DamageContainer&, bool>& A_CheckStopDamage = ItemPlayer::A_CheckStopDamage;
  static inline engine::Event<engine::Handle<Enemy>>& A_Evaded = ItemPlayer::A_Evaded;
  static inline engine::Event<PlayerHealth*, const DamageContainer&, bool>& A_TakeDamage = ItemPlayer::A_TakeDamage;
  static inline engine::Event<> A_Died;
  static inline engine::Event<> A_CooldownOver;
  static inline engine::Event<PlayerHealth*, float, bool>& A_Heal = ItemPlayer::A_Heal;
  static inline engine::Event<PlayerHealth*> A_MaxValuesChanged;
  static inline engine::Event<PlayerHealth*> A_OverhealUpdate;
  static inline engine::Event<Enemy*, int>& A_LifestealProc = ItemPlayer::A_LifestealProc;
  static inline engine::Event<int> A_LifestealHealing;

  // ---- [Seams] ----------------------------------------------------------------------------------
  // The player's aegis, installed by whoever holds the player's constant attacks; none while not
  // installed or while the player has no aegis.
  static inline std::function<IAegisShield*()> findAegisShield;
  // What health shows through the effects layer above it, installed there at boot; while one is
  // not installed nothing is shown. The shake is on the low motor.
  static inline std::function<void(std::string_view text, engine::Color color, engine::Vector3 position, float size)>
      popupText;
  static inline std::function<void(float intensity, float duration)> shakeController;
  static inline std::function<void()> playerLandHard;
  static inline std::function<void(Enemy& enemy, std::string_view damageSource)> enemyHitEffect;

  // ---- [Lifecycle] ------------------------------------------------------------------------------
  // Full hit points from the MaxHealth stat (at most maxMaxHp), no shield, regeneration from
  // HealthRegen; listens to stat updates, landings, pickups, enemy hits and level-ups.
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
  // True when the hit is stopped. In order: the aegis (a boss hit is only weakened, Athena's block
  // stops it, any other block leaves 5 % and at least 1), the evasion roll, time freeze, and the
  // A_CheckStopDamage listeners, who stop a hit by lowering it to 0.
  bool CheckStopDamage(DamageContainer& dc, bool ignoreShield);
  // The evasion roll of the damage formulas: a draw of the shared generator at most the player's
  // Evasion (never below 0).
  bool CheckEvade(engine::Handle<Enemy> enemy) const;
  // Thorns: the enemy that hit takes the player's whole Thorns (when at least 1) back.
  void Retaliate(const DamageContainer& dc);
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
  // Athena with her aegis up cannot be poisoned.
  bool IsPoisonWarded() const override;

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

  // ---- [Falls] ----------------------------------------------------------------------------------
  // A landing at `speed`: from JumpHeight + 30 on, (int)((speed - threshold) / (JumpHeight + 140) x
  // 80) + 10, less FallDamageReduction, and never the last hit point. Zoraziv, DodaVeVove and a
  // crouching player are spared on ramps only; Spaceman everywhere else.
  void OnPlayerLanded(float speed);
  // The fall damage a landing would ask for, before the stops and armour; 0 below the threshold.
  int FallDamage(float speed) const;
  bool IsExemptFromFallDamage() const;

 private:
  float Stat(EStat stat) const;
  bool HasStatus(EStatusEffect effect) const;
  IAegisShield* ActiveAegis() const;
  void UseAegis(const DamageContainer& dc, engine::Color color, std::string_view text);
  void Evade(const DamageContainer& dc);
  bool subscribed_ = false;
};
