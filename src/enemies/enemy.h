#pragma once
// One enemy of the stage: the component of one pooled enemy object. The enemy manager takes the
// object from the enemy pool, makes it a new enemy with InitEnemy, ticks it every physics step and
// every debuff tick, and forgets it when the object goes back to the pool. In between the enemy
// rises out of the ground, chases its target, takes hits and debuffs, may teleport ahead of a
// player who left it far behind, may sink away after its despawn time, and finally dies,
// dissolves and returns to the pool.
//
//   pooled -> InitEnemy -> Teleporting (rising) -> Default <-> Idle / FollowTarget
//     Default -> teleport: Teleporting (sink, move, rise) -> Default
//     Default -> despawn time: Teleporting (sink) -> pooled, without dying
//     any alive -> hp 0 / Kill / EnemyDied -> dissolving 0.3 s -> pooled
//     below the stage: boss-like -> teleported near the player; others -> pooled next frame
//
// Index: [Flags and states] [Template parts] [Per-life state] [Events] [Lifecycle]
//        [Damage intake] [Debuffs] [State changes] [Queries] [Internals]
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/enums/enemy.h"
#include "core/enums/status_effect.h"
#include "enemies/debuff_table.h"
#include "enemies/debuff_type.h"
#include "enemies/enemy_debuff.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/routines/routines.h"

struct EnemyData;
class EnemyDissolve;
class EnemyRenderer;
class EnemyMovementRb;
class EnemyStatusSymbols;
class SpecialAttackController;
namespace engine {
class CapsuleCollider;
class Material;
class Renderer;
class Rigidbody;
}  // namespace engine

// ---- [Flags and states] -------------------------------------------------------------------------
#define QR_EENEMYSTATE(X) \
  X(Default, 0)           /* free to act */                                 \
  X(Teleporting, 1)       /* rising, sinking or teleporting: no damage, no movement */ \
  X(Idle, 2)              /* performing a special attack; movement stopped */ \
  X(FollowTarget, 3)      /* moving to a follow point instead of the player */
QR_ENUM(EEnemyState, int32_t, QR_EENEMYSTATE)

class Enemy : public engine::Component {
 public:
  // One pending debuff application, applied at the end of the enemy's next physics step.
  struct AddDebuffContainer {
    EDebuff eDebuff = EDebuff::Poison;
    DamageContainer dc;
    bool hasDc = false;
    float duration = 0;
    int stacks = 0;
  };

  static constexpr int32_t kImportantFlags = 55;  // boss-like or elite
  static constexpr int32_t eliteChallengeFlags = 9;  // Elite and Challenge
  static constexpr float defaultTeleportTime = 0.75f;
  static constexpr float bossTeleportTime = 2.0f;
  static constexpr float flashTime = 0.08f;       // s the model stays white after a hit
  static constexpr float flashInterval = 0.14f;   // s after a flash before the next may start
  static constexpr float eliteScaleMultiplier = 1.5f;
  static constexpr float basePowerupDropChance = 0.01f;
  static constexpr float fallCheckInterval = 5.0f;
  static constexpr float boomerExplodeDistance = 5.0f;
  static constexpr int spawnPositionAttempts = 50;
  // Miniboss hp factors of a stage's first four miniboss events; later ones use 1.
  static constexpr float minibossHpFactors[4] = {3, 9, 20, 40};

  // ---- [Template parts] (set in the enemy template) ---------------------------------------------
  engine::Handle<engine::Renderer> renderer;  // the model, child of the root; its position is the feet
  engine::Handle<engine::Rigidbody> rb;
  engine::Handle<engine::CapsuleCollider> collider;
  engine::Handle<EnemyMovementRb> enemyMovement;
  engine::Handle<EnemyDissolve> dissolve;
  engine::Handle<EnemyRenderer> enemyRenderer;     // debuff tint and invulnerability rim
  engine::Handle<engine::Material> whiteMaterial;  // the hit flash
  engine::Handle<engine::Material> baseMaterial;   // the kind's look; the renderer's material at first spawn

