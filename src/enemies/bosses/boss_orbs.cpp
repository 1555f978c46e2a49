/*
 * Runs the three orb kinds through one life: Set stores the boss, the ring place and the times,
 * physics steps float the orb until its fire time, then the kind's own movement takes over. A hit,
 * a timeout or the last hop ends it through DestroyWithTrail. Set has to come before the orb can
 * move, since FloatMovement does nothing without a boss. As destruction is deferred, `gone_` keeps
 * an ended orb from ending or hitting twice.
 */
#include "enemies/bosses/boss_orbs.h"

#include <array>
#include <cmath>

#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/attacks/attack_player.h"
#include "enemies/bosses/boss_player.h"
#include "enemies/enemy.h"
#include "enemies/fight_services.h"
#include "enemies/spawning/spawn_positions.h"
#include "engine/random/random.h"

using engine::Vector3;

namespace {
constexpr DcFlags kOrbFlags = DcFlags::BypassEvade | DcFlags::BossDamage | DcFlags::FinalBossDamage;
}  // namespace

// ---- Shared -------------------------------------------------------------------------------------

void BossOrbBase::Start() {
  // Detached, the trail no longer takes on the orb's spin or scale; in return Update has to move
  // it and DestroyWithTrail has to destroy it.
  if (engine::GameObject* t = trail.get()) t->transform().SetParent(nullptr);
}

void BossOrbBase::Update() {
  if (engine::GameObject* t = trail.get()) t->transform().SetPosition(transform().position());
  if (!gone_ && destroyAt_ > 0 && MyTime::time > destroyAt_) {
    // Cleared before the call, so a timeout fires once.
    destroyAt_ = 0;
    Timeout();
  }
}

float BossOrbBase::GetDamage() {
  return baseDamage * (1 + FightServices::DamageMultiplierAddition());
}

Vector3 BossOrbBase::RingOffset(int count, int index, float y) const {
  // A single orb keeps the template's offset, and `y` goes unused. Otherwise the orbs share the
  // circle evenly: index 1 of 3 stands at 120 degrees, so x = -7.5 and z is about 13 at a radius
  // of 15.
  if (count < 2) return offset;
  const float theta = 360.0f / static_cast<float>(count) * static_cast<float>(index) * engine::Mathf::Deg2Rad;
  return Vector3(ringRadius * std::cos(theta), y, ringRadius * std::sin(theta));
}

void BossOrbBase::FloatMovement() {
  Enemy* e = boss.get();
  engine::Rigidbody* body = rb.get();
  if (!e || !body) return;
  const float step = MyTime::fixedDeltaTime;
  if (moveTimer < 1) moveTimer = engine::Mathf::Clamp01(moveTimer + step / moveOverSeconds);
  // The eased timer scales the whole offset, so an orb starting at 0 swings out from the boss's
  // centre. BossOrb starts with its timer at 1 and is on its full ring from the first step.
  const float eased = engine::Mathf::InOutCirc(moveTimer);
  currentAngle += spinSpeed * step;
  const Vector3 ring = engine::Quaternion::AngleAxis(currentAngle, Vector3::up) * offset;
  body->SetPosition(e->GetCenterPosition() + (ring + Vector3::up * (e->GetHeight() * 0.5f)) * eased);
  // The position is set directly, so speed left over from a push must not carry the orb off its
  // ring.
  body->SetVelocity(Vector3::zero);
}

void BossOrbBase::DamagePlayer() const {
  AttackPlayer::Damage(GetDamage(), knockback, AttackPlayer::DirectionFrom(transform().position()), kOrbFlags,
                       nullptr);
}

bool BossOrbBase::IsPlayer(const engine::Collider* c) {
  const int layer = engine::LayerMask::NameToLayer("Player");
  // The layer test also rejects a negative index, which stands for an unknown layer name.
  return c && layer >= 0 && c->gameObject().layer() == layer;
}

void BossOrbBase::PlaySound() const {
  if (engine::AudioSource* s = randomSfx.get()) {
    s->pitch = engine::Random::Range(0.9f, 1.1f);
    s->Play();
  }
}

void BossOrbBase::ShowExplosion() {
  if (engine::GameObject* fx = explosion.get()) {
    // Taken off the orb first, or the blast would vanish with its parent; it then has its own 3 s
    // to live.
    fx->transform().SetParent(nullptr);
    fx->SetActive(true);
    engine::Destroy(fx, 3);
  }
}

