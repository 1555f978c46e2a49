/*
 * Runs three enemy attacks that strike along lines, each started by Init on a reusable object. The
 * volley is a routine that aims a shot, stores it in a slot and gives a warning tube an action;
 * that action later runs Fire, which casts the shot, and the last one struck returns the object to
 * its pool. Both lasers instead place, turn and shorten their beams in FixedUpdate until
 * overAtTime, while OnTriggerStay deals the damage behind a cooldown.
 */
#include "enemies/attacks/shots_and_lasers.h"

#include <algorithm>
#include <cmath>

#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/attacks/attack_looks.h"
#include "enemies/attacks/attack_player.h"
#include "enemies/enemy.h"
#include "enemies/fight_services.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"

using engine::Quaternion;
using engine::Vector3;

// Index: [Volley] [Spinning lasers] [Turning laser]

// ---- [Volley] -----------------------------------------------------------------------------------

EnemySpecialAttackHitscanMultiple::Aim EnemySpecialAttackHitscanMultiple::AimFor(double u) {
  // The shares are cumulative limits, so the order of the tests matters: up to 0.4 is predicted,
  // from there to 0.8 scattered, the rest straight, or 40, 40 and 20 percent. A draw of 0.5 fails
  // the first test and gives Scattered.
  if (u <= predictedShare) return Aim::Predicted;
  if (u <= scatteredShare) return Aim::Scattered;
  return Aim::Straight;
}

void EnemySpecialAttackHitscanMultiple::Init() {
  numSpawned = 0;
  // Counted up before this use can end, so tubes left from an earlier one no longer match in Fire.
  ++generation;
  if (numToSpawn <= 0) {
    ReturnToPool();
    return;
  }
  StartRoutine(Volley(generation));
}

engine::Routine EnemySpecialAttackHitscanMultiple::Volley(int use) {
  for (int i = 0; i < numToSpawn; ++i) {
    Enemy* attacker = enemy.get();
    if (!attacker || !specialAttack) co_return;
    // Starts from the player's unpredicted position: Straight keeps it, Scattered shifts it by up
    // to randomPositionRadius, and Predicted replaces it.
    Vector3 aim = AttackPlayer::Target(false, 0);
    switch (AimFor(MyRandom::Get().NextDouble())) {
      case Aim::Predicted:
        aim = AttackPlayer::Target(true, specialAttack->attackChargeTime);
        break;
      case Aim::Scattered:
        aim += engine::Random::insideUnitSphere() * randomPositionRadius;
        break;
      case Aim::Straight:
        break;
    }
    const Vector3 muzzle = attacker->GetHeadPosition() + attackOffset;
    const Vector3 toAim = aim - muzzle;
    // An aim point on top of the muzzle gives no direction; the zero vector stands for that, and
    // SpawnHitEffect then skips its cast.
    const Vector3 dir = toAim.magnitude() > 1e-5f ? toAim.normalized() : Vector3::zero;

    // Takes a freed slot if there is one and grows the list otherwise. The tube's action gets the
    // index and not a pointer, because emplace_back may move the shots in memory.
    int index = 0;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<int>(shots_.size());
      shots_.emplace_back();
    }
    Shot& shot = shots_[static_cast<size_t>(index)];
    shot = Shot{muzzle, dir, {}, use, true};
    // The action holds this object and the index only (no allocation); OnDestroy drops the
    // actions still waiting.
    TubeWarning* tube = nullptr;
    if (!CreateWarningHitscan(
            muzzle, dir, maxRange, [this, index] { Fire(index); }, &tube)) {
      shots_[static_cast<size_t>(index)] = Shot{};
      free_.push_back(index);
      co_return;  // no tube: no further shots
    }
    shots_[static_cast<size_t>(index)].tube = tube;
    co_await WaitForSecondsCustom(delayBetweenAttacks);
  }
}

void EnemySpecialAttackHitscanMultiple::Fire(int index) {
  if (index < 0 || index >= static_cast<int>(shots_.size())) return;
  // Copied first, since the slot is wiped and freed before the shot strikes. A stale shot gives
  // its slot back too, otherwise old tubes would use up slots for good.
  const Shot shot = shots_[static_cast<size_t>(index)];
  if (!shot.live) return;
  shots_[static_cast<size_t>(index)] = Shot{};
  free_.push_back(index);
  // A tube of an earlier use of this pooled object fires nothing.
  if (!gameObject().activeInHierarchy() || !isActive || shot.generation != generation) return;
  SpawnHitEffect(shot.pos, shot.dir);
}

