/*
 * Drives three stage hazards from game time and physics. The tornado's frame update waits for
 * spawn tries, fades size and sound and respawns it when its time is up, while its physics step
 * steers the body and lifts the player. A failed spawn makes the body kinematic, which keeps the
 * physics step idle until a later try finds ground. Boulders act on their body's present speed,
 * and contact hazards on touches limited by a ready time.
 */
#include "world/world_hazards.h"

#include <algorithm>

#include "core/effects/status_effect_target.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "world/ground_search.h"
#include "world/stage_services.h"

using engine::Vector3;

namespace {

// v normalised, or zero when it is shorter than 1e-5.
Vector3 SafeNormal(Vector3 v) { return v.magnitude() <= 1e-5f ? Vector3::zero : v.normalized(); }

}  // namespace

// ---- Tornado ---------------------------------------------------------------------------------------

void Tornado::Awake() {
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (!audio) audio = GetComponent<engine::AudioSource>();
  if (engine::Rigidbody* body = rb.get()) body->SetIsKinematic(true);
  if (engine::AudioSource* a = audio.get()) defaultVolume = a->volume;
  scaleMultiplier = engine::Random::Range(0.5f, 4.0f);
  // Read before the scale is zeroed below, since the fades multiply this stored size. The factor
  // is drawn once, so respawns keep it.
  defaultScale = transform().localScale() * scaleMultiplier;
  transform().SetLocalScale(Vector3::zero);
  spawnAt_ = MyTime::time + 1;
}

void Tornado::Spawn() {
  spawnAt_ = -1;
  engine::Rigidbody* body = rb.get();
  const Vector3 position = GroundSearch::GetRandomSpawnPositionOnMap(999);
  if (GroundSearch::IsInvalid(position)) {
    // Nowhere to stand: it waits unseen and tries again.
    placed_ = false;
    if (body) body->SetIsKinematic(true);
    transform().SetLocalScale(Vector3::zero);
    if (engine::AudioSource* a = audio.get()) a->Stop();
    spawnAt_ = MyTime::time + kRetry;
    return;
  }
  placed_ = true;
  transform().SetPosition(position);
  if (body) {
    body->SetIsKinematic(false);
    body->SetPosition(position);
    body->SetVelocity(Vector3::zero);
  }
  // Without this the jump to the new place would count as distance travelled in the next physics
  // step.
  lastPos = position;
  if (engine::AudioSource* a = audio.get()) {
    a->volume = 0;
    a->Play();
  }
  transform().SetLocalScale(Vector3::zero);
  speed = engine::Random::Range(4.0f, 10.0f);
  FindNewDir();
  startTime = MyTime::time;
  stopTime = MyTime::time + engine::Random::Range(30.0f, 45.0f);
}

// Takes a random direction flattened to the ground, at the speed drawn by Spawn. The smoothed
// speed restarts at 5 to give the new course time: a tornado that cannot move falls to 5 * 0.9^7 =
// 2.39 after seven physics steps, below the 2.5 at which another direction is drawn.
void Tornado::FindNewDir() {
  Vector3 d = engine::Random::insideUnitSphere();
  d.y = 0;
  desiredVelocity = SafeNormal(d) * speed;
  actualSpeed = 5;
}

void Tornado::Update() {
  const float now = MyTime::time;
  if (spawnAt_ >= 0) {
    if (now >= spawnAt_) Spawn();
    return;
  }
  if (!placed_) return;
  if (now >= stopTime) {
    Spawn();
    return;
  }
  float f = 1;
  // With fadeTime 2 the factor is 0.25 half a second after the spawn and again half a second
  // before stopTime.
  if (fadeTime > 0) {
    if (now < startTime + fadeTime) f = (now - startTime) / fadeTime;
    else if (now > stopTime - fadeTime) f = (stopTime - now) / fadeTime;
  }
  f = engine::Mathf::Clamp01(f);
  transform().SetLocalScale(defaultScale * f);
  if (engine::AudioSource* a = audio.get()) a->volume = defaultVolume * f;
}

