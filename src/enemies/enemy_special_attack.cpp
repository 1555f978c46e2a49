/*
 * Runs an enemy's special attacks from choice to return. At each check the controller takes the
 * first ready attack within reach, sets up an attack object for it and keeps the enemy attacking
 * until charge time and end lag are over. Attack objects can place warnings that fill over the
 * charge time and then run a stored action. Their templates are built from registered kinds when a
 * record is first looked up. Attack objects and effects leave through hooks, or are just
 * deactivated when none is set; warnings go back to the stage pools.
 */
#include "enemies/enemy_special_attack.h"

#include <algorithm>

#include "core/data/enemy_data.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_stats.h"

// Index: [Records] [Attack objects] [Effects] [Warning circle] [Controller]

// ---- [Records] ----------------------------------------------------------------------------------

float EnemySpecialAttack::GetDamage(const Enemy& enemy) const {
  return EnemyStats::GetDamage(enemy) * damageMultiplier;
}

void SpecialAttackRegistry::Register(std::shared_ptr<EnemySpecialAttack> attack) {
  // A record without a name could not be looked up. A second record of the same name replaces the
  // first in the table, while controllers already holding the first keep it alive.
  if (!attack || attack->attackName.empty()) return;
  attacks_[attack->attackName] = std::move(attack);
}

std::shared_ptr<const EnemySpecialAttack> SpecialAttackRegistry::Find(const std::string& attackName) {
  auto it = attacks_.find(attackName);
  if (it == attacks_.end()) return nullptr;
  // Templates are built on first use. If that fails the prefab stays empty, the record is still
  // returned, and the next lookup tries again, so a kind registered late is picked up.
  if (!it->second->attackPrefab && !it->second->kind.empty()) BuildTemplates(*it->second);
  return it->second;
}

void SpecialAttackRegistry::Clear() {
  attacks_.clear();
}

void SpecialAttackRegistry::RegisterKind(const std::string& kind, KindFactory factory, std::vector<KindField> fields,
                                         bool dividesByChargeTime) {
  if (kind.empty() || !factory) return;
  kinds_[kind] = Kind{std::move(factory), std::move(fields), dividesByChargeTime};
}

const SpecialAttackRegistry::Kind* SpecialAttackRegistry::FindKind(std::string_view kind) {
  auto it = kinds_.find(kind);
  return it == kinds_.end() ? nullptr : &it->second;
}

float SpecialAttackRegistry::Field(const EnemySpecialAttack& record, std::string_view name, float fallback) {
  auto it = record.kindFields.find(name);
  return it == record.kindFields.end() ? fallback : it->second;
}

void SpecialAttackRegistry::ClearKinds() {
  kinds_.clear();
}

// A listed name counts as known even without a registered factory, so true does not promise that a
// template can be built.
bool SpecialAttackRegistry::IsKnownKind(std::string_view kind) {
  static constexpr std::string_view kKinds[] = {
      "EnemySpecialAttackPrefabSingle",     "EnemySpecialAttackFollowing",        "EnemySpecialAttackPrefabMulti",
      "EnemySpecialAttackManyRandom",       "EnemyProjectileMud",                 "EnemyGroundSlam",
      "EnemySpecialAttackCactusProjectile", "EnemySpecialAttackHitscanMultiple",  "EnemySpecialAttackSpinningLasers",
      "EnemySpecialAttackTargetLaser",      "GhostKingAttackDarkness",
  };
  if (kinds_.count(kind)) return true;
  for (std::string_view k : kKinds)
    if (k == kind) return true;
  return false;
}

