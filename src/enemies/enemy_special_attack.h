#pragma once
// Enemy special attacks: the authored record, the pooled attack object every attack kind derives
// from, its pooled effect, the warning circle that fills before a strike, and the controller that
// picks an enemy's attacks.
//
// Index: [Records] [Attack objects] [Effects] [Warning circle] [Controller]
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "engine/text/enum.h"

class Enemy;

#define QR_EENEMYATTACK(X)                                                                                  \
  X(RootSpikes, 0)                                                                                          \
  X(StoneSpikes, 1)                                                                                         \
  X(PoisonSpikes, 2) X(PoisonSpikeProjectiles, 3) X(CactusProjectile, 4) X(SandPillar, 5) X(BanditSlice, 6) \
      X(SniperShot, 7) X(GroundSlam, 8) X(MudSplash, 9) X(GhostBoss, 10) X(GhostBossSpike, 11)              \
          X(BonePillar, 12)
QR_ENUM(EEnemyAttack, int32_t, QR_EENEMYATTACK)

// ---- [Records] ----------------------------------------------------------------------------------

// One authored special attack of an enemy kind (read-only at run time).
struct EnemySpecialAttack {
  bool isEnabled = true;                            // authoring flag; the game does not read it
  int priority = 0;                                 // lower values are tried first
  std::string attackName;                           // key of the pool of this attack's objects
  engine::Handle<engine::GameObject> attackPrefab;  // the attack object's template
  float attackChargeTime = 1;           // s of warning before the strike; also the look-ahead of aims
  float attackRadius = 2;               // m
  float attackCooldown = 5;             // s after use
  float attackCooldownMax = 0;          // above attackCooldown: the cooldown is uniform in between
  float initialCooldown = 0;            // s after the spawn before the attack is ready
  float duration = 0;                   // s, continuous attacks
  float nextSpecialAttackCooldown = 1;  // s after an attack before the next choice
  float triggerDistance = 20;           // m to the target at most
  float endLag = 0;                     // s in the attack state after the charge
  float damageMultiplier = 1;
  // Authoring: the attack object's kind (the name of its component type) with the kind's own
  // numbers, and its effect, from which the registry builds the templates.
  std::string kind;
  EEnemyAttack eAttack = EEnemyAttack::RootSpikes;
  std::map<std::string, float, std::less<>> kindFields;
  struct Effect {
    bool present = false;
    float aliveTime = 1;                  // s
    engine::Color color{1, 1, 1, 1};
    engine::ClipCurve scaleCurve;         // uniform scale factor over the normalised time
    float scaleDuration = 1;              // s the curve spans
  } effect;

  // The enemy's scaled damage x damageMultiplier.
  float GetDamage(const Enemy& enemy) const;
};

// The attack records by name: an enemy kind lists the names of its attacks, and the attack kinds
// register their records (with their templates) before the stage spawns enemies.
class EnemySpecialAttackPrefab;

class SpecialAttackRegistry {
 public:
  // Adds the kind's component to a new attack template and sets it up from the record's numbers.
  using KindFactory = std::function<EnemySpecialAttackPrefab*(engine::GameObject& root, const EnemySpecialAttack& record)>;

  // The registry completes a record's templates (below), so it takes records it may write.
  static void Register(std::shared_ptr<EnemySpecialAttack> attack);
  // None when no attack of that name is registered. A record without a template whose kind is
  // registered gets its templates here (again after an engine reset destroyed them).
  static std::shared_ptr<const EnemySpecialAttack> Find(const std::string& attackName);
  static void Clear();
  static bool Contains(const std::string& attackName) { return attacks_.count(attackName) > 0; }

  // What a kind's own number may hold: a flag (true/false), a whole number, a count (whole, 0 or
  // more), a time or size (0 or more), or any number.
  enum class FieldRule { Flag, Whole, Count, NonNegative, Number };
  struct KindField {
    std::string name;
    FieldRule rule = FieldRule::Number;
  };
  struct Kind {
    KindFactory factory;
    std::vector<KindField> fields;  // the only names a record of the kind may give
    bool dividesByChargeTime = false;  // its records need a charge time above 0
  };