void Tornado::FixedUpdate() {
  engine::Rigidbody* body = rb.get();
  const float dt = MyTime::fixedDeltaTime;
  if (!body || body->isKinematic() || MyTime::paused || !(dt > 0)) return;
  const Vector3 base = body->position();
  const int players = RunState::Masks().whatIsPlayer;
  // The radius follows the size factor, from 2 to 16, but the height stays 10, and neither shrinks
  // during the fades.
  if (players && engine::Physics::CheckCapsule(base, base + Vector3(0, kHeight, 0), kRadius * scaleMultiplier, players,
                                               engine::QueryTriggerInteraction::Ignore)) {
    if (engine::Rigidbody* player = RunState::StagePlayerBody().get()) {
      player->AddForce(Vector3::up * (force * player->mass()), engine::ForceMode::Acceleration);
      StageServices::Call(StageServices::touchingTornado);
    }
  }
  const Vector3 v = body->velocity();
  body->SetVelocity(Vector3(desiredVelocity.x, v.y, desiredVelocity.z));
  // Measured from positions, because the velocity has just been overwritten and would not show
  // that something blocks the way.
  const float travelled = (base - lastPos).magnitude() / dt;
  actualSpeed += (travelled - actualSpeed) * 0.1f;
  if (actualSpeed < 2.5f) FindNewDir();
  lastPos = base;
}

// ---- Boulder ---------------------------------------------------------------------------------------

void Boulder::Start() {
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (!audio) audio = GetComponent<engine::AudioSource>();
  // A scale of 4 against a defaultSize of 2 doubles the mass; the growth is linear in the x scale.
  if (engine::Rigidbody* body = rb.get(); body && defaultSize > 0)
    body->SetMass(body->mass() * (transform().localScale().x / defaultSize));
}

void Boulder::FixedUpdate() {
  engine::Rigidbody* body = rb.get();
  const float dt = MyTime::fixedDeltaTime;
  if (!body || body->isKinematic()) return;
  const Vector3 v = body->velocity();
  // The force has the same size at every speed, and at a 0.02 s step dt * 50 is 1. Below about
  // 0.03 units per second it is left out, as it could push a nearly still boulder back and forth.
  if (v.sqrMagnitude() > 0.001f) body->AddForce(v.normalized() * (-frictionStrength * dt * 50));
  const Vector3 w = body->angularVelocity();
  if (w.sqrMagnitude() > 0.001f) body->AddTorque(w.normalized() * (-frictionStrength * 0.2f * dt * 50));
}

float Boulder::VolumeAt(float s) const {
  const float span = maxVolumeSpeed - minSpeedVolume;
  // An empty or reversed range becomes a step at maxVolumeSpeed instead of a division by zero.
  // With the defaults, speed 11 lies halfway between 2 and 20 and gives 0.425.
  if (!(span > 0)) return s >= maxVolumeSpeed ? 0.85f : 0.0f;
  return engine::Mathf::Clamp01((s - minSpeedVolume) / span) * 0.85f;
}

void Boulder::Update() {
  if (MyTime::paused) return;
  engine::Rigidbody* body = rb.get();
  engine::AudioSource* a = audio.get();
  if (!body || !a) return;
  const float volume = VolumeAt(body->velocity().magnitude());
  a->volume = volume;
  if (volume <= 0) {
    if (a->isPlaying()) a->Stop();
  } else if (!a->isPlaying()) {
    a->Play();
  }
}

// ---- Contact hazard --------------------------------------------------------------------------------

void DamagePlayerCollider::Touch(const engine::Collision& collision) {
  engine::GameObject* other = collision.gameObject();
  const int playerLayer = engine::LayerMask::NameToLayer("Player");
  if (!other || playerLayer < 0 || other->layer() != playerLayer) return;
  if (MyTime::time < readyAtTime) return;
  IStatusEffectTarget* health = StageServices::PlayerHealth();
  // Leaves before the ready time is moved, so a touch without a health target does not use up the
  // wait.
  if (!health) return;
  // The added quarter unit tilts the push upwards: a player 1 unit away along x at the same height
  // gets about (0.97, 0.24, 0).
  const Vector3 direction =
      SafeNormal(other->transform().position() - transform().position() + Vector3::up * 0.25f);
  health->DamagePlayerExternal(damage, knockbackForce, direction, false, damageSource, DcFlags::None,
                               EDamageEffect::None, engine::Handle<Enemy>());
  readyAtTime = MyTime::time + refreshTime;
}