// The record gets its prefab only in the last step, so any early return leaves it looking unbuilt.
void SpecialAttackRegistry::BuildTemplates(EnemySpecialAttack& record) {
  auto factory = kinds_.find(record.kind);
  if (factory == kinds_.end()) return;
  engine::GameObject* root = engine::GameObject::CreateTemplate(record.attackName);
  EnemySpecialAttackPrefab* attack = factory->second.factory(*root, record);
  if (!attack) {
    // The factory declined, so the empty root must go too or it would stay behind as an unused
    // template.
    engine::DestroyImmediate(root);
    return;
  }
  attack->eAttack = record.eAttack;
  if (record.effect.present) {
    engine::GameObject* fx = engine::GameObject::CreateTemplate(record.attackName + "Effect");
    auto* effect = fx->AddComponent<EnemyAttackEffectPrefab>();
    effect->eAttack = record.eAttack;
    effect->aliveTime = record.effect.aliveTime;
    // A unit disc on the ground; the strike scales it by the attack's radius.
    fx->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cylinder);
    fx->transform().SetLocalScale({1, 0.05f, 1});
    engine::Material* look = engine::Material::Create("Quillrun/Standard");
    look->SetName(record.attackName + "Effect");
    look->SetColor(record.effect.color);
    fx->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(look);
    // Without curve keys the effect gets no animation and nothing here changes its size over time.
    if (!record.effect.scaleCurve.keys.empty()) {
      auto* animation = fx->AddComponent<EnemyAttackPrefabAnimation>();
      animation->animationCurveScale = record.effect.scaleCurve;
      animation->animationDuration = record.effect.scaleDuration;
    }
    attack->attackEffectPrefab = fx;
  }
  record.attackPrefab = root;
}

// ---- [Attack objects] ---------------------------------------------------------------------------

void EnemySpecialAttackPrefab::Awake() {
  // The event is shared by all enemies, so a second subscription would call this object twice for
  // each release.
  if (subscribed_) return;
  subscribed_ = true;
  Enemy::A_EnemyReleasedFromPool.Add(this, &EnemySpecialAttackPrefab::OnEnemyDied);
}

void EnemySpecialAttackPrefab::OnDestroy() {
  if (!subscribed_) return;
  subscribed_ = false;
  Enemy::A_EnemyReleasedFromPool.Remove(this, &EnemySpecialAttackPrefab::OnEnemyDied);
}

void EnemySpecialAttackPrefab::OnEnemyDied(Enemy* released) {
  // Every attack object hears of every released enemy. Only one in use by exactly that enemy
  // reacts; a returned object may still hold its old enemy, which the first test rules out.
  if (!isActive || !released || enemy.get() != released) return;
  // Deactivation stops this object's routines; the warnings it placed keep filling on their own.
  ReturnToPool();
}

// Places a circle of the attack's radius that runs `complete` once full. On null nothing was
// placed and `complete` will never run, so the caller must not wait for it.
CircleWarning* EnemySpecialAttackPrefab::CreateWarningSphere(engine::Vector3 pos,
                                                             std::function<void()> complete) {
  StagePools* pools = StagePools::Current();
  if (!pools || !pools->warningSpherePool || !specialAttack) return nullptr;
  engine::Handle<engine::GameObject> taken = pools->warningSpherePool->Get();
  engine::GameObject* object = taken.get();
  if (!object) return nullptr;
  CircleWarning* warning = object->GetComponent<CircleWarning>();
  if (!warning) {
    // An object without the component still came from the pool and has to go back.
    pools->warningSpherePool->Release(taken);
    return nullptr;
  }
  object->SetActive(true);
  object->transform().SetPosition(pos);
  warning->Set(specialAttack->attackRadius, specialAttack->attackChargeTime, std::move(complete));
  // Only the latest circle is remembered; earlier ones still fill and run their own actions.
  circleWarning = warning;
  return warning;
}

// The tube counterpart of the circle, reaching `distance` along `dir`. `placed` is written only on
// success, so the caller should set it to null beforehand if it reads it after a failure.
bool EnemySpecialAttackPrefab::CreateWarningHitscan(engine::Vector3 pos, engine::Vector3 dir, float distance,
                                                    std::function<void()> complete, TubeWarning** placed) {
  StagePools* pools = StagePools::Current();
  if (!pools || !pools->warningTubePool || !specialAttack) return false;
  engine::Handle<engine::GameObject> taken = pools->warningTubePool->Get();
  engine::GameObject* object = taken.get();
  if (!object) return false;
  TubeWarning* tube = object->GetComponent<TubeWarning>();
  if (!tube) {
    pools->warningTubePool->Release(taken);
    return false;
  }
  object->SetActive(true);
  object->transform().SetPosition(pos);
  // A zero direction gives no heading, so the pooled tube keeps the rotation it had.
  if (dir.sqrMagnitude() > 0)
    object->transform().SetRotation(engine::Quaternion::LookRotation(dir.normalized()));
  tube->Set(specialAttack->attackRadius, distance, specialAttack->attackChargeTime, std::move(complete));
  if (placed) *placed = tube;
  return true;
}