  // ---- [Per-life state] (written by InitEnemy unless noted) -------------------------------------
  const EnemyData* enemyData = nullptr;  // registry asset; lives as long as the program
  uint32_t id = 0;                       // given by the enemy manager, unique within a stage
  int waveNumber = 0;                    // id of the summoner that spawned it
  EEnemyFlag enemyFlag = EEnemyFlag::None;
  EEnemyState state = EEnemyState::Default;
  float hp = 0;
  float maxHp = 0;
  float armor = 0;  // share of a hit removed by armour: 0 none, 0.99 = 99 %
  int armorCurrent = 0, armorMax = 0;     // armour pips shown by the health bar
  engine::Handle<engine::Rigidbody> target;       // what it chases: the player's physics body
  engine::Handle<engine::Transform> followTarget;  // in state FollowTarget
  float spawnedAtTime = 0;
  float despawnAtTime = 0;  // 0, or when it sinks away (set by its first accepted hit)
  float speedMultiplier = 1;
  float extraKnockbackRes = 0;
  float echoDamage = 0;  // damage banked by an active Echo debuff
  bool isInvulnerable = false;
  bool isDyingNextFrame = false;
  bool deathFunctionCalled = false;
  bool allowSpecialAttacks = true;
  std::shared_ptr<SpecialAttackController> specialAttackController;  // none without special attacks
  float meshHeight = 0, meshRadius = 0.5f;  // metres, scaled model height and horizontal diameter
  float teleportTime = defaultTeleportTime;  // s of one sink or rise
  float startTeleportThresholdDistance = 0;  // m beyond which it may teleport
  float teleportCheckInterval = 5, nextTeleportTimeCheck = 0;
  float lastTeleportTime = -1e9f;  // survives across lives
  float minStayAtDistance = 0, maxStayAtDistance = 0;  // m, the band a ranged kind keeps
  float nextVerifyTime = 0;  // next fall check
  bool flashing = false;
  float stopFlashTime = 0, readyToFlashTime = 0;
  engine::Handle<EnemyStatusSymbols> statusSymbols;

  // Active and pending debuffs in slot order (see SlotOrderTable): the tint follows the first
  // active entry, and pending ones apply in the order they were first asked for.
  SlotOrderTable<EDebuff, std::shared_ptr<EnemyDebuff>> debuffs;  // active
  SlotOrderTable<EDebuff, AddDebuffContainer> debuffsToAdd;       // pending
  SlotOrderTable<EDebuff, bool> debuffsToRemove;                   // removed at the next debuff tick
  std::map<EDebuff, int> debuffCounts;                       // crowd-control applications this life

  // ---- [Events] ----------------------------------------------------------------------------------
  static inline engine::Event<Enemy*> A_EnemySpawned;            // end of InitEnemy, before registration
  static inline engine::Event<Enemy*> A_TargetOfInterestSpawn;  // right after, boss-like only
  static inline engine::Event<Enemy*, int, int> A_ArmorChanged; // current and max pips
  static inline engine::Event<Enemy*> A_HealthChange;           // hp raised outside damage
  static inline engine::Event<Enemy*, bool> A_InvulnerableChanged;
  static inline engine::Event<Enemy*, DamageContainer&> A_Damage;     // every accepted hit
  static inline engine::Event<Enemy*, DamageContainer&> A_EnemyDied;  // once per life
  static inline engine::Event<Enemy*> A_EnemyReleasedFromPool;
  engine::Event<Enemy*, DamageContainer&> A_DamageNonStatic;  // this enemy's accepted hits
  engine::Event<EDebuff> A_DebuffAdded;
  engine::Event<EDebuff> A_DebuffRemoved;

  // Hooks of the stage's effect hub, installed while the hub lives: damage numbers for a hit, the
  // exploding-spider sequence, and whether the hub is exploding this enemy right now.
  static inline std::function<void(DamageContainer&, Enemy&)> showDamageNumbers;
  static inline std::function<void(Enemy&)> explodeEnemy;
  static inline std::function<bool(const Enemy&)> isBeingExploded;
  // A floating text at a world point (text, colour, position, size).
  static inline std::function<void(const std::string&, engine::Color, engine::Vector3, int)> showPopupText;
  // Whether hits flash the model white (the visuals setting); installed by the save manager's
  // owner. Not installed: no flash.
  static inline std::function<bool()> damageFlashEnabled;
  // The stage player's on-hit items for a hit on an enemy. The items sit above the enemies, so the
  // run layer installs this at boot; not installed: no player items, no procs.
  static inline std::function<void(DamageContainer&)> runPlayerOnHitItems;