  // The attack kinds register themselves by their component type's name; a record of a kind that
  // has not registered stays without a template, and the controller passes it over. The content
  // loader checks a registered kind's records against its fields.
  static void RegisterKind(const std::string& kind, KindFactory factory, std::vector<KindField> fields = {},
                           bool dividesByChargeTime = false);
  static void ClearKinds();
  static const Kind* FindKind(std::string_view kind);
  // The kind names attack records may use.
  static bool IsKnownKind(std::string_view kind);
  // A record's own number, or `fallback` when the record does not give it.
  static float Field(const EnemySpecialAttack& record, std::string_view name, float fallback);

 private:
  static void BuildTemplates(EnemySpecialAttack& record);
  static inline std::map<std::string, std::shared_ptr<EnemySpecialAttack>, std::less<>> attacks_;
  static inline std::map<std::string, Kind, std::less<>> kinds_;
};

// ---- [Attack objects] ---------------------------------------------------------------------------

class CircleWarning;
class TubeWarning;

// The base of every pooled attack object. A kind overrides Init (and may override OnEnemyDied);
// it ends each use through ReturnToPool, at once or after a wait.
class EnemySpecialAttackPrefab : public engine::Component {
 public:
  engine::Handle<engine::GameObject> attackEffectPrefab;  // the strike's effect; may be empty
  EEnemyAttack eAttack = EEnemyAttack::RootSpikes;        // key of its effect pool
  engine::Handle<Enemy> enemy;                            // the attacker, set at each use
  engine::Handle<CircleWarning> circleWarning;            // the latest warning circle placed
  bool isActive = false;                                  // between its start and its return
  std::shared_ptr<const EnemySpecialAttack> specialAttack;

  // The pool manager sits above the enemies: the run layer installs these at boot. Not installed:
  // no attack objects and no effects, and a return deactivates the object.
  static inline std::function<engine::GameObject*(const EnemySpecialAttack&)> takeAttackObject;
  static inline std::function<void(EnemySpecialAttackPrefab&)> returnAttackObject;
  static inline std::function<engine::GameObject*(const EnemySpecialAttackPrefab&)> takeAttackEffect;

  EnemySpecialAttackPrefab() = default;
  EnemySpecialAttackPrefab(const EnemySpecialAttackPrefab& other)
      : engine::Component(other), attackEffectPrefab(other.attackEffectPrefab), eAttack(other.eAttack) {}

  // Starts the attack; every kind overrides it (the base starts nothing).
  virtual void Init() {}
  // The attacker went back to its pool: this object returns at once and its routines stop; the
  // warnings it placed are objects of their own and still strike when full.
  virtual void OnEnemyDied(Enemy* released);

  // A warning circle of the attack's radius, filling over its charge time, at `pos`; `complete`
  // runs when it is full. None when the stage has no warning circles.
  CircleWarning* CreateWarningSphere(engine::Vector3 pos, std::function<void()> complete);
  // A warning tube of the attack's radius and `distance` long from `pos` along `dir`, filling over
  // the charge time; false when the stage has no tube to give (a shot kind then stops placing).
  bool CreateWarningHitscan(engine::Vector3 pos, engine::Vector3 dir, float distance,
                            std::function<void()> complete, TubeWarning** placed = nullptr);
  engine::GameObject* GetEffectPrefab() const;
  // BypassEvade | BossDamage, and FinalBossDamage for the final boss and the ghost king.
  DcFlags GetDamageFlags() const;
  // Only while in use: not active any more, a pending delayed return dropped, back to its pool.
  void ReturnToPool();
  // ReturnToPool after `seconds` of game time (a later or earlier return replaces it).
  void ReturnToPoolAfter(float seconds);
  // A wait of `time` seconds of game time: the frames' game deltas summed (0 while paused).
  static engine::Routine WaitForSecondsCustom(float time);

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine DelayedReturn(float seconds);
  engine::RoutineHandle delayedReturn_;
  bool subscribed_ = false;
};

// ---- [Effects] ----------------------------------------------------------------------------------

// On a pooled attack effect: it returns itself to the effect pool of eAttack after aliveTime.
class EnemyAttackEffectPrefab : public engine::Component {
 public:
  EEnemyAttack eAttack = EEnemyAttack::RootSpikes;
  float aliveTime = 1;   // s, authored
  float returnTime = 0;  // game time

  // Installed by the run layer with the pool manager; not installed: the effect deactivates.
  static inline std::function<void(EnemyAttackEffectPrefab&)> returnAttackEffect;

  EnemyAttackEffectPrefab() = default;
  EnemyAttackEffectPrefab(const EnemyAttackEffectPrefab& other)
      : engine::Component(other), eAttack(other.eAttack), aliveTime(other.aliveTime) {}