engine::GameObject* EnemySpecialAttackPrefab::GetEffectPrefab() const {
  return takeAttackEffect ? takeAttackEffect(*this) : nullptr;
}

// Every special attack bypasses evasion and counts as boss damage, whatever enemy makes it. If the
// attacker is already gone, only these two flags remain.
DcFlags EnemySpecialAttackPrefab::GetDamageFlags() const {
  DcFlags flags = DcFlags::BypassEvade | DcFlags::BossDamage;
  const Enemy* attacker = enemy.get();
  if (attacker && (attacker->IsFinalBoss() ||
                   (attacker->enemyData && attacker->enemyData->enemyName == EEnemy::GhostKing)))
    flags = flags | DcFlags::FinalBossDamage;
  return flags;
}

void EnemySpecialAttackPrefab::ReturnToPool() {
  if (!gameObject().activeInHierarchy() || !isActive) return;
  // Cleared before the hand-over, so a second call for the same use stops at the test above and
  // the object is returned only once.
  isActive = false;
  if (delayedReturn_) StopRoutine(delayedReturn_);
  delayedReturn_ = {};
  if (returnAttackObject)
    returnAttackObject(*this);
  else
    gameObject().SetActive(false);
}

// A new delay replaces a pending one. On an inactive object no routine is started and nothing is
// scheduled.
void EnemySpecialAttackPrefab::ReturnToPoolAfter(float seconds) {
  if (delayedReturn_) StopRoutine(delayedReturn_);
  delayedReturn_ =
      gameObject().activeInHierarchy() ? StartRoutine(DelayedReturn(seconds)) : engine::RoutineHandle{};
}

engine::Routine EnemySpecialAttackPrefab::DelayedReturn(float seconds) {
  co_await WaitForSecondsCustom(seconds);
  // The handle is dropped first; otherwise ReturnToPool would stop the very routine it is being
  // called from.
  delayedReturn_ = {};
  ReturnToPool();
}

// Counts MyTime's frame steps instead of engine time. It ends on the first frame that reaches the
// time: 0.1 s at 0.04 s a frame ends after three frames, at 0.12 s. Zero or less does not wait at
// all.
engine::Routine EnemySpecialAttackPrefab::WaitForSecondsCustom(float time) {
  float passed = 0;
  while (passed < time) {
    co_await engine::NextFrame();
    passed += MyTime::deltaTime;
  }
}

// ---- [Effects] ----------------------------------------------------------------------------------

void EnemyAttackEffectPrefab::OnEnable() {
  // Set at every activation, so a reused effect gets its full time again.
  returnTime = MyTime::time + aliveTime;
}

void EnemyAttackEffectPrefab::Update() {
  if (!(MyTime::time > returnTime)) return;
  if (returnAttackEffect)
    returnAttackEffect(*this);
  else
    gameObject().SetActive(false);
}

void EnemyAttackPrefabAnimation::Awake() {
  // Update multiplies this stored size rather than the current one, so the factors do not build up
  // from frame to frame.
  defaultSize = transform().localScale();
}

void EnemyAttackPrefabAnimation::Update() {
  // Time runs as a fraction of the duration: 0.5 s of a 2 s animation is 0.25. A duration of zero
  // or less jumps to the end, and the clamp below holds the curve's last value from then on.
  animationTime += animationDuration > 0 ? MyTime::deltaTime / animationDuration : 1.0f;
  if (animationCurveScale.keys.empty()) return;
  const float factor = animationCurveScale.Evaluate(std::clamp(animationTime, 0.0f, 1.0f)).x;
  transform().SetLocalScale(defaultSize * factor);
}

// ---- [Warning circle] ---------------------------------------------------------------------------

void CircleWarning::Set(float radius, float time, std::function<void()> action) {
  warningTime = time;
  finishAction = std::move(action);
  desiredScale = engine::Vector3::one * (2 * radius);
  if (engine::Transform* disc = filler.get()) disc->SetLocalScale(engine::Vector3::zero);
  timer = 0;
}