  Enemy() = default;
  // Copies take the template parts only; every per-life field starts fresh.
  Enemy(const Enemy& other);

  // ---- [Lifecycle] -------------------------------------------------------------------------------
  // Makes the pooled object a new enemy standing on `pos`, in the order the listeners rely on:
  // A_ArmorChanged(0, 0) first, A_EnemySpawned and A_TargetOfInterestSpawn last.
  void InitEnemy(uint32_t newId, const EnemyData& data, engine::Vector3 pos, int wave, EEnemyFlag flag,
                 bool canBeElite, float extraSizeMultiplier);
  // The physics step, from the enemy manager's pass; nothing while the object is inactive.
  void MyFixedUpdate();
  // Asks the cache for what MyFixedUpdate reads, in stages (0 first, 2 last) a few enemies ahead.
  void PrefetchStep(int stage) const;
  // The 0.5 s debuff tick from the enemy manager.
  void DebuffTick();
  // A hit of hp + 1 with no procs: every intake rule applies, so armour, invulnerability, rising
  // and an Echo bank can all leave the enemy alive.
  void Kill(const std::string& damageSource);
  // Once per life: hp 0, off the enemy layer, stopped, dissolving, A_EnemyDied(this, dc).
  void EnemyDied(DamageContainer& dc);
  void EnemyDied();
  void DiedNextFrame();
  // Back to the pool: inactive, debuffs cleared, A_EnemyReleasedFromPool. Once per life; later
  // calls in the same life do nothing.
  void ReleaseToPool();
  void ReleaseToPoolNextFrame();
  // Rises (without sinking first) at a spawn point near the player.
  void TeleportToPlayer();
  void StartTeleporting(engine::Vector3 toPosition, bool skipStart);

  // ---- [Damage intake] ---------------------------------------------------------------------------
  // The player's hits; `dc.damage` is scaled in place, so later readers see the final amount. The
  // on-hit items run for a proc coefficient above 0 even when the hit itself was refused.
  void DamageFromPlayerWeapon(DamageContainer& dc);
  void DamageFromPlayerOther(DamageContainer& dc);
  // Kill zones, hazards and scripts: the same intake without on-hit procs.
  void DamageExternal(DamageContainer& dc);
  void Damage(DamageContainer& dc);
  bool CanTakeDamage() const { return hp > 0 && state != EEnemyState::Teleporting && !isInvulnerable; }

  // ---- [Debuffs] ---------------------------------------------------------------------------------
  // Queues a debuff; further requests before it applies add their stacks and keep the longer
  // duration. `dc` may be absent. Nothing for an invulnerable enemy.
  void AddDebuff(EDebuff eDebuff, const DamageContainer* dc, float duration, int stacks);
  void RemoveDebuff(EDebuff debuff, bool fromDeath);
  bool HasDebuff(EDebuff debuff) const { return debuffs.count(debuff) != 0; }
  void ClearAllDebuffs();
  void QueueClearAllDebuffs();
  void ReleaseEcho();
  // Charm has no debuff object: only its application is announced. The enemy keeps the player as
  // its target and steers in the charmed state; a short charm effect marks its head.
  void Charm(const DamageContainer* dc, float duration);

  // ---- [State changes] ---------------------------------------------------------------------------
  void StartSpecialAttack();
  void EndSpecialAttack();
  void FollowTarget(engine::Transform* t);
  void MakeInvulnerable(bool invulnerable);
  void SetArmor(float newArmor, int current, int max);
  void Heal(int amount);
  // hp x f becomes hp and max hp (not finite: the largest float; negative: 0).
  void SetSwarmMultiplierHp(float f);
  void SetMinibossGoon(float newHp);
  void SetDiagnosticHealth(float value) { hp = value; }
  void SetBoss();
  void SetSummonerMiniboss();
  void MakeChallenge() { CheckStatusSymbols(); }
  void DisableSpecialAttacks() { allowSpecialAttacks = false; }
  void MakeWhite();
  void SetSpeedMultiplier(float f) { speedMultiplier = f; }
  void Freeze();
  void UnFreeze();
  void FindTarget();
  // The charm ends: the player as target again and the movement's normal state.
  void ReleaseCharm();
  void ResetMaterial();
  // The model back at unit scale.
  void CheckScale();

