#pragma once
// Passives that hook into combat: marks that make the next hit explode (Bullseye), an absorbed hit
// that strikes back (Flex), poison that spreads from the dead (Plague), an execution of an evaded
// attacker (Shadowstep) and a zap charged by walking (Zap). Their own damage goes through the
// enemy's DamageFromPlayerOther and guards against setting itself off again.
#include <map>
#include <string>

#include "core/data/damage_container.h"
#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/math.h"
#include "items/passives/passive_ability.h"

class Enemy;

// The pooled marker over a marked enemy: it sits at the enemy's centre facing the camera, spins
// 90 degrees a second, and goes back to its pool when its time is up or its enemy dies or leaves.
class BullseyeMarker : public engine::Component {
 public:
  engine::Handle<Enemy> markedEnemy;
  float doneAtTime = 0;  // game time

  void Set(Enemy* enemy, float duration);
  void Cleanup();
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnEnemyGone(Enemy* enemy);
  void OnEnemyDied(Enemy* enemy, DamageContainer& dc);
  float spin_ = 0;  // degrees
};

class PassiveAbilityBullseye : public PassiveAbility {
 public:
  PassiveAbilityBullseye() : PassiveAbility(EPassive::Bullseye), reuseDc(0, damageSource) {}
  float critDamagePerLevel = 0.01f;
  float markCooldown = 5;
  float markDuration = 30;
  float explosionRadius = 10;
  float maxExplosionRadius = 40;
  float explosionDamage = 1;
  float cooldownReductionPerLevel = 0.04f;
  static inline const float minCooldown = 0.75f;
  static inline const float maxCooldown = 5;
  static inline const std::string damageSource = "Bullseye";
  static constexpr int MAX_MARKERS = 20;
  DamageContainer reuseDc;
  float markReadyAtTime = 0;
  bool isExplosionDamage = false;
  // Stage scope: enemy -> game time its mark ends; made anew by Init and at every stage start.
  static inline std::map<const Enemy*, float> markedEnemies;

  void Init() override;
  void Cleanup() override;
  void Reset();
  static bool IsMarkedEnemy(const Enemy* enemy);
  // The explosion's radius for the player's size.
  float ExplosionRadius() const;
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;

 private:
  void OnEnemySpawned(Enemy* enemy);
  void OnEnemyReleased(Enemy* enemy);
  void OnEnemyDamaged(Enemy* enemy, DamageContainer& dc);
  void OnStageStarted() { Reset(); }
};

class PassiveAbilityFlex : public PassiveAbility {
 public:
  PassiveAbilityFlex() : PassiveAbility(EPassive::Flex), reuseDc(1, damageSource) {}
  float damagePerFlex = 0.025f;
  float cooldownReductionPerLevel = 0.2f;
  float radius = 10;
  static inline const std::string damageSource = "Flex";
  // Run scope, set again by Init: the cooldown the level gives and when the next flex is ready.
  static inline float cooldown = 12;
  static inline const float minCooldown = 4;
  static inline const float maxCooldown = 12;
  static inline float flexReadyAtTime = 0;  // game time
  // True when it has recharged, false when it is used; the player's model shows the ready state.
  static inline engine::Event<bool> A_FlexReady;
  DamageContainer reuseDc;
  int stacks = 0;  // flexes so far; each adds damagePerFlex for good
  bool canFlex = false;

  void Init() override;
  void Cleanup() override;
  void Tick() override;
  static bool HasFlex();
  void UseFlex();
  float GetDamage() const;
  float GetKnockback() const;
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;

 private:
  void OnCheckStopDamage(DamageContainer& dc, bool shieldDamage);
};

class PassiveAbilityPlague : public PassiveAbility {
 public:
  PassiveAbilityPlague() : PassiveAbility(EPassive::Plague) {}
  int levelsPerStack = 5;
  float radius = 4;
  float maxRadius = 12;          // not read: the radius does not grow with the level
  float radiusPerLevel = 0.05f;  // not read
  float duration = 4;
  float poisonDamagePerLevel = 0.01f;

  void Init() override;
  void Cleanup() override;
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;

 private:
  void OnEnemyDied(Enemy* enemy, DamageContainer& dc);
};

class PassiveAbilityShadowstep : public PassiveAbility {
 public:
  PassiveAbilityShadowstep() : PassiveAbility(EPassive::Shadowstep), reuseDc(0.1f, damageSource) {}
  float evadePerLevel = 0.005f;
  static inline const std::string damageSource = "Shadowstep";
  DamageContainer reuseDc;

  void Init() override;
  void Cleanup() override;
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;

 private:
  void OnEvaded(engine::Handle<Enemy> enemy);
};

// Walking charges it (0.006 a unit, sampled every 0.5 s); a full charge zaps the enemies around
// the next enemy hit. The charge carries over between stages.
class PassiveAbilityZooma : public PassiveAbility {
 public:
  PassiveAbilityZooma() : PassiveAbility(EPassive::Zap), reuseDc(1, damageSource) {}
  float attractionAddPerLevel = 0.02f;
  float chargePerMeter = 0.006f;
  float checkInterval = 0.5f;
  static inline const std::string damageSource = "Zap";
  DamageContainer reuseDc;
  float nextCheckTime = 0;
  engine::Vector3 lastPos;      // the first sample measures from the origin
  float accumulatedCharge = 0;  // 0 .. 1

  void Init() override;
  void Cleanup() override;
  void Tick() override;
  float GetDamage() const;
  float GetProgress() const { return accumulatedCharge; }
  std::string GetDescription(const std::string& localizedDescription) const override;

 protected:
  void OnLevelup(int level) override;

 private:
  void OnEnemyDamaged(Enemy* enemy, DamageContainer& dc);
};
