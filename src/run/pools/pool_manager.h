#pragma once
// The stage's owner of object pools. One lives in each stage scene: when it starts it builds the
// fixed set of named pools below, and it builds keyed pools (per weapon, per hit-effect source, per
// enemy attack) on first use. Every pool has a cap on the objects it ever makes over the stage;
// once they are all out, a take yields nothing and the taker skips its effect. Timed pools take
// their objects back by themselves after a fixed time of game time (ReturnToPool).
//
// Other subsystems take from and return to the named pool fields directly; a field is empty until
// the manager has started, and a pool whose optional template is not set stays empty for good, so
// takers test the field first.
//
// Index: [Sizes] [Templates] [Named pools] [Keyed pools] [Operations]
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/enums/weapon.h"
#include "core/pools/pool_components.h"
#include "core/pools/stage_pools.h"
#include "enemies/enemy_special_attack.h"
#include "engine/core/core.h"

class AttackHit;
class DamageNumbers;
class ProjectileBase;
class WeaponAttack;
class WeaponBase;

class PoolManager : public engine::Component, public StagePools {
 public:
  using Template = engine::Handle<engine::GameObject>;
  using PoolPtr = StagePools::PoolPtr;

  // ---- [Sizes] -----------------------------------------------------------------------------------
  static inline int maxCritPrefabs = 20;
  static inline int maxSilver = 30;
  static inline int cursedHitsPoolSize = 20;
  static inline int charmPoolSize = 20;
  static inline int eatPoolSize = 10;
  static constexpr int rocketPoolSize = 200;
  int maxZorvPrefabs = 10;
  int maxBulletHitPrefabs = 20;
  int maxHitNumbers = 100;
  int maxLightningStrikes = 70;
  int maxFirefields = 50;
  int orbPoolSize = 200;
  int explosionPoolSize = 100;
  int maxWarningSpheres = 5000;
  int itemFxPoolSizes = 20;
  // Keyed pools of hit effects and of enemy attacks.
  static constexpr int projectileHitPoolSize = 20;
  static constexpr int projectileDonePoolSize = 10;
  static constexpr float projectileDoneTime = 0.5f;
  static constexpr int enemyAttacksPoolSize = 1024;
  static constexpr int enemyAttacksFxPoolSize = 256;

  static inline engine::Handle<PoolManager> Instance;

  // Parent of fresh damage numbers (configured).
  engine::Handle<engine::Transform> damageNumbersParent;

  // ---- [Templates] (configured scene data) -------------------------------------------------------
  Template xpPrefab, goldPrefab, silverPrefab, enemyPrefab, enemySpawnFxPrefab, damageNumbersPrefab,
      pickupEffectPrefab, goldBurstPrefab, critEffectPrefab, lightningStrikePrefab, footstepPrefab,
      enemyStatusSymbolsPrefab, defaultHitPrefab, powerupPrefab, warningTube, warningSphere, bullseye, poisonCloud,
      grandmaTonicFx, megaCritFx, spicyMeatballFx, chainLightningFx, freezeFx, firefield, rocket, explosionFx, zorvFx,
      executeFx, bulletHit, cursedHit, orb, ghost, angrySoul, charmFx, borgor, eat, bloodmark, cactusFx, tumbleweed,
      tumbleweedBreak, quinMaskFx, snekFx;

  // ---- [Named pools] in build order: StagePools' fields (core/pools/stage_pools.h) ------------------

  // ---- [Keyed pools] -----------------------------------------------------------------------------
  // The first two exist from construction; the other four are made on first use.
  std::unordered_map<EWeapon, PoolPtr> weaponAttackPools;
  std::unordered_map<EWeapon, PoolPtr> projectilePools;
  std::unique_ptr<std::unordered_map<std::string, PoolPtr>> projectileHitPools;
  std::unique_ptr<std::unordered_map<std::string, PoolPtr>> projectileDonePools;
  std::unique_ptr<std::unordered_map<std::string, PoolPtr>> enemyAttacksPools;
  std::unique_ptr<std::unordered_map<EEnemyAttack, PoolPtr>> enemyAttacksFxPools;