void EnemySpecialAttackHitscanMultiple::SpawnHitEffect(Vector3 pos, Vector3 dir) {
  if (engine::GameObject* fx = GetEffectPrefab()) {
    fx->transform().SetPositionAndRotation(pos, Quaternion::LookRotation(dir));
    fx->SetActive(true);
  }
  const int player = RunState::Masks().whatIsPlayer;
  Enemy* attacker = enemy.get();
  engine::RaycastHit hit;
  if (player != 0 && attacker && specialAttack && dir.sqrMagnitude() > 0 &&
      engine::Physics::SphereCast(pos, specialAttack->attackRadius, dir, hit, maxRange, player,
                                  engine::QueryTriggerInteraction::Ignore)) {
    AttackPlayer::Damage(specialAttack->GetDamage(*attacker), knockback, dir,
                         DcFlags::BypassEvade | DcFlags::BossDamage, nullptr);
    if (eAttack == EEnemyAttack::PoisonSpikeProjectiles)
      if (PlayerStatusEffects* effects = AttackPlayer::StatusEffects()) effects->PoisonPlayer(8);
  }
  // Counts misses as well as hits, so a volley of 3 ends with the third shot cast, whatever it
  // struck.
  if (++numSpawned >= numToSpawn) ReturnToPool();
}

void EnemySpecialAttackHitscanMultiple::OnDestroy() {
  // Each waiting action holds a raw pointer to this object and would call into freed memory, so it
  // is cleared before the slots go.
  for (Shot& shot : shots_)
    if (shot.live)
      if (TubeWarning* tube = shot.tube.get()) tube->finishAction = nullptr;
  shots_.clear();
  free_.clear();
  EnemySpecialAttackPrefab::OnDestroy();
}

// ---- [Spinning lasers] --------------------------------------------------------------------------

void EnemySpecialAttackSpinningLasers::Init() {
  AttackLooks::PlayerZoneLayer();  // the beams' rules, should the stage have named its layers since
  // A zero defaultScale marks the first use. The hum's volume has to be read here, before it is
  // set to 0 below; a later use would read back a faded value.
  if (defaultScale.sqrMagnitude() < 1e-10f) {
    defaultScale = transform().localScale();
    if (engine::AudioSource* hum = audio.get()) defaultVolume = hum->volume;
    lasers.clear();
    if (engine::Transform* parent = laserParent.get())
      for (int i = 0; i < parent->childCount(); ++i) lasers.emplace_back(parent->GetChild(i));
  }
  const float now = MyTime::time;
  startedAtTime = now;
  nextDamageReadyTime = now + firstDamageDelay;
  overAtTime = now + (specialAttack ? specialAttack->duration : 0);
  laserLength = 1;
  if (engine::AudioSource* hum = audio.get()) {
    hum->volume = 0;
    hum->Play();
  }
  spinSpeed = defaultSpinSpeed * (1 + spinPerStage * static_cast<float>(RunState::StageIndex()));
}

// The fade-in wins when a use is too short for both fades. Sound rises linearly, while length
// follows a quarter circle and starts slowly: with a fade of 1 s and 250 m, 0.5 s in gives volume
// 0.5 but only 1 - sqrt(0.75) of the length, about 33.5 m. The fade-out is linear for both.
void EnemySpecialAttackSpinningLasers::Fade(float now, float& length, float& volume) const {
  const float e = now - startedAtTime;
  if (e < audioFadeTime) {
    const float x = audioFadeTime > 0 ? e / audioFadeTime : 1.0f;
    volume = std::clamp(x, 0.0f, 1.0f);
    length = std::clamp(1 - std::sqrt(std::max(0.0f, 1 - x * x)), 0.0f, 1.0f) * maxLaserLength;
  } else if (now >= overAtTime - audioFadeTime) {
    const float y = std::clamp(
        audioFadeTime > 0 ? (now - (overAtTime - audioFadeTime)) / audioFadeTime : 1.0f, 0.0f, 1.0f);
    volume = 1 - y;
    length = (1 - y) * maxLaserLength;
  } else {
    volume = 1;
    length = maxLaserLength;
  }
}

