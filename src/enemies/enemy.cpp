/*
 * Carries one pooled enemy through repeated lives. InitEnemy sets the object up again for each
 * life and starts the rise from the ground; MyFixedUpdate then drives attacks, teleports, movement
 * and the debuff queue. Hits pass through Damage, and a fatal one goes on to EnemyDied, the
 * dissolve and ReleaseToPool, while falling out or sinking away leads to a release without a
 * death. The state field keeps teleports, special attacks and movement from overlapping, and life_
 * ties work put off to a later frame to the life that asked for it.
 */
#include "enemies/enemy.h"

#include "enemies/enemy_spawn_particles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/data/animated_mesh.h"
#include "core/data/enemy_data.h"
#include "core/effects/player_status_effects.h"
#include "core/pools/stage_pools.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/debuff_factory.h"
#include "enemies/enemy_behaviour.h"
#include "enemies/enemy_dissolve.h"
#include "enemies/enemy_looks.h"
#include "enemies/enemy_manager.h"
#include "enemies/enemy_movement_rb.h"
#include "enemies/enemy_renderer.h"
#include "enemies/enemy_special_attack.h"
#include "enemies/enemy_stats.h"
#include "enemies/enemy_walk.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/core/prefetch.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "world/map_info.h"

// Index: [Copy and world events] [Spawn] [Physics step] [Teleport, despawn and fall] [Damage intake]
//        [Death and release] [Debuffs] [State changes] [Queries]