void CircleWarning::Update() {
  if (timer >= 1 || RunState::IsTimeFreeze()) return;
  // A warning of no length is full at once.
  const float step = warningTime > 0 ? MyTime::deltaTime / warningTime : 1.0f;
  timer = std::clamp(timer + step, 0.0f, 1.0f);
  // Eases out: half the time already shows 0.75 of the full size, and growth slows towards the
  // end.
  const float eased = 1 - (1 - timer) * (1 - timer);
  if (engine::Transform* disc = filler.get()) disc->SetLocalScale(desiredScale * eased);
  if (timer < 1) return;
  // The action may place further warnings; this one is done before it runs.
  std::function<void()> action = std::move(finishAction);
  // A moved-from function has no specified content, so it is emptied explicitly.
  finishAction = nullptr;
  if (action) action();
  // Goes back only after the action, so a warning the action takes from the pool cannot be this
  // same object.
  ReleaseToPool();
}

void CircleWarning::ReleaseToPool() {
  gameObject().SetActive(false);
  if (StagePools* pools = StagePools::Current(); pools && pools->warningSpherePool)
    pools->warningSpherePool->Release(&gameObject());
}

void TubeWarning::Set(float tubeRadius, float tubeLength, float time, std::function<void()> action) {
  radius = tubeRadius;
  length = tubeLength;
  warningTime = time;
  finishAction = std::move(action);
  timer = 0;
  done = false;
  // The bar keeps its full width from the start; only its length grows.
  if (engine::Transform* bar = filler.get()) bar->SetLocalScale({2 * radius, 2 * radius, 0});
  if (engine::ParticleSystem* system = ps.get()) {
    system->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    system->main.startLifetime = time;
    system->transform().SetLocalScale({tubeRadius, tubeRadius, tubeLength});
    system->Simulate(0, true, true);  // from time 0, advanced by the warning itself
  }
}

void TubeWarning::Update() {
  if (MyTime::paused) return;
  // A pause stops everything, but in a time freeze the particles are still stepped by the frame
  // time while the bar stands still.
  if (engine::ParticleSystem* system = ps.get()) system->Simulate(MyTime::deltaTime, true, false);
  if (timer >= 1 || RunState::IsTimeFreeze()) return;
  const float step = warningTime > 0 ? MyTime::deltaTime / warningTime : 1.0f;
  timer = std::clamp(timer + step, 0.0f, 1.0f);
  const float eased = 1 - (1 - timer) * (1 - timer);
  if (engine::Transform* bar = filler.get()) {
    bar->SetLocalScale({2 * radius, 2 * radius, length * eased});
    // Moving the bar by half its grown length keeps its near end at the origin. With length 10 at
    // half time the eased length is 7.5 and the centre sits at 3.75.
    bar->SetLocalPosition({0, 0, 0.5f * length * eased});
  }
  if (timer < 1) return;
  // Set before the action, so code called from it already finds the tube done.
  done = true;
  std::function<void()> action = std::move(finishAction);
  finishAction = nullptr;
  if (action) action();
  ReleaseToPool();
}

void TubeWarning::ReleaseToPool() {
  gameObject().SetActive(false);
  if (StagePools* pools = StagePools::Current(); pools && pools->warningTubePool)
    pools->warningTubePool->Release(&gameObject());
}

// ---- [Controller] -------------------------------------------------------------------------------

std::vector<std::shared_ptr<const EnemySpecialAttack>> SpecialAttackController::AttacksOf(
    const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<const EnemySpecialAttack>> found;
  for (const std::string& name : names) {
    // Names without a record are skipped and the order of the rest is kept. The lookup also builds
    // missing templates.
    if (auto attack = SpecialAttackRegistry::Find(name)) found.push_back(std::move(attack));
  }
  return found;
}

SpecialAttackController::SpecialAttackController(
    Enemy& owner, const std::vector<std::shared_ptr<const EnemySpecialAttack>>& list)
    : enemy(&owner) {
  const float now = MyTime::time;
  engine::SystemRandom& random = MyRandom::Get();
  const float u1 = static_cast<float>(random.NextDouble());
  const float u2 = static_cast<float>(random.NextDouble());
  // The first check falls between 3 s and 8 s plus one update interval from now, so enemies
  // created together do not attack in step. Draws of 0.5 and 0.5 give 5.5 s plus half an interval.
  nextCheckTime = now + 3 + updateRate * u1 + 5 * u2;
  for (const auto& attack : list) {
    // Cooldowns are keyed by the record's address, so a record listed twice is taken once. The
    // shared pointer kept in the list makes sure that address stays valid.
    if (!attack || cooldowns.count(attack.get())) continue;
    attacks.push_back(attack);
    cooldowns[attack.get()] = now + attack->initialCooldown;
  }
}