void EnemySpecialAttackSpinningLasers::FixedUpdate() {
  if (!isActive) return;
  const float now = MyTime::time;
  Enemy* attacker = enemy.get();
  if (overAtTime <= now || !attacker) {
    if (engine::AudioSource* hum = audio.get()) hum->Stop();
    ReturnToPool();
    gameObject().SetActive(false);
    return;
  }
  float volume = 0;
  Fade(now, laserLength, volume);
  if (engine::AudioSource* hum = audio.get()) hum->volume = volume * defaultVolume;

  const Vector3 centre = attacker->GetCenterPosition() + Vector3::down * (0.15f * attacker->GetHeight());
  if (engine::Rigidbody* body = rb.get())
    body->MovePosition(centre);
  else
    transform().SetPosition(centre);

  const float step = MyTime::fixedDeltaTime;
  engine::Transform* d = disk.get();
  if (d) {
    const Vector3 toPlayer = AttackPlayer::Target(false, 0) - centre;
    if (toPlayer.sqrMagnitude() > 1e-10f)
      d->SetRotation(Quaternion::Slerp(d->rotation(), Quaternion::LookRotation(toPlayer, Vector3::up),
                                       diskRotationSpeed * step));
  }
  // fmod keeps the sign of its input, so a negative spin speed can give an angle such as -10,
  // which the next line turns into 350.
  spinAngle = std::fmod(spinAngle + spinSpeed * step, 360.0f);
  if (spinAngle < 0) spinAngle += 360;
  if (engine::Transform* parent = laserParent.get()) {
    const Vector3 up = d ? d->up() : Vector3::up;
    const Vector3 at = d ? d->position() : centre;
    // The heading comes from the up axis alone, so the disk's own turning about that axis does not
    // add to the spin. If up lies along the world's right axis, the cross product is zero and the
    // forward axis steps in.
    Vector3 forward = Vector3::ProjectOnPlane(Vector3::Cross(up, Vector3::right), up);
    if (forward.sqrMagnitude() < 1e-10f) forward = Vector3::ProjectOnPlane(Vector3::forward, up);
    const Quaternion base = Quaternion::LookRotation(forward.normalized(), up);
    parent->SetPositionAndRotation(at, Quaternion::AngleAxis(spinAngle + spinPhaseOffset, up) * base);
  }
  const int blocking = RunState::Masks().whatIsGroundAndObjects;
  for (const engine::Handle<engine::Transform>& handle : lasers) {
    engine::Transform* beam = handle.get();
    if (!beam) continue;
    engine::RaycastHit hit;
    float length = laserLength;
    if (blocking != 0 && laserLength > 0 &&
        engine::Physics::Raycast(beam->position(), beam->forward(), hit, laserLength, blocking,
                                 engine::QueryTriggerInteraction::Ignore))
      length = hit.distance;
    beam->SetLocalScale({1, 1, length});
  }
}

void EnemySpecialAttackSpinningLasers::OnTriggerStay(engine::Collider&) {
  const float now = MyTime::time;
  Enemy* attacker = enemy.get();
  if (!isActive || !attacker || !specialAttack || now < nextDamageReadyTime) return;
  // One timer serves all beams, so a player touched by two at once is hit once per damageCooldown.
  nextDamageReadyTime = now + damageCooldown;
  AttackPlayer::Damage(specialAttack->GetDamage(*attacker), 0, Vector3::up, GetDamageFlags(), nullptr);
}

// ---- [Turning laser] ----------------------------------------------------------------------------

Vector3 EnemySpecialAttackTargetLaser::LaserPosition() const {
  Enemy* attacker = enemy.get();
  if (!attacker) return transform().position();
  return attacker->GetHeadPosition() + Vector3::up * (0.1f * attacker->GetHeight());
}

float EnemySpecialAttackTargetLaser::MaxSpeedOnStage(int index) const {
  if (index >= 2) return defaultMaxSpeed * 2;
  if (index == 1) return defaultMaxSpeed * 1.5f;
  return defaultMaxSpeed;
}