namespace {

// Quadratic ease-in-out of the sink and rise.
float Ease(float t) {
  // Clamping lets the callers' progress overshoot 1 on the last frame. For example 0.25 gives
  // 0.125 and 0.75 gives 0.875.
  t = engine::Mathf::Clamp01(t);
  return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

// Looked up at each spawn: stages name their layers when they load.
int EnemyLayer() { return engine::LayerMask::NameToLayer("Enemy"); }

float PlayerStatOr(EStat stat, float neutral) {
  return PlayerStats::HasStats() ? PlayerStats::GetStat(stat) : neutral;
}

}  // namespace

// ---- [Copy and world events] --------------------------------------------------------------------

Enemy::Enemy(const Enemy& other)
    : engine::Component(other),
      renderer(other.renderer),
      rb(other.rb),
      collider(other.collider),
      enemyMovement(other.enemyMovement),
      dissolve(other.dissolve),
      enemyRenderer(other.enemyRenderer),
      whiteMaterial(other.whiteMaterial),
      baseMaterial(other.baseMaterial) {}

void Enemy::SubscribeWorldEvents() {
  // InitEnemy calls this on every reuse; without the flag each life would add the handlers once
  // more.
  if (subscribed_) return;
  subscribed_ = true;
  // For the object's whole existence, also while it waits in the pool.
  MyTime::A_Pause.Add(this, &Enemy::OnPause);
  PlayerStatusEffects::A_StatusEffectAdded.Add(this, &Enemy::OnStatusEffectAdded);
  PlayerStatusEffects::A_StatusEffectRemoved.Add(this, &Enemy::OnStatusEffectRemoved);
}

void Enemy::OnDestroy() {
  if (subscribed_) {
    subscribed_ = false;
    MyTime::A_Pause.Remove(this, &Enemy::OnPause);
    PlayerStatusEffects::A_StatusEffectAdded.Remove(this, &Enemy::OnStatusEffectAdded);
    PlayerStatusEffects::A_StatusEffectRemoved.Remove(this, &Enemy::OnStatusEffectRemoved);
  }
  if (EnemyDissolve* d = dissolve.get()) d->A_DissolveFinished.Remove(this, &Enemy::OnDissolveFinished);
}

void Enemy::OnPause(bool paused) {
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->Pause(paused);
}

void Enemy::OnStatusEffectAdded(EStatusEffect effect, bool) {
  if (effect == EStatusEffect::TimeFreeze && !released_) Freeze();
}

void Enemy::OnStatusEffectRemoved(EStatusEffect effect) {
  // UnFreeze restarts movement, so a dead enemy that is still dissolving must not get it, and a
  // pooled one is left alone.
  if (effect == EStatusEffect::TimeFreeze && !released_ && !IsDead()) UnFreeze();
}

bool Enemy::PlayerHasTimeFreeze() const {
  return RunState::IsTimeFreeze();
}

// ---- [Spawn] ------------------------------------------------------------------------------------

void Enemy::SetRendererLocalPosition(engine::Vector3 p) {
  if (engine::Renderer* model = renderer.get()) model->transform().SetLocalPosition(p);
}

void Enemy::InitEnemy(uint32_t newId, const EnemyData& data, engine::Vector3 pos, int wave, EEnemyFlag flag,
                      bool canBeElite, float extraSizeMultiplier) {
  SubscribeWorldEvents();
  // The counter identifies this life. A death or release scheduled in an earlier life no longer
  // matches it, and clearing both schedules below drops them outright.
  life_ += 1;
  released_ = false;
  releaseScheduledLife_ = 0;
  deathScheduledLife_ = 0;
  const float now = MyTime::time;

  // 1-2: a fresh life on the enemy layer.
  deathFunctionCalled = false;
  gameObject().SetActive(true);
  // EnemyDied moves the object to layer 0, so every reuse has to put it back.
  if (int layer = EnemyLayer(); layer >= 0) gameObject().SetLayer(layer);
  enemyData = &data;
  id = newId;
  waveNumber = wave;
  isInvulnerable = false;
  isDyingNextFrame = false;
  speedMultiplier = 1;
  echoDamage = 0;
  enemyFlag = flag;
  armor = 0;
  armorCurrent = armorMax = 0;
  spawnedAtTime = now;
  flashing = false;
  stopFlashTime = readyToFlashTime = 0;
  followTarget.Reset();
  A_ArmorChanged.Raise(this, 0, 0);
  extraKnockbackRes = 0;

  // 3: the elite roll, on the shared gameplay generator.
  if (!HasFlag(flag, EEnemyFlag::Elite) && canBeElite) {
    if (MyRandom::Get().NextDouble() < EnemyStats::GetEliteChance(data)) enemyFlag = enemyFlag | EEnemyFlag::Elite;
  }

  // 4-6: size and model.
  float s = PlayerStatOr(EStat::EnemySizeMultiplier, 1) * data.rendererScale;
  if (IsElite()) s *= eliteScaleMultiplier;
  s *= extraSizeMultiplier;
  engine::Renderer* model = renderer.get();
  if (model) {
    engine::Transform& t = model->transform();
    t.SetLocalScale(engine::Vector3::one);
    t.SetLocalRotation(engine::Quaternion::Euler(data.rendererRotationOffset));
    // Read only while unset: an object released in mid-flash can still wear the white material on
    // its next life, and that must not become its base look.
    if (!baseMaterial) baseMaterial = model->sharedMaterial();
    if (engine::Material* look = baseMaterial.get()) model->SetSharedMaterial(look);
    if (EnemyRenderer* look = enemyRenderer.get()) look->Set(data);
    else model->SetPropertyBlock(engine::MaterialPropertyBlock());
    // The kind's walk, from its first mesh (the kind's own shape, so the bounds below are its).
    if (AnimatedMesh* walk = model->GetComponent<AnimatedMesh>()) walk->SetAnimation(EnemyWalks::For(data));
    // Measured at scale one and after the walk is set, because the offset below multiplies by s
    // itself. With h0 = 2, no offset and s = 1.5 the model sits 1.5 below the root, and meshHeight
    // becomes 3 unless the data overrides it.
    float h0 = model->bounds().size().y;
    t.SetLocalPosition({data.rendererOffset.x * s, -(0.5f * h0 + data.rendererOffset.y) * s, data.rendererOffset.z * s});
    t.SetLocalScale(engine::Vector3::one * s);
    engine::Vector3 size = model->bounds().size();
    meshHeight = data.overrideHeight > 0 ? s * data.overrideHeight : size.y;
    meshRadius = std::max(size.x, size.z);
    rendererRestPosition_ = t.localPosition();
  } else {
    meshHeight = data.overrideHeight > 0 ? s * data.overrideHeight : s;
    meshRadius = s * data.colliderRadius * 2;
  }
  if (EnemyDissolve* d = dissolve.get()) {
    d->SetEnabled(false);
    if (engine::Material* fade = EnemyLooks::DissolveMaterialFor(data)) d->dissolveMaterial = fade;
    d->Reset();
    d->A_DissolveFinished.Remove(this, &Enemy::OnDissolveFinished);
    d->A_DissolveFinished.Add(this, &Enemy::OnDissolveFinished);
  }

  // 8-9: body and collider.
  engine::Vector3 root = pos + engine::Vector3::up * (0.5f * meshHeight);
  // The root lies half a height above pos, which puts the feet at pos. The body is moved as well
  // and stopped, since it may still hold the speed of its last life.
  transform().SetPosition(root);
  if (engine::Rigidbody* body = rb.get()) {
    body->SetMass(data.mass);
    body->SetPosition(root);
    body->SetVelocity(engine::Vector3::zero);
  }
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->Init();
  if (PlayerHasTimeFreeze()) Freeze();
  if (engine::CapsuleCollider* capsule = collider.get()) {
    capsule->SetRadius(s * data.colliderRadius);
    capsule->SetHeight(meshHeight);
    capsule->SetCenter(data.colliderCenter * s);
  }

  // 10: health, target, the rise time, no debuffs.
  hp = maxHp = EnemyStats::GetHp(*this);
  despawnAtTime = 0;
  // An enemy that died while teleporting still has the Teleporting state, because its routine was
  // stopped. StartTeleporting refuses in that state, so without this reset the new life would not
  // rise.
  state = EEnemyState::Default;
  FindTarget();
  teleportTime = defaultTeleportTime;
  ClearAllDebuffs();
  allowSpecialAttacks = true;

  // 11: the flag as given, as a whole value: combined flags and the final boss keep the short rise.
  if (flag == EEnemyFlag::Boss || flag == EEnemyFlag::StageBoss) SetBoss();
  else if (flag == EEnemyFlag::SummonerMiniboss) SetSummonerMiniboss();

  // 12: special attacks join with their controller; kinds without them have none.
  specialAttackController.reset();
  if (!data.specialAttacks.empty()) {
    specialAttackController =
        std::make_shared<SpecialAttackController>(*this, SpecialAttackController::AttacksOf(data.specialAttacks));
  }

  // 13: teleport set-up.
  startTeleportThresholdDistance = RunState::enemyTeleportDistance * engine::Random::Range(1.0f, 2.0f);
  // Each enemy draws its own interval in steps of 5 s and waits a full one before the first check,
  // which spreads the checks of a group spawned together.
  teleportCheckInterval = 5.0f * static_cast<float>(engine::Random::Range(1, 3));
  nextTeleportTimeCheck = now + teleportCheckInterval;
  nextVerifyTime = now + fallCheckInterval;

  // 14: out of the ground.
  StartTeleporting(transform().position(), true);

  // 15: a ranged kind's stay band.
  minStayAtDistance = maxStayAtDistance = 0;
  if (data.minStayAtDistance > 0) {
    // One factor scales both ends, so the band keeps its proportions. With data of 10 to 20 and r
    // = 1.2 the enemy stays between 12 and 24 and teleports only from 36, well outside the band.
    float r = engine::Random::Range(0.75f, 1.5f);
    minStayAtDistance = r * data.minStayAtDistance;
    maxStayAtDistance = r * data.maxStayAtDistance;
    startTeleportThresholdDistance = 1.5f * maxStayAtDistance;
  }

  // 16-17.
  debuffCounts.clear();
  // Only the kinds entered here are counted against the cap in ApplyQueuedDebuffs; Charm gets no
  // entry and passes uncounted.
  debuffCounts[EDebuff::Stun] = 0;
  debuffCounts[EDebuff::Freeze] = 0;
  CheckStatusSymbols();
  A_EnemySpawned.Raise(this);
  if (IsBoss()) A_TargetOfInterestSpawn.Raise(this);
}

void Enemy::SetBoss() {
  CheckStatusSymbols();
  teleportTime = bossTeleportTime;
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->Init();
}

void Enemy::SetSummonerMiniboss() {
  SetBoss();
  EnemyManager* manager = EnemyManager::Instance.get();
  int k = manager && manager->summonerController ? manager->summonerController->minibossCount : 0;
  float factor = k >= 0 && k < 4 ? minibossHpFactors[k] : 1.0f;
  // Starts again from GetHp instead of scaling hp, so a repeated call doesn't apply the factor on
  // top of itself.
  hp = maxHp = factor * EnemyStats::GetHp(*this);
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->Init();
  A_HealthChange.Raise(this);
}

// Brings the symbols in line with the flags and can be repeated: a marked enemy keeps the object
// it has and only updates it, an unmarked one gives it back. InitEnemy needs this because
// ReleaseToPool leaves the symbols attached, so a reused enemy may still have those of its last
// life.
void Enemy::CheckStatusSymbols() {
  const bool marked = (engine::EnumUnderlying(enemyFlag) & 63) != 0;
  StagePools* pools = StagePools::Current();
  if (!marked) {
    if (EnemyStatusSymbols* symbols = statusSymbols.get()) {
      // Taken off the model first, since a child would vanish with the enemy when that is
      // deactivated; the scale goes back to one for the next user.
      symbols->transform().SetParent(nullptr);
      symbols->transform().SetLocalScale(engine::Vector3::one);
      if (pools && pools->enemyStatusSymbolsPool) pools->enemyStatusSymbolsPool->Release(&symbols->gameObject());
      else symbols->gameObject().SetActive(false);
    }
    statusSymbols.Reset();
    return;
  }
  if (!statusSymbols) {
    engine::Renderer* model = renderer.get();
    if (!pools || !pools->enemyStatusSymbolsPool || !model) return;
    engine::Handle<engine::GameObject> taken = pools->enemyStatusSymbolsPool->Get();
    engine::GameObject* object = taken.get();
    if (!object) return;
    EnemyStatusSymbols* symbols = object->GetComponent<EnemyStatusSymbols>();
    if (!symbols) {
      pools->enemyStatusSymbolsPool->Release(taken);
      return;
    }
    object->SetActive(true);
    object->transform().SetParent(nullptr);
    object->transform().SetLocalScale(engine::Vector3::one);
    // The model's origin is at the feet, so this is half a unit above the head: 2.5 up for a
    // height of 2.
    object->transform().SetPosition(model->transform().position() + engine::Vector3::up * (meshHeight + 0.5f));
    object->transform().SetParent(&model->transform());
    statusSymbols = symbols;
  }
  statusSymbols->Set(IsElite(), IsBoss(), IsChallenge());
}

// ---- [Physics step] -----------------------------------------------------------------------------

// What MyFixedUpdate reads, each stage one hop further than the last: the enemy; its object, its
// debuffs (every step asks for stun and freeze) and its movement and body components; its body's
// physics state.
void Enemy::PrefetchStep(int stage) const {
  switch (stage) {
    case 0: engine::PrefetchObject(this); break;
    case 1:
      __builtin_prefetch(&gameObject());
      debuffs.Prefetch();
      engine::PrefetchObject(enemyMovement.get());
      engine::PrefetchObject(rb.get());
      break;
    case 2:
      if (const engine::Rigidbody* body = rb.get()) body->PrefetchState();
      break;
  }
}

void Enemy::MyFixedUpdate() {
  if (!gameObject().activeInHierarchy()) return;
  const float now = MyTime::time;
  if (allowSpecialAttacks && specialAttackController) specialAttackController->Tick();
  TryTeleport();
  // despawnAtTime stays 0 until a hit sets it, so an enemy that was never hit doesn't sink away. A
  // due despawn waits while a teleport runs.
  if (enemyData && enemyData->despawnTime > 0 && despawnAtTime > 0 && despawnAtTime < now &&
      state != EEnemyState::Teleporting)
    StartDespawn();
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->MyFixedUpdate();
  EnemyBehaviour::Step(*this);
  if (now >= nextVerifyTime) {
    nextVerifyTime = now + fallCheckInterval;
    if (transform().position().y <= MapInfo::DespawnEnemyHeight() + 1) {
      // Below the world a boss is brought back so its fight can go on; others are released a frame
      // later, with no death event.
      if (IsBoss()) TeleportToPlayer();
      else ReleaseToPoolNextFrame();
    }
  }
  FlashEnd();
  ApplyQueuedDebuffs();
}

void Enemy::FlashEnd() {
  if (!flashing || !(stopFlashTime < MyTime::time)) return;
  flashing = false;
  if (hp > 0 && enemyData) ResetMaterial();
}

// ---- [Teleport, despawn and fall] ---------------------------------------------------------------

void Enemy::TryTeleport() {
  const float now = MyTime::time;
  if (!CanMove() || now < nextTeleportTimeCheck || state == EEnemyState::Teleporting) return;
  // The next check is booked before the other conditions are tested, so a refusal costs a full
  // interval. The teleport cooldown is different: it starts only once ground has been found.
  nextTeleportTimeCheck = now + teleportCheckInterval;
  if (!RunState::HasStage() || RunState::IsCrypt()) return;
  EnemyMovementRb* movement = enemyMovement.get();
  engine::Rigidbody* chased = target.get();
  if (!enemyData || !(enemyData->teleportCooldown > 0) || state != EEnemyState::Default || !movement || !chased) return;
  if (movement->distanceToTarget < startTeleportThresholdDistance) return;
  if (now < lastTeleportTime + enemyData->teleportCooldown) return;
  // As far beyond the player as the enemy is behind it, kept inside the stage.
  engine::Vector3 p = chased->position() * 2.0f - transform().position();
  const engine::Vector3 lower = MapInfo::mapBoundsLower, upper = MapInfo::mapBoundsUpper;
  // A target outside the map is moved one unit inside the edge. With the player at x = 10, the
  // enemy at -30 and an upper bound of 45, the mirrored 50 becomes 44.
  if (p.x > upper.x) p.x = upper.x - 1;
  if (p.x < lower.x) p.x = lower.x + 1;
  if (p.z > upper.z) p.z = upper.z - 1;
  if (p.z < lower.z) p.z = lower.z + 1;
  const auto& hits = SpawnPositions::MyRaycastAll(p + engine::Vector3::up * 999, engine::Vector3::down,
                                                  RunState::Masks().whatIsGroundAndObjects, 9999,
                                                  SpawnPositions::columnMaxHits);
  bool found = false;
  engine::RaycastHit hit = SpawnPositions::FindHitClosestToPlayerY(hits, found, true);
  if (!found) return;
  lastTeleportTime = now;
  StartTeleporting(hit.point + engine::Vector3::up * (0.5f * meshHeight), false);
}

void Enemy::TeleportToPlayer() {
  engine::Vector3 p = SpawnPositions::GetEnemySpawnPosition(enemyData, spawnPositionAttempts, true, FLT_MAX);
  if (SpawnPositions::IsInvalid(p)) return;
  StartTeleporting(p + engine::Vector3::up * (0.5f * meshHeight), true);
}

void Enemy::StartTeleporting(engine::Vector3 toPosition, bool skipStart) {
  // One routine at a time: a second would fight the first over the model's position and the
  // collider.
  if (state == EEnemyState::Teleporting || !gameObject().activeInHierarchy()) return;
  teleportRoutine_ = StartRoutine(TeleportRoutine(toPosition, skipStart));
}

// Sinks the model, moves the enemy and raises it again, each half lasting teleportTime. Only the
// model is moved during the halves; the root jumps once between them. With skipStart the first
// half is left out, which is how spawns and fallen bosses arrive. For a height of 2 the model goes
// 2.5 down.
engine::Routine Enemy::TeleportRoutine(engine::Vector3 toPosition, bool skipStart) {
  if (engine::CapsuleCollider* capsule = collider.get()) capsule->SetEnabled(false);
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StopMovement();
  state = EEnemyState::Teleporting;
  const float depth = -1.25f * meshHeight;
  const engine::Vector3 p0 = rendererRestPosition_;
  float progress = 0;
  if (!skipStart) {
    while (progress < 1) {
      progress += MyTime::deltaTime / teleportTime;
      SetRendererLocalPosition(p0 + engine::Vector3::up * (depth * Ease(progress)));
      co_await engine::NextFrame();
    }
  }
  transform().SetPosition(toPosition);
  if (engine::Rigidbody* body = rb.get()) body->SetPosition(toPosition);
  // Needed when the sinking was skipped, as the model then still stands at its rest height.
  SetRendererLocalPosition(p0 + engine::Vector3::up * depth);
  if (const engine::Rigidbody* chased = target.get()) {
    engine::Vector3 toTarget = chased->position() - toPosition;
    toTarget.y = 0;
    // A target straight above or below gives a zero vector, which has no heading, so the rotation
    // is left alone.
    if (toTarget.sqrMagnitude() > 0) transform().SetRotation(engine::Quaternion::LookRotation(toTarget));
    if (EnemyMovementRb* movement = enemyMovement.get()) movement->SetDesiredRotation(chased->position());
  }
  if (StagePools* pools = StagePools::Current(); pools && pools->enemySpawnFxPool) {
    if (engine::GameObject* fx = pools->enemySpawnFxPool->Get().get()) {
      if (auto* puff = fx->GetComponent<EnemySpawnParticles>()) puff->Set(*this);
      else fx->transform().SetPosition(GetFeetPosition());
    }
  }
  progress = 0;
  while (progress < 1) {
    progress += MyTime::deltaTime / teleportTime;
    SetRendererLocalPosition(p0 + engine::Vector3::up * (depth * (1 - Ease(progress))));
    co_await engine::NextFrame();
  }
  state = EEnemyState::Default;
  SetRendererLocalPosition(p0);
  if (engine::CapsuleCollider* capsule = collider.get()) capsule->SetEnabled(true);
  // During a time freeze the movement stays stopped and UnFreeze starts it later. If the freeze
  // ended in mid-rise, UnFreeze left the movement alone because of the Teleporting state, and the
  // start happens here.
  if (!PlayerHasTimeFreeze()) {
    if (EnemyMovementRb* movement = enemyMovement.get()) movement->StartMovement();
  }
}

void Enemy::StartDespawn() {
  // A dead enemy is already leaving through EnemyDied, and sinking it as well could release it
  // early.
  if (state == EEnemyState::Teleporting || hp <= 0 || !gameObject().activeInHierarchy()) return;
  teleportRoutine_ = StartRoutine(DespawnRoutine());
}

engine::Routine Enemy::DespawnRoutine() {
  if (engine::CapsuleCollider* capsule = collider.get()) capsule->SetEnabled(false);
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StopMovement();
  state = EEnemyState::Teleporting;
  if (StagePools* pools = StagePools::Current(); pools && pools->enemySpawnFxPool) {
    if (engine::GameObject* fx = pools->enemySpawnFxPool->Get().get()) {
      if (auto* puff = fx->GetComponent<EnemySpawnParticles>()) puff->Set(*this);
      else fx->transform().SetPosition(GetFeetPosition());
    }
  }
  const float depth = -1.25f * meshHeight;
  const engine::Vector3 p0 = rendererRestPosition_;
  float progress = 0;
  while (progress < 1) {
    progress += MyTime::deltaTime / teleportTime;
    SetRendererLocalPosition(p0 + engine::Vector3::up * (depth * Ease(progress)));
    co_await engine::NextFrame();
  }
  // The state, model and collider are put back before the release, so the pooled object isn't left
  // sunk or without collision.
  state = EEnemyState::Default;
  SetRendererLocalPosition(p0);
  if (engine::CapsuleCollider* capsule = collider.get()) capsule->SetEnabled(true);
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StartMovement();
  // Sinking away is no death: no died event, no drops.
  ReleaseToPool();
}

// ---- [Damage intake] ----------------------------------------------------------------------------

void Enemy::Damage(DamageContainer& dc) {
  // A pooled object is no enemy: one that sank away or fell out keeps its hp, and a hit through a
  // stale collider must not kill it (and drop its loot) while it waits in the pool.
  if (!CanTakeDamage() || released_) return;
  if (IsElite()) dc.damage *= PlayerStatOr(EStat::EliteDamageMultiplier, 1);
  // While echoed, hits are banked silently and released when the echo ends.
  if (HasDebuff(EDebuff::Echo)) {
    // Banked before armour is applied, so armour reduces the damage only when it is released. The
    // early return also skips death, flash, knockback, numbers and events.
    echoDamage += dc.damage;
    return;
  }
  // Armour yields only to hits that bypass both evasion and the aegis.
  if (armor > 0 && (dc.flags & DcFlags::BypassAll) != DcFlags::BypassAll) dc.damage *= 1 - armor;
  // hp stays in [0, largest float]; a NaN hit leaves it as it was instead of poisoning it.
  const float next = hp - dc.damage;
  if (!std::isnan(next)) hp = std::clamp(next, 0.0f, std::numeric_limits<float>::max());
  const float now = MyTime::time;
  if (hp <= 0) {
    // Death is handled first, so on a fatal hit A_EnemyDied comes before A_Damage.
    EnemyDied(dc);
  } else if (damageFlashEnabled && readyToFlashTime < now && damageFlashEnabled()) {
    if (engine::Renderer* model = renderer.get()) {
      if (engine::Material* white = whiteMaterial.get()) model->SetSharedMaterial(white);
    }
    flashing = true;
    stopFlashTime = now + flashTime;
    // Counted from the flash's end. With a flash of 0.1 s and a gap of 0.2 s, a hit at 5.0 shows
    // white until 5.1 and the next flash can start after 5.3.
    readyToFlashTime = stopFlashTime + flashInterval;
  }
  if (enemyData && enemyData->despawnTime > 0 && despawnAtTime <= 0) despawnAtTime = now + enemyData->despawnTime;
  if (showDamageNumbers) showDamageNumbers(dc, *this);
  if (dc.knockback > 0) {
    if (EnemyMovementRb* movement = enemyMovement.get()) movement->Knockback(dc);
  }
  A_Damage.Raise(this, dc);
  A_DamageNonStatic.Raise(this, dc);
}

void Enemy::DamageFromPlayerWeapon(DamageContainer& dc) {
  Damage(dc);
  RunOnHitProcs(dc);
}

void Enemy::DamageFromPlayerOther(DamageContainer& dc) {
  Damage(dc);
  RunOnHitProcs(dc);
}

void Enemy::DamageExternal(DamageContainer& dc) { Damage(dc); }

void Enemy::RunOnHitProcs(DamageContainer& dc) {
  // On-hit procs depend only on the proc coefficient, so they also follow a refused hit.
  if (!(dc.procCoefficient > 0)) return;
  if (runPlayerOnHitItems) runPlayerOnHitItems(dc);
}

void Enemy::Kill(const std::string& damageSource) {
  DamageContainer dc;
  dc.procCoefficient = 0;
  dc.damageSource = damageSource;
  dc.damage = hp + 1;
  dc.enemy = this;
  Damage(dc);
}

// ---- [Death and release] ------------------------------------------------------------------------

void Enemy::EnemyDied(DamageContainer& dc) {
  // Death can be asked for more than once before the release, but it is carried out and announced
  // once per life; InitEnemy clears the flag.
  if (deathFunctionCalled) return;
  hp = 0;
  deathFunctionCalled = true;
  gameObject().SetLayer(0);
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StopMovement();
  // Short-circuiting asks the hook only for a BoomerSpider. When it answers yes, neither dissolve
  // nor release is started here, so whoever handles the explosion has to see the enemy out.
  const bool exploding =
      enemyData && enemyData->enemyName == EEnemy::BoomerSpider && isBeingExploded && isBeingExploded(*this);
  if (!exploding) {
    if (EnemyDissolve* d = dissolve.get()) {
      d->SetEnabled(true);
      d->StartDissolve();
    } else {
      // Without a dissolve the enemy still leaves, one frame later.
      ReleaseToPoolNextFrame();
    }
  }
  // Ends a teleport or sinking in progress, which would otherwise turn the collider and movement
  // of the dead enemy back on.
  StopAllRoutines();
  A_EnemyDied.Raise(this, dc);
}

void Enemy::EnemyDied() {
  DamageContainer dc;
  dc.procCoefficient = 0;
  dc.damageSource = "Unkown";
  dc.enemy = this;
  EnemyDied(dc);
}

void Enemy::DiedNextFrame() {
  isDyingNextFrame = true;
  deathScheduledLife_ = life_;
  deathFrame_ = engine::Time::frameCount();
}

void Enemy::OnDissolveFinished() {
  if (EnemyDissolve* d = dissolve.get()) d->SetEnabled(false);
  ReleaseToPool();
}

void Enemy::ReleaseToPool() {
  // Once per life: a second release would put one object in the pool twice.
  if (released_) return;
  released_ = true;
  releaseScheduledLife_ = 0;
  deathScheduledLife_ = 0;
  flashing = false;
  gameObject().SetActive(false);
  StagePools* pools = StagePools::Current();
  if (pools && pools->enemyPool) pools->enemyPool->Release(&gameObject());
  // Removal handlers run here with released_ already set, so damage they cause to this enemy is
  // refused by Damage.
  ClearAllDebuffs();
  A_EnemyReleasedFromPool.Raise(this);
}

void Enemy::ReleaseToPoolNextFrame() {
  // A second request in the same life keeps the first frame number, so repeated calls can't
  // postpone the release.
  if (released_ || releaseScheduledLife_ == life_) return;
  releaseScheduledLife_ = life_;
  releaseFrame_ = engine::Time::frameCount();
}

void Enemy::Update() {
  const int frame = engine::Time::frameCount();
  // Death is checked before release, yet the two take separate frames: asked for in frame 100, the
  // death happens in 101, and a release it schedules then waits until 102, as the frame must be
  // greater than the stored one.
  if (deathScheduledLife_ != 0 && deathScheduledLife_ == life_ && frame > deathFrame_) {
    deathScheduledLife_ = 0;
    EnemyDied();
  }
  if (releaseScheduledLife_ != 0 && releaseScheduledLife_ == life_ && frame > releaseFrame_) {
    releaseScheduledLife_ = 0;
    ReleaseToPool();
  }
}

// ---- [Debuffs] ----------------------------------------------------------------------------------

void Enemy::AddDebuff(EDebuff eDebuff, const DamageContainer* dc, float duration, int stacks) {
  if (isInvulnerable) return;
  // Requests for one kind merge until the next physics step: stacks add up, the longer duration
  // wins and a damage container is taken only from the first request. So 2 stacks for 3 s plus 1
  // stack for 5 s become 3 stacks for 5 s.
  auto [it, created] = debuffsToAdd.try_emplace(eDebuff);
  AddDebuffContainer& pending = it->second;
  if (created) {
    pending.eDebuff = eDebuff;
    pending.duration = duration;
    pending.stacks = stacks;
  } else {
    pending.stacks += stacks;
    pending.duration = std::max(pending.duration, duration);
  }
  if (dc && created) {
    pending.dc.Copy(*dc);
    pending.hasDc = true;
  }
}

void Enemy::ApplyQueuedDebuffs() {
  if (debuffsToAdd.empty()) return;
  toAddBuffer_.clear();
  // Copied out and cleared before anything is applied, so a debuff queued by a listener joins a
  // later step and doesn't alter the table during the pass.
  for (auto& [kind, pending] : debuffsToAdd) toAddBuffer_.push_back(pending);
  debuffsToAdd.clear();
  for (AddDebuffContainer& pending : toAddBuffer_) {
    const EDebuff kind = pending.eDebuff;
    if (HasFlag(EDebuff::DebuffsWithCap, kind)) {
      auto count = debuffCounts.find(kind);
      // Every queued application counts and nothing here lowers the count during a life, so with a
      // cap of 3 the fourth stun is dropped, without a refresh or an event.
      if (count != debuffCounts.end() && ++count->second > EnemyStats::GetCapCC()) continue;
    }
    auto active = debuffs.find(kind);
    if (active != debuffs.end()) {
      active->second->Refresh(pending.duration, pending.stacks);
    } else if (std::shared_ptr<EnemyDebuff> made = DebuffFactory::GetDebuff(kind, *this, pending.hasDc ? &pending.dc : nullptr,
                                                                          pending.duration, pending.stacks)) {
      debuffs[kind] = std::move(made);
    }
    // Raised even when no object was made, which is how Charm gets announced.
    A_DebuffAdded.Raise(kind);
  }
}

void Enemy::DebuffTick() {
  if (!gameObject().activeInHierarchy()) return;
  if (!debuffs.empty()) {
    // Ticks run over copies of the shared pointers, as a lethal tick may empty the table, and the
    // copies keep a removed debuff alive until the pass is over.
    tickBuffer_.clear();
    for (auto& [kind, debuff] : debuffs) tickBuffer_.push_back(debuff);
    for (const std::shared_ptr<EnemyDebuff>& debuff : tickBuffer_) {
      debuff->Tick();
      // A lethal tick may have sent the enemy back to the pool: the rest of the tick is moot.
      if (!gameObject().activeInHierarchy()) return;
      if (debuff->IsDone()) debuffsToRemove.insert(debuff->GetDebuffType());
    }
  }
  // The pass works on its own list: a removal request raised by a removal (a bloodmark brought
  // within reach by an echo's release) waits for the next tick.
  removeBuffer_.clear();
  for (const auto& [kind, unused] : debuffsToRemove) removeBuffer_.push_back(kind);
  debuffsToRemove.clear();
  for (EDebuff kind : removeBuffer_) RemoveDebuff(kind, false);
}

void Enemy::RemoveDebuff(EDebuff debuff, bool fromDeath) {
  auto it = debuffs.find(debuff);
  if (it == debuffs.end()) return;
  // The entry leaves the table before OnRemove runs, so code called from there no longer finds the
  // debuff active, and changes it makes to the table can't meet a stale iterator.
  std::shared_ptr<EnemyDebuff> removed = std::move(it->second);
  debuffs.erase(it);
  removed->OnRemove(fromDeath);
  DebuffFactory::ReturnDebuff(debuff, std::move(removed));
  A_DebuffRemoved.Raise(debuff);
}

// Fetches begin() anew on each pass because every removal alters the table. The request lists are
// emptied last, so anything queued by a removal doesn't carry over into the next life.
void Enemy::ClearAllDebuffs() {
  while (!debuffs.empty()) RemoveDebuff(debuffs.begin()->first, true);
  debuffs.clear();  // a fresh table: the next debuff takes the first slot
  debuffsToAdd.clear();
  debuffsToRemove.clear();
}

void Enemy::QueueClearAllDebuffs() {
  for (const auto& [kind, debuff] : debuffs) debuffsToRemove.insert(kind);
}

void Enemy::ReleaseEcho() {
  if (!(echoDamage > 0)) return;
  DamageContainer dc;
  dc.procCoefficient = 0;
  dc.damageSource = "Echo";
  dc.damage = echoDamage;
  dc.damageEffect = EDamageEffect::Echo;
  dc.enemy = this;
  // Zeroed before the hit, so damage banked while it is being dealt isn't wiped afterwards. The
  // container already holds the sum, and its zero proc coefficient keeps on-hit items from firing
  // for it.
  echoDamage = 0;
  DamageFromPlayerWeapon(dc);
}

void Enemy::Charm(const DamageContainer* dc, float duration) {
  AddDebuff(EDebuff::Charm, dc, duration, 1);
  // Takes effect at once, while the queued debuff waits for the physics step. Charm has no debuff
  // object to undo this; ReleaseCharm sets the movement back to Normal.
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->state = EEnemyMovementState::Charmed;
  if (StagePools* pools = StagePools::Current(); pools && pools->charmPool) {
    if (engine::GameObject* fx = pools->charmPool->Get().get()) {
      fx->transform().SetPosition(GetCenterPosition() + engine::Vector3::up * (0.7f * meshHeight - 1));
    }
  }
}

// ---- [State changes] ----------------------------------------------------------------------------

void Enemy::StartSpecialAttack() {
  state = EEnemyState::Idle;
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StopMovement();
}

void Enemy::EndSpecialAttack() {
  state = EEnemyState::Default;
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StartMovement();
}

void Enemy::FollowTarget(engine::Transform* t) {
  followTarget = t;
  state = EEnemyState::FollowTarget;
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StartMovement();
}

void Enemy::MakeInvulnerable(bool invulnerable) {
  isInvulnerable = invulnerable;
  if (EnemyRenderer* look = enemyRenderer.get()) look->SetInvulnerable(invulnerable);
  // Queued, so existing debuffs last until a later DebuffTick; this happens when the protection
  // ends as well as when it begins.
  QueueClearAllDebuffs();
  A_InvulnerableChanged.Raise(this, invulnerable);
}

void Enemy::SetArmor(float newArmor, int current, int max) {
  armor = newArmor;
  armorCurrent = current;
  armorMax = max;
  A_ArmorChanged.Raise(this, current, max);
}

void Enemy::Heal(int amount) {
  // Capped at the maximum, while the popup shows the amount asked for: 95 of 100 healed by 10 ends
  // at 100 and shows +10.
  hp = std::min(hp + static_cast<float>(amount), maxHp);
  if (showPopupText)
    showPopupText(engine::Format("+{0}", amount), engine::Color(0, 1, 0, 0), GetCenterPosition() + engine::Vector3::up, 18);
  A_HealthChange.Raise(this);
}

void Enemy::CheckScale() {
  if (engine::Renderer* model = renderer.get()) model->transform().SetLocalScale(engine::Vector3::one);
}

void Enemy::SetSwarmMultiplierHp(float f) {
  // Scales the current health and makes it the new maximum, so it belongs right after the spawn,
  // while both are equal. An overflow or NaN becomes the largest float and a finite negative
  // result 0.
  float value = hp * f;
  if (!std::isfinite(value)) value = FLT_MAX;
  else if (value < 0) value = 0;
  hp = maxHp = value;
}

void Enemy::SetMinibossGoon(float newHp) { hp = maxHp = newHp; }

void Enemy::MakeWhite() {
  if (engine::Renderer* model = renderer.get()) {
    if (engine::Material* white = whiteMaterial.get()) model->SetSharedMaterial(white);
  }
  flashing = false;
}

void Enemy::ResetMaterial() {
  if (hp <= 0) return;
  engine::Material* look = enemyData ? EnemyLooks::MaterialFor(*enemyData) : nullptr;
  if (engine::Renderer* model = renderer.get()) model->SetSharedMaterial(look ? look : baseMaterial.get());
}

void Enemy::Freeze() {
  if (engine::Renderer* model = renderer.get())
    if (AnimatedMesh* walk = model->GetComponent<AnimatedMesh>()) walk->Pause();
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StopMovement();
}

void Enemy::UnFreeze() {
  if (engine::Renderer* model = renderer.get())
    if (AnimatedMesh* walk = model->GetComponent<AnimatedMesh>()) walk->UnPause();
  // TeleportRoutine or EndSpecialAttack starts the movement itself in these states; starting it
  // here would let the enemy walk in mid-teleport or mid-attack.
  if (state == EEnemyState::Teleporting || state == EEnemyState::Idle) return;
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->StartMovement();
}

void Enemy::ReleaseCharm() {
  FindTarget();
  if (EnemyMovementRb* movement = enemyMovement.get()) movement->state = EEnemyMovementState::Normal;
}

void Enemy::FindTarget() {
  target.Reset();
  target = RunState::PlayerBody();
}

// ---- [Queries] ----------------------------------------------------------------------------------

int Enemy::GetXp() const {
  if (!enemyData) return 0;
  return IsElite() ? enemyData->GetEliteXp() : enemyData->xp;
}

float Enemy::GetSpeed() const {
  if (!enemyData) return 0;
  if (IsStationary()) return 0;
  float speed = EnemyStats::GetSpeed(*enemyData) * speedMultiplier;
  if (IsChallenge()) speed *= 1.1f;
  return speed;
}

bool Enemy::IsStationary() const {
  const EnemyMovementRb* movement = enemyMovement.get();
  if (!enemyData || !(enemyData->minStayAtDistance > 0) || !movement) return false;
  // Both ends are exclusive: with a band of 12 to 24 the enemy stands at 18 but not at exactly 12
  // or 24.
  return minStayAtDistance < movement->distanceToTarget && movement->distanceToTarget < maxStayAtDistance;
}

bool Enemy::IsRunningFromPlayer() const {
  if (!enemyData) return false;
  const EnemyMovementRb* movement = enemyMovement.get();
  // Kinds with a stay band back off when closer than its near end. For the others the data flag
  // decides, and only after they have lost health.
  if (enemyData->minStayAtDistance > 0) return movement && movement->distanceToTarget < minStayAtDistance;
  return enemyData->isRunningFromPlayer && hp < maxHp;
}

bool Enemy::CanMove() const {
  if (hp <= 0) return false;
  if (state != EEnemyState::Default && state != EEnemyState::FollowTarget) return false;
  if (!target) return false;
  const engine::Rigidbody* body = rb.get();
  if (!body || body->isKinematic()) return false;
  return !PlayerHasTimeFreeze();
}

engine::Vector3 Enemy::GetCenterPosition() const { return transform().position(); }

engine::Vector3 Enemy::GetFeetPosition() const {
  // InitEnemy places the model's origin at the feet; without a model this falls back to the root,
  // which is half a height higher.
  if (const engine::Renderer* model = renderer.get()) return model->transform().position();
  return transform().position();
}