void SpecialAttackController::Tick() {
  if (!enabled || RunState::IsTimeFreeze()) return;
  Enemy* owner = enemy.get();
  if (!owner) return;
  const float now = MyTime::time;
  // During an attack only its end is watched; no second one can start before that.
  if (isAttacking) {
    if (now > attackOverAtTime) FinishAttack();
    return;
  }
  if (owner->state != EEnemyState::Default || now < nextCheckTime) return;
  // Set before the choice, so a check that finds nothing also waits a full interval.
  nextCheckTime = now + updateRate;

  // By priority; equal priorities in a fresh random order at every choice.
  engine::SystemRandom& random = MyRandom::Get();
  order_.clear();
  // Each random key is drawn once, before sorting. Drawing inside the comparison would give
  // changing answers for the same pair, which std::sort does not allow.
  for (size_t i = 0; i < attacks.size(); ++i) order_.push_back({attacks[i]->priority, random.Next(), i});
  // The lowest priority number comes first.
  std::sort(order_.begin(), order_.end(), [](const Candidate& a, const Candidate& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.key < b.key;
  });
  const EnemyMovementRb* movement = owner->enemyMovement.get();
  // The distance dates from the enemy's last re-aim. Without a movement component it is 0, which
  // passes any trigger distance that is not negative.
  const float distance = movement ? movement->distanceToTarget : 0;
  for (const Candidate& c : order_) {
    const std::shared_ptr<const EnemySpecialAttack>& attack = attacks[c.index];
    const engine::GameObject* prefab = attack->attackPrefab.get();
    if (!prefab || !prefab->GetComponent<EnemySpecialAttackPrefab>()) continue;
    if (cooldowns[attack.get()] > now || distance > attack->triggerDistance) continue;
    UseSpecialAttack(attack);
    // At most one attack is tried per check. If no object could be had, its cooldown is untouched
    // and the next check may choose it again.
    return;
  }
}

void SpecialAttackController::UseSpecialAttack(const std::shared_ptr<const EnemySpecialAttack>& attack) {
  Enemy* owner = enemy.get();
  engine::GameObject* object = EnemySpecialAttackPrefab::takeAttackObject
                                   ? EnemySpecialAttackPrefab::takeAttackObject(*attack)
                                   : nullptr;
  EnemySpecialAttackPrefab* prefab = object ? object->GetComponent<EnemySpecialAttackPrefab>() : nullptr;
  // Tested before any state changes, so a failed start leaves the enemy free and its cooldowns as
  // they were.
  if (!owner || !prefab) return;
  const float now = MyTime::time;
  prefab->specialAttack = attack;
  prefab->isActive = true;
  prefab->enemy = owner;
  // The record, the active flag and the enemy must be in place before Init, which takes no
  // arguments and can only read them from the object.
  prefab->Init();
  isAttacking = true;
  currentAttack = attack;
  owner->StartSpecialAttack();
  // A charge of 1.5 s and an end lag of 0.5 s hold the enemy for 2 s.
  attackOverAtTime = now + attack->attackChargeTime + attack->endLag;
  float cooldown = attack->attackCooldown;
  // A larger maximum makes the cooldown random between the two: 8 and 12 with a draw of 0.25 give
  // 9 s. Otherwise the plain cooldown is used.
  if (attack->attackCooldownMax > attack->attackCooldown) {
    const float u = static_cast<float>(MyRandom::Get().NextDouble());
    cooldown = attack->attackCooldown + u * (attack->attackCooldownMax - attack->attackCooldown);
  }
  // Counted from the start of the attack, so charge and end lag use up part of it.
  cooldowns[attack.get()] = now + cooldown;
}

void SpecialAttackController::FinishAttack() {
  isAttacking = false;
  if (Enemy* owner = enemy.get()) owner->EndSpecialAttack();
  // Replaces the regular check interval with the pause the finished attack asks for before any
  // next one.
  nextCheckTime = MyTime::time + (currentAttack ? currentAttack->nextSpecialAttackCooldown : 0);
}