void EnemySpecialAttackTargetLaser::Init() {
  AttackLooks::PlayerZoneLayer();
  maxSpeed = MaxSpeedOnStage(RunState::StageIndex());
  speedTimer = 0;
  speed = 0;
  laserLength = 0;
  const float now = MyTime::time;
  nextDamageReadyTime = now;
  overAtTime = now + (specialAttack ? specialAttack->duration : 0);
  const Vector3 from = LaserPosition();
  transform().SetPosition(from);
  if (engine::Transform* beam = laser.get()) {
    Vector3 centre = from;
    if (Enemy* attacker = enemy.get()) centre = attacker->GetCenterPosition();
    // Aims first at the ground halfway between enemy and player, so the beam has to turn toward
    // the player rather than start on them. The ray begins 500 m above the midpoint to come down
    // on the ground.
    const Vector3 middle = (centre + AttackPlayer::Target(false, 0)) * 0.5f;
    const Vector3 below = FightServices::RayToGround(middle + Vector3::up * 500, 9999);
    beam->SetPosition(from);
    const Vector3 d = below - from;
    if (d.sqrMagnitude() > 1e-10f) beam->SetRotation(Quaternion::LookRotation(d));
    beam->SetLocalScale({1, 1, 0});
  }
  if (engine::Transform* orb = blackhole.get()) orb->SetLocalScale(Vector3::zero);
}

void EnemySpecialAttackTargetLaser::Update() {
  if (!isActive) return;
  if (engine::Transform* orb = blackhole.get()) {
    const Vector3 full = Vector3::one * blackholeSize;
    // Closes a share of the remaining gap each frame: at 0.02 s that is 4 percent, so the size
    // goes 0, 0.4, 0.784 and on toward 10. The clamp prevents overshoot in frames longer than 0.5
    // s.
    orb->SetLocalScale(orb->localScale() +
                       (full - orb->localScale()) * std::clamp(2 * MyTime::deltaTime, 0.0f, 1.0f));
  }
}

void EnemySpecialAttackTargetLaser::FixedUpdate() {
  if (!isActive) return;
  const float now = MyTime::time;
  if (overAtTime <= now || !enemy) {
    ReturnToPool();
    gameObject().SetActive(false);
    return;
  }
  const float step = MyTime::fixedDeltaTime;
  const Vector3 from = LaserPosition();
  transform().SetPosition(from);
  engine::Transform* beam = laser.get();
  if (!beam) return;
  beam->SetPosition(from);
  if (speedTimer < 1) {
    speedTimer = std::clamp(speedTimer + (timeToMaxSpeed > 0 ? step / timeToMaxSpeed : 1.0f), 0.0f, 1.0f);
    // The cube makes the start gentle: halfway through the default 5 s it is 0.125, so a top speed
    // of 35 gives about 4.4 degrees per second, and the reach is about 125 m.
    const float s = speedTimer * speedTimer * speedTimer;
    speed = maxSpeed * s;
    laserLength = maxLaserLength * s;
  }
  const Vector3 toPlayer = AttackPlayer::Target(false, 0) - from;
  if (toPlayer.sqrMagnitude() > 1e-10f)
    beam->SetRotation(
        Quaternion::RotateTowards(beam->rotation(), Quaternion::LookRotation(toPlayer), speed * step));
  const StageMasks masks = RunState::Masks();
  float length = laserLength;
  engine::RaycastHit hit;
  if (masks.whatIsGroundAndObjects != 0 && length > 0 &&
      engine::Physics::Raycast(from, beam->forward(), hit, length, masks.whatIsGroundAndObjects,
                               engine::QueryTriggerInteraction::Ignore))
    length = hit.distance;
  // Cast only as far as the first ray got, so a player behind a wall is not found. The extra 0.5 m
  // pushes the beam into the player so its trigger can overlap them: a hit at 12 m gives 12.5 m.
  if (masks.whatIsPlayer != 0 && length > 0 &&
      engine::Physics::Raycast(from, beam->forward(), hit, length, masks.whatIsPlayer,
                               engine::QueryTriggerInteraction::Ignore))
    length = hit.distance + 0.5f;
  beam->SetLocalScale({1, 1, length});
  if (engine::Transform* end = laserEnd.get()) end->SetPosition(from + beam->forward() * length);
}

void EnemySpecialAttackTargetLaser::OnTriggerStay(engine::Collider&) {
  const float now = MyTime::time;
  Enemy* attacker = enemy.get();
  if (!isActive || !attacker || !specialAttack || now < nextDamageReadyTime) return;
  nextDamageReadyTime = now + damageCooldown;
  AttackPlayer::Damage(specialAttack->GetDamage(*attacker), 0, Vector3::up, GetDamageFlags(), nullptr);
}