void BossOrbBase::DestroyWithTrail() {
  if (gone_) return;
  gone_ = true;
  if (engine::GameObject* t = trail.get()) engine::Destroy(t);
  engine::Destroy(gameObject());
}

// ---- Following orb ------------------------------------------------------------------------------

void BossOrb::Set(float, int p, Enemy* ignoreCollisionEnemy, int numOrbs, int i) {
  const float t = MyTime::time;
  boss = ignoreCollisionEnemy;
  // Later phases hop farther, sooner and more often: phase 2 gives a reach of 50 m, 2.5 m of
  // overshoot, 1.3 s between hops and 8 hops.
  maxMoveDistance = 30 + 10.0f * p;
  overshootDistance = p + 0.5f;
  moveInterval = 1.5f - 0.1f * p;
  nextMoveTime = FireTime(t, i);
  iterationsBeforeExplode = p + 6;
  // The orb circles close to the boss, so the two must not push each other.
  if (ignoreCollisionEnemy && collider && ignoreCollisionEnemy->collider)
    engine::Physics::IgnoreCollision(*collider, *ignoreCollisionEnemy->collider, true);
  offset = RingOffset(numOrbs, i, -20);
}

void BossOrb::FixedUpdate() {
  const float now = MyTime::time;
  if (!isFired) {
    FloatMovement();
    if (nextMoveTime < now) isFired = true;
    return;
  }
  HopStep();
  // HopStep may have exploded the orb after its last hop; no new hop may start then.
  if (gone_) return;
  if (nextMoveTime <= now) StartHop();
}

void BossOrb::StartHop() {
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  moveTimer = 0;
  nextMoveTime = MyTime::time + moveInterval;
  fromPosition = body->position();
  // Without a player the target is the orb's own position: the hop goes nowhere but still counts
  // toward the explosion.
  toPosition = BossPlayer::Position().value_or(fromPosition);
  moveDist = (toPosition - fromPosition).magnitude();
  if (moveDist > maxMoveDistance) {
    toPosition = fromPosition + (toPosition - fromPosition).normalized() * maxMoveDistance;
    moveDist = maxMoveDistance;
  }
  // Added after the cap, so the overshoot comes on top: in phase 0 a player 40 m away gives a hop
  // of 30 + 0.5 = 30.5 m.
  moveDist += overshootDistance;
  PlaySound();
  ++numMoves;
}

// Moves by velocity rather than by position, so the body still collides on its way. Each step
// covers the eased share between the old and the new timer: in a 30.5 m hop with 0.02 s steps, the
// first goes from 0 to 0.04, an eased 0.0032, which is about 0.1 m or 4.9 m per s.
void BossOrb::HopStep() {
  engine::Rigidbody* body = rb.get();
  if (!body || moveTimer >= 1) return;
  const float step = MyTime::fixedDeltaTime;
  const float a = engine::Mathf::InOutQuad(moveTimer);
  moveTimer = engine::Mathf::Clamp01(moveTimer + step / moveOverSeconds);
  // A zero step would divide by zero in the velocity below.
  if (moveTimer <= 0 || step == 0) return;
  const float b = engine::Mathf::InOutQuad(moveTimer);
  const Vector3 d = toPosition - fromPosition;
  Vector3 direction = d.magnitude() < 1e-5f ? Vector3::zero : d.normalized();
  const float distance = (b - a) * moveDist;
  const float radius = collider ? collider->radius() : 0.5f;
  engine::RaycastHit hit;
  // Ground or an object within this step's path turns the step upward at the same speed. The
  // target stays as it was, so the next step tries forward again and the orb climbs over the
  // obstacle.
  if (direction != Vector3::zero &&
      engine::Physics::SphereCast(body->position(), radius, direction, hit, distance,
                                  RunState::Masks().whatIsGroundAndObjects,
                                  engine::QueryTriggerInteraction::Ignore))
    direction = Vector3::up;
  body->SetVelocity(direction * (distance / step));
  if (moveTimer >= 1) {
    body->SetVelocity(Vector3::zero);
    if (numMoves >= iterationsBeforeExplode) Explode();
  }
}

