#pragma once
// What the items and passives need of the run's player. The player sits above the items, so the
// run layer installs the calls at boot (not installed, no player: 0, false and nothing), and the
// player's events that items listen to are declared here or reached through pointers to the
// player's own events, which the boot sets (none: nobody subscribes).
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/enums/damage.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

class Enemy;
class PlayerHealth;
class PlayerMovement;
struct DamageContainer;

struct ItemPlayer {
  static inline std::function<float()> maxHp;
  static inline std::function<float()> baseDamage;
  // Heals the stage player (healing multipliers and bleeding apply there).
  static inline std::function<void(float amount, bool allowOverheal)> heal;
  static float MaxHp() { return maxHp ? maxHp() : 0.0f; }
  static void Heal(float amount, bool allowOverheal) {
    if (heal) heal(amount, allowOverheal);
  }
  static float BaseDamage() { return baseDamage ? baseDamage() : 0.0f; }

  // The enemy whose hit earned the player lifesteal points, and the points (PlayerHealth raises
  // it as its A_LifestealProc).
  static inline engine::Event<Enemy*, int> A_LifestealProc;

  // The player's health and movement events, declared here so items can answer them; the player's
  // classes raise them under their own names (PlayerHealth::A_TakeDamage is this A_TakeDamage).
  // First thing in every call of the damage entry, before any check.
  static inline engine::Event<> A_DamagePlayerCalled;
  // Inside the stop check, after the aegis, the evasion roll and time freeze: a hit whose damage is
  // 0 or less afterwards is stopped.
  static inline engine::Event<DamageContainer&, bool> A_CheckStopDamage;
  static inline engine::Event<engine::Handle<Enemy>> A_Evaded;
  // A hit with damage above 0 was applied (never for refused, stopped or zero hits).
  static inline engine::Event<PlayerHealth*, const DamageContainer&, bool> A_TakeDamage;
  // Hit points or overheal rose (amount), or the shield recharged this step (isShield).
  static inline engine::Event<PlayerHealth*, float, bool> A_Heal;
  static inline engine::Event<PlayerMovement*> A_Jumped;  // every jump, air jumps included
  // true on every floor-contact step; false when grounded ends and on every later airborne step.
  static inline engine::Event<bool> A_Grounded;
  // Hits the player deals itself: no shield recharge delay, and the golden shield pays little.
  static inline const std::set<std::string> selfDamageSources{"Kevin", "HealthRegen"};

  // The player's own events, as pointers the boot sets (process scope).
  static inline engine::Event<int>* levelUpEvent = nullptr;  // PlayerXp::A_LevelUp
  static inline engine::Event<DamageContainer&, bool>* checkStopDamageEvent =
      nullptr;  // PlayerHealth::A_CheckStopDamage
  static inline engine::Event<engine::Handle<Enemy>>* evadedEvent = nullptr;  // PlayerHealth::A_Evaded
  static inline engine::Event<PlayerHealth*, const DamageContainer&, bool>* takeDamageEvent =
      nullptr;  // PlayerHealth::A_TakeDamage

  // The run's level, health (current plus overheal over maximum plus overheal) and gold.
  static inline std::function<int()> level;
  static inline std::function<int()> combinedHp;
  static inline std::function<int()> combinedMaxHp;
  static inline std::function<float()> gold;
  static inline std::function<bool()> isDead;
  static inline std::function<int()> hp;  // hit points, without overheal and shield
  // Below full hit points or below full overheal.
  static inline std::function<bool()> canLifesteal;
  // The health's external damage entry (PlayerHealth::DamagePlayerExternal).
  static inline std::function<void(float damage, float knockback, engine::Vector3 direction, bool ignoreShield,
                                   const std::string& damageSource, DcFlags flags, EDamageEffect damageEffect,
                                   engine::Handle<Enemy> enemy)>
      damagePlayerExternal;
  // The stage player's position; none without one.
  static inline std::function<std::optional<engine::Vector3>()> position;
  // The player model's facing (horizontal, normalised); forward without a model.
  static inline std::function<engine::Vector3()> facing;
  static inline std::function<bool()> jumpHeld;  // the jump action is held