  PoolManager() = default;
  // Scene data copies the configuration only; pools and caches belong to the live manager.
  PoolManager(const PoolManager& other);

  // ---- [Operations] ------------------------------------------------------------------------------
  // A second manager in the scene destroys its own object and leaves the first in charge.
  void Awake() override;
  // Builds the named pools (after every object of the scene exists).
  void Start() override;

  // Nothing before the manager started or when the pool is used up. A fresh number without a
  // parent goes under damageNumbersParent, keeping its world position.
  DamageNumbers* GetDamageNumber();
  // From the pool of the weapon's kind, made on first use from the weapon's attack template.
  WeaponAttack* GetAttack(const WeaponBase& weaponBase);
  void ReturnAttack(WeaponAttack& weaponAttack);
  // From the pool of the attack's weapon, made on first use from the attack's projectile template.
  ProjectileBase* GetProjectile(const WeaponAttack& weaponAttack);
  void ReturnProjectile(const WeaponAttack& weaponAttack, engine::GameObject& projectile);
  // Keyed by source; the template of the first request for a source is the one used. An empty
  // template falls back to defaultHitPrefab; with neither, nothing.
  AttackHit* GetProjectileHit(const std::string& source, Template hitPrefab);
  // A timed effect keyed by the weapon's name (or the source text); nothing for an empty template.
  engine::GameObject* GetProjectileDoneFx(EWeapon eWeapon, Template hitPrefab);
  engine::GameObject* GetProjectileDoneFx(const std::string& source, Template hitPrefab);
  engine::GameObject* GetEnemyAttack(const EnemySpecialAttack& specialAttack);
  void ReturnEnemyAttack(EnemySpecialAttackPrefab& specialAttackPrefab);
  // No pool is made for an attack kind until one arrives with an effect template.
  engine::GameObject* GetEnemyAttackFx(const EnemySpecialAttackPrefab& enemyAttackPrefab);
  void ReturnEnemyAttackFx(EnemyAttackEffectPrefab& attackPrefab);

  // The shared actions and create operations of every pool here.
  static void OnTakeFromPool(engine::Handle<engine::GameObject>& go);
  static void OnReturnedToPool(engine::Handle<engine::GameObject>& go);
  static void OnDestroyPoolObject(engine::Handle<engine::GameObject>& go);
  // A copy of the template at the scene root while the pool's created count is below maxSize,
  // else nothing.
  static engine::Handle<engine::GameObject> CreatePooledItem(Template prefab, const GameObjectPool& pool, int maxSize);
  // The same, and a fresh copy gets a ReturnToPool (its template's own, else a new one) armed
  // with `time` and the pool.
  static engine::Handle<engine::GameObject> CreatePooledItemTimeout(Template prefab, const PoolPtr& pool, int maxSize,
                                                                    float time);

  // Builders: cap `maxObjects`, no timer, free-list capacity `freeCapacity` (cap when negative).
  static PoolPtr CreateObjectPool(Template prefab, int maxObjects, int freeCapacity = -1);
  // Timed: each copy returns itself `timeoutTime` seconds of game time after it was taken.
  static PoolPtr CreateObjectPoolTimeout(Template prefab, int maxObjects, float timeoutTime, int freeCapacity = 10);

 private:
  void BuildNamedPools();
  void InitializePoisonPool();
  const std::string& WeaponString(EWeapon eWeapon);

  template <class C>
  C* Cached(std::unordered_map<uint64_t, engine::Handle<C>>& cache, engine::GameObject& go);

  // Per-object component caches: each object's component is looked up once.
  std::unordered_map<uint64_t, engine::Handle<WeaponAttack>> weaponAttacksDict_;
  std::unordered_map<uint64_t, engine::Handle<ProjectileBase>> projectileDict_;
  std::unordered_map<uint64_t, engine::Handle<DamageNumbers>> damageNumbersDict_;
  std::unique_ptr<std::unordered_map<uint64_t, engine::Handle<AttackHit>>> attackHitsDict_;
  std::unique_ptr<std::unordered_map<EWeapon, std::string>> weaponStrings_;
  bool registered_ = false;
};