void BossOrb::OnCollisionEnter(const engine::Collision& collision) {
  // Touching anything but the player leaves the orb hopping.
  if (!IsPlayer(collision.collider) || gone_) return;
  if (PlayerStatusEffects* fx = AttackPlayer::StatusEffects()) fx->FreezePlayer(freezeSeconds);
  DamagePlayer();
  Explode();
}

void BossOrb::Explode() {
  ShowExplosion();
  DestroyWithTrail();
}

// ---- Shooty orb ---------------------------------------------------------------------------------

void BossOrbShooty::Set(Enemy* e, int p, int numOrbs, int i) {
  const float t = MyTime::time;
  boss = e;
  speed = 75 + 10.0f * p;
  // With the base 1.5 s swing, orb 0 fires 3 s after set-up and each further one 0.5 s later. The
  // 10 s timeout also runs from set-up, so orb 2, fired at 4 s, has 6 s of flight.
  moveAtTime = FireTime(t, i);
  destroyAtTime = t + 10;
  destroyAt_ = destroyAtTime;
  offset = RingOffset(numOrbs, i, -10);
}

void BossOrbShooty::FixedUpdate() {
  // Once fired, the orb flies on the velocity Fire gave it and is not steered again.
  if (isFired) return;
  FloatMovement();
  if (moveAtTime < MyTime::time) Fire();
}

void BossOrbShooty::Fire() {
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  isFired = true;
  PlaySound();
  const Vector3 from = body->position();
  Vector3 aim = BossPlayer::Position().value_or(from);
  if (MyRandom::Get().NextDouble() < predictedShare)
    aim = SpawnPositions::PredictPlayerPosition((aim - from).magnitude() / speed);
  aim += engine::Random::insideUnitSphere() * aimScatter;
  const Vector3 d = aim - from;
  body->SetVelocity(d.magnitude() < 1e-5f ? Vector3::zero : d.normalized() * speed);
}

void BossOrbShooty::OnCollisionEnter(const engine::Collision& collision) {
  // Unlike the other two kinds, this orb goes off on whatever it hits.
  if (gone_) return;
  ShowExplosion();
  DestroyWithTrail();
  // The blast reaches a fifth beyond the orb's scaled radius, so striking the ground beside the
  // player can still hurt. The transform and body stay readable here because the object goes at
  // the next destroy point.
  const float radius = (collider ? collider->radius() : 0.5f) * 1.2f * transform().localScale().x;
  const Vector3 at = rb ? rb->position() : transform().position();
  if (IsPlayer(collision.collider) || AttackPlayer::InSphere(at, radius)) {
    DamagePlayer();
    if (PlayerStatusEffects* fx = AttackPlayer::StatusEffects()) fx->BossPoisonPlayer(poisonSeconds);
  }
}

// ---- Bleed orb ----------------------------------------------------------------------------------

void BossOrbBleed::Set(Enemy* e, int p, int numOrbs, int i) {
  const float t = MyTime::time;
  boss = e;
  acceleration = 3000 + 300.0f * p;
  moveAtTime = FireTime(t, i);
  // Phase 1 gives the orb 9 s from set-up, of which its ring time takes the first 3 or more.
  destroyAtTime = t + 8 + static_cast<float>(p);
  destroyAt_ = destroyAtTime;
  offset = RingOffset(numOrbs, i, -15);
}

void BossOrbBleed::FixedUpdate() {
  engine::Rigidbody* body = rb.get();
  if (!isFired) {
    FloatMovement();
    if (moveAtTime < MyTime::time) {
      isFired = true;
      PlaySound();
      // Drag is set only now; it bounds the speed that the constant push below would otherwise
      // keep building up.
      if (body) body->SetDrag(firedDrag);
    }
    return;
  }
  if (body)
    body->AddForce(AttackPlayer::DirectionFrom(body->position()) * (acceleration * MyTime::fixedDeltaTime));
}

void BossOrbBleed::OnCollisionEnter(const engine::Collision& collision) {
  if (!IsPlayer(collision.collider) || gone_) return;
  Explode();
  DamagePlayer();
  if (PlayerStatusEffects* fx = AttackPlayer::StatusEffects()) fx->BleedPlayer(bleedSeconds);
}

void BossOrbBleed::Explode() {
  ShowExplosion();
  DestroyWithTrail();
}