  // The player's movement: its body, what it wants and where it stands.
  static inline std::function<engine::Rigidbody*()> body;
  static inline std::function<engine::Vector3()> wishDir;
  static inline std::function<bool()> grounded;
  static inline std::function<engine::Vector3()> groundNormal;
  static inline std::function<float()> speedHorizontal;  // units per second
  static inline std::function<float()> maxSpeed;         // the movement's maximum, with its multiplier
  static inline std::function<float()> baseMoveSpeed;    // the maximum before the move-speed multiplier
  static inline std::function<bool()> canFloat;
  static inline std::function<float()> fallSpeed;  // vertical velocity at the start of the step
  static inline std::function<void(bool)> setDashing;
  static inline std::function<bool()> isDashing;

  // What the content items' scripts are told of the player and may grant it.
  struct Health {
    int hp = 0, maxHp = 0;
    float shield = 0, maxShield = 0;
  };
  static inline std::function<std::optional<Health>()> health;         // none without a stage player's health
  static inline std::function<bool(const PlayerHealth*)> isOwnHealth;  // the run inventory's own health
  static inline std::function<bool()> hasInventory;                    // a player with its run inventory
  static inline std::function<bool()> hasXp;                           // ... whose experience exists
  static inline std::function<void(int)> addXp;                        // PlayerInventory::AddXp
  static inline std::function<void(int)> changeGold;                   // PlayerInventory::ChangeGold

  static std::optional<Health> PlayerHealthValues() { return health ? health() : std::nullopt; }
  static bool IsOwnHealth(const PlayerHealth* h) { return h && isOwnHealth && isOwnHealth(h); }
  static bool HasInventory() { return hasInventory && hasInventory(); }
  static bool HasXp() { return hasXp && hasXp(); }
  static void AddXp(int amount) {
    if (addXp) addXp(amount);
  }
  static void ChangeGold(int amount) {
    if (changeGold) changeGold(amount);
  }

  static int Level() { return level ? level() : 0; }
  static int CombinedHp() { return combinedHp ? combinedHp() : 0; }
  static int CombinedMaxHp() { return combinedMaxHp ? combinedMaxHp() : 0; }
  static float Gold() { return gold ? gold() : 0.0f; }
  static bool IsDead() { return isDead && isDead(); }
  static int Hp() { return hp ? hp() : 0; }
  static bool CanLifesteal() { return canLifesteal && canLifesteal(); }
  static void DamagePlayerExternal(float damage, float knockback, engine::Vector3 direction, bool ignoreShield,
                                   const std::string& damageSource, DcFlags flags, EDamageEffect damageEffect,
                                   engine::Handle<Enemy> enemy) {
    if (damagePlayerExternal)
      damagePlayerExternal(damage, knockback, direction, ignoreShield, damageSource, flags, damageEffect, enemy);
  }
  static std::optional<engine::Vector3> Position() { return position ? position() : std::nullopt; }
  static engine::Vector3 Facing() { return facing ? facing() : engine::Vector3(0, 0, 1); }
  static bool JumpHeld() { return jumpHeld && jumpHeld(); }
  static engine::Rigidbody* Body() { return body ? body() : nullptr; }
  static engine::Vector3 WishDir() { return wishDir ? wishDir() : engine::Vector3(); }
  static bool Grounded() { return grounded && grounded(); }
  static engine::Vector3 GroundNormal() { return groundNormal ? groundNormal() : engine::Vector3(); }
  static float SpeedHorizontal() { return speedHorizontal ? speedHorizontal() : 0.0f; }
  static float MaxSpeed() { return maxSpeed ? maxSpeed() : 0.0f; }
  static float BaseMoveSpeed() { return baseMoveSpeed ? baseMoveSpeed() : 0.0f; }
  static bool CanFloat() { return canFloat && canFloat(); }
  static float FallSpeed() { return fallSpeed ? fallSpeed() : 0.0f; }
  static void SetDashing(bool on) {
    if (setDashing) setDashing(on);
  }
  static bool IsDashing() { return isDashing && isDashing(); }

  // Every call above, as MissingRunHooks names them; empty when the boot installed them all.
  static std::vector<const char*> Missing();
  static void Reset();
};