  // ---- [Queries] ---------------------------------------------------------------------------------
  bool IsElite() const { return HasFlag(enemyFlag, EEnemyFlag::Elite); }
  bool IsBoss() const { return (enemyFlag & EEnemyFlag::AnyBoss) != EEnemyFlag::None; }
  bool IsStageBoss() const { return HasFlag(enemyFlag, EEnemyFlag::StageBoss); }
  bool IsChallenge() const { return HasFlag(enemyFlag, EEnemyFlag::Challenge); }
  bool IsFinalBoss() const { return HasFlag(enemyFlag, EEnemyFlag::FinalBoss); }
  bool IsEliteChallenge() const { return (engine::EnumUnderlying(enemyFlag) & eliteChallengeFlags) == eliteChallengeFlags; }
  bool IsImportantEnemy() const { return (engine::EnumUnderlying(enemyFlag) & kImportantFlags) != 0; }
  bool IsTeleporting() const { return state == EEnemyState::Teleporting; }
  bool IsDead() const { return hp <= 0; }
  bool IsDeadOrDyingNextFrame() const { return hp <= 0 || isDyingNextFrame; }
  float GetHpRatio() const { return maxHp > 0 ? hp / maxHp : 0; }
  int GetXp() const;
  int GetMoney() const { return 1; }
  float GetPowerupDropChance() const { return basePowerupDropChance; }
  float GetExtraKnockback() const { return extraKnockbackRes; }
  float GetHeight() const { return meshHeight; }
  // 0 inside a ranged kind's stay band; else the kind's scaled speed x speedMultiplier, x 1.1 for
  // challenge enemies.
  float GetSpeed() const;
  bool CanMove() const;
  bool IsRunningFromPlayer() const;
  bool IsStationary() const;
  engine::Vector3 GetCenterPosition() const;
  engine::Vector3 GetFeetPosition() const;
  engine::Vector3 GetHeadPosition() const { return GetCenterPosition() + engine::Vector3::up * (0.7f * meshHeight); }
  engine::Vector3 GetBottomPosition() const { return GetCenterPosition() - engine::Vector3::up * (0.5f * meshHeight); }
  engine::Vector3 GetGroundCheckPosition() const { return GetBottomPosition() + engine::Vector3::up * 0.25f; }
  // Lives since the object was made; a scheduled release or death belongs to one life only.
  uint32_t life() const { return life_; }
  bool isReleased() const { return released_; }

  void Update() override;
  void OnDestroy() override;

 private:
  // ---- [Internals] -------------------------------------------------------------------------------
  void RunOnHitProcs(DamageContainer& dc);
  void TryTeleport();
  void CheckStatusSymbols();
  void FlashEnd();
  void ApplyQueuedDebuffs();
  void OnDissolveFinished();
  void OnPause(bool paused);
  void OnStatusEffectAdded(EStatusEffect effect, bool isNew);
  void OnStatusEffectRemoved(EStatusEffect effect);
  void SubscribeWorldEvents();
  bool PlayerHasTimeFreeze() const;
  engine::Routine TeleportRoutine(engine::Vector3 toPosition, bool skipStart);
  engine::Routine DespawnRoutine();
  void StartDespawn();
  void SetRendererLocalPosition(engine::Vector3 p);

  uint32_t life_ = 1;
  bool released_ = false;          // between ReleaseToPool and the next InitEnemy
  uint32_t releaseScheduledLife_ = 0;   // ReleaseToPoolNextFrame for this life (0: none)
  int releaseFrame_ = 0;
  uint32_t deathScheduledLife_ = 0;     // DiedNextFrame for this life (0: none)
  int deathFrame_ = 0;
  bool subscribed_ = false;
  engine::RoutineHandle teleportRoutine_;
  engine::Vector3 rendererRestPosition_;  // the model's local position while not sunk
  std::vector<AddDebuffContainer> toAddBuffer_;
  std::vector<std::shared_ptr<EnemyDebuff>> tickBuffer_;
  std::vector<EDebuff> removeBuffer_;
};