  void OnEnable() override;
  void Update() override;
};

// Scales its object along an authored curve over the first animationDuration seconds of the
// object's life (game time), then holds the curve's end value; the time is never reset, so a
// pooled object plays it once.
class EnemyAttackPrefabAnimation : public engine::Component {
 public:
  engine::ClipCurve animationCurveScale;  // uniform factor by normalised time; no keys: no scaling
  float animationDuration = 1;            // s
  engine::Vector3 defaultSize;            // the object's scale when it was created
  float animationTime = 0;                // normalised

  EnemyAttackPrefabAnimation() = default;
  EnemyAttackPrefabAnimation(const EnemyAttackPrefabAnimation& other)
      : engine::Component(other),
        animationCurveScale(other.animationCurveScale),
        animationDuration(other.animationDuration) {}

  void Awake() override;
  void Update() override;
};

// ---- [Warning circle] ---------------------------------------------------------------------------

// A pooled ground circle whose inner disc grows, fast at first and slowing toward the end, until
// the strike: then it calls its action and returns to the warning-circle pool. It stands still
// while the game is paused or the player holds a time freeze.
class CircleWarning : public engine::Component {
 public:
  float warningTime = 2;                     // s to fill
  engine::Handle<engine::Transform> filler;  // the disc that grows
  float timer = 0;                           // 0 to 1
  std::function<void()> finishAction;
  engine::Vector3 desiredScale;  // the filler's scale when full

  CircleWarning() = default;
  CircleWarning(const CircleWarning& other)
      : engine::Component(other), warningTime(other.warningTime), filler(other.filler) {}

  void Set(float radius, float time, std::function<void()> action);
  void ReleaseToPool();
  void Update() override;
};

// A pooled line tube that fills from its start to its end like a circle's disc, with the same
// timing rules, then calls its action and returns to the warning-tube pool.
class TubeWarning : public engine::Component {
 public:
  float warningTime = 2;
  engine::Handle<engine::Transform> filler;  // stretched along its local z
  engine::Handle<engine::ParticleSystem> ps;  // its particles, scaled (radius, radius, length)
  float timer = 0;
  std::function<void()> finishAction;
  float radius = 1, length = 1;
  bool done = false;

  TubeWarning() = default;
  TubeWarning(const TubeWarning& other)
      : engine::Component(other), warningTime(other.warningTime), filler(other.filler), ps(other.ps) {}

  void Set(float tubeRadius, float tubeLength, float time, std::function<void()> action);
  void ReleaseToPool();
  void Update() override;
};

// ---- [Controller] -------------------------------------------------------------------------------

// Picks an enemy's special attacks: once a second, in its Default state, the first attack by
// priority (equal priorities in a fresh random order each time) that is ready and whose trigger
// distance covers the distance to the target. The enemy stands in its attack state for the
// charge time and end lag; the attack object lives on by its own rules.
class SpecialAttackController {
 public:
  static inline bool enabled = true;  // switch for every enemy
  static constexpr float defaultUpdateRate = 1;

  engine::Handle<Enemy> enemy;
  std::vector<std::shared_ptr<const EnemySpecialAttack>> attacks;  // each once, in authored order
  std::map<const EnemySpecialAttack*, float> cooldowns;            // game time each is ready
  float updateRate = defaultUpdateRate;
  float nextCheckTime = 0;
  bool isAttacking = false;
  float attackOverAtTime = 0;
  std::shared_ptr<const EnemySpecialAttack> currentAttack;

  // The first choice comes 3 to 9 s after now; each attack is ready after its initialCooldown.
  SpecialAttackController(Enemy& owner, const std::vector<std::shared_ptr<const EnemySpecialAttack>>& list);
  // The attacks the kind names, found in the registry (unknown names are skipped).
  static std::vector<std::shared_ptr<const EnemySpecialAttack>> AttacksOf(
      const std::vector<std::string>& names);

  void Tick();
  // Starts `attack` at once: its object from the pool, the enemy in its attack state, its cooldown.
  // The choice in Tick calls it; the diagnostics reach it by name.
  void UseSpecialAttack(const std::shared_ptr<const EnemySpecialAttack>& attack);

 private:
  void FinishAttack();
  struct Candidate {
    int priority;
    int key;
    size_t index;
  };
  std::vector<Candidate> order_;
};
