/*
 * Runs the attacks that mark ground points with warning circles and strike when a circle
 * completes. Each kind's Init opens a new use with BeginUse, picks its points and calls
 * PlaceStrike, either directly or from a Place routine that spreads the circles over time. A
 * completed circle calls Fire, which frees the strike's slot and passes a copy to the kind's
 * OnStrike, where AreaStrike does the damage. The use number stamped on each strike separates
 * those of the present use from leftovers of an earlier one, which may still hurt the player but
 * must not send the object back to its pool.
 */
#include "enemies/attacks/ground_strikes.h"

#include <algorithm>
#include <cmath>

#include "core/effects/player_status_effects.h"
#include "core/time/my_time.h"
#include "enemies/attacks/attack_player.h"
#include "enemies/enemy.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

using engine::Vector3;

// Index: [Strikes] [Single] [Following] [Multi] [Rings] [Mud] [Slam] [Lob]

// ---- [Strikes] ----------------------------------------------------------------------------------

int EnemyStrikeAttack::PendingStrikes() const {
  return static_cast<int>(
      std::count_if(strikes_.begin(), strikes_.end(), [](const Strike& s) { return s.live; }));
}

// Snapshots the present use, so a strike keeps its own record and attacker even if the object is
// reused before its circle completes. The result is not live until PlaceStrike marks it.
EnemyStrikeAttack::Strike EnemyStrikeAttack::Current(Vector3 point) const {
  Strike s;
  s.point = point;
  s.record = specialAttack;
  s.attacker = enemy;
  s.use = use_;
  return s;
}

bool EnemyStrikeAttack::PlaceStrike(Vector3 point) {
  int index = 0;
  // Freed slots are reused before the list grows. An index held by a waiting circle stays valid
  // because slots are never erased while strikes are pending, except in OnDestroy.
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<int>(strikes_.size());
    strikes_.emplace_back();
  }
  Strike& s = strikes_[static_cast<size_t>(index)];
  // The slot is filled and made live before the circle is requested, because Fire ignores a slot
  // that is not live.
  s = Current(point);
  s.live = true;
  // The action holds this object and the index only: small enough to need no allocation. The
  // circles and this object live in the same stage pools; OnDestroy drops the actions still
  // waiting.
  CircleWarning* warning = CreateWarningSphere(point, [this, index] { Fire(index); });
  // Without a circle no action will ever free the slot, so it is cleared and handed back here.
  if (!warning) {
    s = Strike{};
    free_.push_back(index);
    return false;
  }
  s.warning = warning;
  return true;
}

void EnemyStrikeAttack::Fire(int index) {
  if (index < 0 || index >= static_cast<int>(strikes_.size())) return;
  // Copied, and the slot freed, before OnStrike runs: the handler could then place new strikes,
  // reusing this slot or growing the list, without changing the strike it is working on.
  Strike s = strikes_[static_cast<size_t>(index)];
  if (!s.live) return;
  strikes_[static_cast<size_t>(index)] = Strike{};
  free_.push_back(index);
  // If a circle placed in use 4 completes after Init has begun use 5, its strike still lands but
  // is not current, so it neither counts toward use 5 nor returns the object.
  const bool current = s.use == use_ && isActive && gameObject().activeInHierarchy();
  OnStrike(s, current);
}

void EnemyStrikeAttack::OnDestroy() {
  // The waiting actions hold a raw pointer to this object, so they must be cleared before it goes
  // away.
  for (Strike& s : strikes_)
    if (s.live)
      if (CircleWarning* w = s.warning.get()) w->finishAction = nullptr;
  strikes_.clear();
  free_.clear();
  EnemySpecialAttackPrefab::OnDestroy();
}

void EnemyStrikeAttack::AreaStrike(const Strike& strike, float radius, bool withEffect, float knockback,
                                   Vector3 direction, DcFlags flags, bool nameAttacker) {
  // The effect comes before the attacker is checked: a strike whose attacker is gone still shows,
  // but does no damage.
  if (withEffect)
    if (engine::GameObject* fx = GetEffectPrefab()) {
      fx->transform().SetPosition(strike.point);
      fx->SetActive(true);
      fx->transform().SetLocalScale(Vector3::one * radius);
    }
  Enemy* attacker = strike.attacker.get();
  if (!strike.record || !attacker || !AttackPlayer::InSphere(strike.point, radius)) return;
  // The damage is worked out when the strike lands, from the record it was placed with and the
  // attacker as it is then.
  AttackPlayer::Damage(strike.record->GetDamage(*attacker), knockback, direction, flags,
                       nameAttacker ? attacker : nullptr);
}

namespace {

constexpr float kStrikeKnockback = 25;

Vector3 Aim(bool predictive, bool grounded, float chargeTime) {
  // The charge time is the look-ahead: a player moving at 6 m/s under a 1.5 s charge is aimed at 9
  // m ahead, where it will be if it keeps its course.
  Vector3 p = AttackPlayer::Target(predictive, chargeTime);
  return grounded ? AttackPlayer::Ground(p) : p;
}

}  // namespace

// ---- [Single] -----------------------------------------------------------------------------------

void EnemySpecialAttackPrefabSingle::Init() {
  // Must come before PlaceStrike, which stamps the strike with the use number; otherwise the
  // strike would count as one of the previous use.
  BeginUse();
  const Vector3 target = Aim(predictive, grounded, specialAttack->attackChargeTime);
  transform().SetPosition(target);
  PlaceStrike(target);
}

void EnemySpecialAttackPrefabSingle::OnStrike(const Strike& strike, bool current) {
  // A leftover strike leaves the handle alone, since by then it may belong to the circle of a
  // newer use.
  if (current) circleWarning.Reset();
  const float radius = strike.record ? strike.record->attackRadius : 0;
  // The poison test comes before the hit, whose knockback moves the player away.
  const bool poisoned = eAttack == EEnemyAttack::PoisonSpikes && AttackPlayer::InSphere(strike.point, radius);
  AreaStrike(strike, radius, true, kStrikeKnockback, Vector3::up, GetDamageFlags(), false);
  if (poisoned)
    if (PlayerStatusEffects* effects = AttackPlayer::StatusEffects()) effects->PoisonPlayer(8);
  if (current) ReturnToPoolAfter(returnDelay);
}

// ---- [Following] --------------------------------------------------------------------------------

void EnemySpecialAttackFollowing::Init() {
  BeginUse();
  numSpawned = 0;
  // With no hits there would be no strike to return the object, so it goes back at once.
  if (numHits <= 0) {
    ReturnToPool();
    return;
  }
  StartRoutine(Place());
}

engine::Routine EnemySpecialAttackFollowing::Place() {
  for (int i = 0; i < numHits; ++i) {
    // The aim is taken anew for each hit, which is what makes the bursts follow the player. With
    // the defaults the three circles are placed about 0.5 s apart, and each strikes after its own
    // charge.
    PlaceStrike(Aim(predictive, grounded, specialAttack->attackChargeTime));
    co_await WaitForSecondsCustom(delayBetweenHits);
  }
}

void EnemySpecialAttackFollowing::OnStrike(const Strike& strike, bool current) {
  AreaStrike(strike, strike.record ? strike.record->attackRadius : 0, true, kStrikeKnockback, Vector3::up,
             GetDamageFlags(), false);
  if (!current) return;
  // The object stays out until the last hit of this use has landed, not merely until the last
  // circle is placed.
  if (++numSpawned >= numHits) ReturnToPool();
}

// ---- [Multi] ------------------------------------------------------------------------------------

float EnemySpecialAttackPrefabMulti::LineAngle(int line) const {
  // The first term is the outermost line, the second steps inward and across. With 30 degrees
  // between them, three lines stand at -30, 0 and 30, and four at -45, -15, 15 and 45.
  return static_cast<float>(degreesBetweenLines) * static_cast<float>(1 - numLines) * 0.5f +
         static_cast<float>(degreesBetweenLines) * static_cast<float>(line);
}

void EnemySpecialAttackPrefabMulti::Init() {
  BeginUse();
  numSpawned = 0;
  points_.clear();
  Enemy* attacker = enemy.get();
  if (!attacker || numLines <= 0 || numHits <= 0) {
    ReturnToPool();
    return;
  }
  // All points are fixed now from the enemy's feet and the player's present position, so the fan
  // does not turn with either of them while it is being placed.
  const Vector3 o = attacker->GetFeetPosition();
  const Vector3 toPlayer = AttackPlayer::Target(false, 0) - o;
  // When the player is right at the enemy's feet there is no direction, and every point falls on
  // the feet themselves.
  const Vector3 d = toPlayer.magnitude() > 1e-5f ? toPlayer.normalized() : Vector3::zero;
  const float r = specialAttack->attackRadius;
  for (int j = 0; j < numHits; ++j)
    for (int i = 0; i < numLines; ++i) {
      const Vector3 di = engine::Quaternion::AngleAxis(LineAngle(i), Vector3::up) * d;
      // The first point lies one radius out and each further step adds two radii times the spacing
      // multiplier. With a radius of 2 and a multiplier of 1 the points lie at 2, 6 and 10 m, so
      // neighbouring circles just touch.
      Vector3 p = o + di * r + di * (r * static_cast<float>(j) * 2 * hitsSpacingMultiplier);
      points_.push_back(grounded ? AttackPlayer::Ground(p) : p);
    }
  StartRoutine(Place());
}

engine::Routine EnemySpecialAttackPrefabMulti::Place() {
  for (int j = 0; j < numHits; ++j) {
    for (int i = 0; i < numLines; ++i) PlaceStrike(points_[static_cast<size_t>(j * numLines + i)]);
    co_await WaitForSecondsCustom(delayBetweenHits);
  }
}

void EnemySpecialAttackPrefabMulti::OnStrike(const Strike& strike, bool current) {
  AreaStrike(strike, strike.record ? strike.record->attackRadius : 0, true, kStrikeKnockback, Vector3::up,
             GetDamageFlags(), false);
  if (!current) return;
  // With the default 3 lines of 5 hits the object returns at the 15th strike of this use.
  if (++numSpawned >= numLines * numHits) ReturnToPool();
}

// ---- [Rings] ------------------------------------------------------------------------------------

int EnemySpecialAttackManyRandom::PointsOnRing(int ring) {
  // Ring k has a radius of k steps and a circumference of 2 pi k steps, so rounding up keeps
  // neighbours at most one step apart along the ring. Rings 1, 2 and 3 get 7, 13 and 19 points.
  return std::max(1, static_cast<int>(std::ceil(2.0f * engine::Mathf::PI * static_cast<float>(ring))));
}

void EnemySpecialAttackManyRandom::Init() {
  BeginUse();
  numToSpawn = 0;
  numSpawned = 0;
  StartRoutine(Place());
}

engine::Routine EnemySpecialAttackManyRandom::Place() {
  // The centre is aimed once; the rings are laid around that point even if the player moves on
  // meanwhile.
  const Vector3 c = Aim(predictive, grounded, specialAttack->attackChargeTime);
  // Only circles really placed are counted, since a strike that never comes must not be waited
  // for.
  if (PlaceStrike(c)) ++numToSpawn;
  co_await WaitForSecondsCustom(delayBetweenCircles);
  // A full circle's width plus the margin: a radius of 2 and a margin of 0.5 put the rings at 4.5
  // and 9 m.
  const float step = 2 * specialAttack->attackRadius + margin;
  for (int k = 1; k <= circles; ++k) {
    const int n = PointsOnRing(k);
    const float radius = step * static_cast<float>(k);
    for (int i = 0; i < n; ++i) {
      const float a = 2 * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
      Vector3 p = c + Vector3(radius * std::cos(a), 0, radius * std::sin(a));
      // Each point is grounded separately, so a ring follows uneven ground instead of lying flat
      // at the centre's height.
      if (grounded) p = AttackPlayer::Ground(p);
      if (PlaceStrike(p)) ++numToSpawn;
    }
    co_await WaitForSecondsCustom(delayBetweenCircles);
  }
  // Nothing could be placed: nothing will strike to send the object back.
  if (numToSpawn == 0) ReturnToPool();
}

void EnemySpecialAttackManyRandom::OnStrike(const Strike& strike, bool current) {
  const float radius = strike.record ? strike.record->attackRadius : 0;
  const bool poisoned = eAttack == EEnemyAttack::PoisonSpikes && AttackPlayer::InSphere(strike.point, radius);
  AreaStrike(strike, radius, true, kStrikeKnockback, Vector3::up, GetDamageFlags(), false);
  if (poisoned)
    if (PlayerStatusEffects* effects = AttackPlayer::StatusEffects()) effects->PoisonPlayer(8);
  if (!current) return;
  if (++numSpawned >= numToSpawn) ReturnToPool();
}

// ---- [Mud] --------------------------------------------------------------------------------------

void EnemyProjectileMud::Init() {
  BeginUse();
  // A reused object still shows the end of its last use, so the splash is hidden and the warning
  // particles are shown again.
  if (engine::GameObject* hit = hitEffect.get()) hit->SetActive(false);
  if (engine::GameObject* pre = preParticles.get()) pre->SetActive(true);
  const Vector3 target = Aim(predictive, grounded, specialAttack->attackChargeTime);
  PlaceStrike(target);
  transform().SetPosition(target);
  const float r = specialAttack->attackRadius;
  if (engine::GameObject* slam = slamParticles.get()) slam->transform().SetLocalScale(Vector3::one * r);
  if (engine::GameObject* pre = preParticles.get()) pre->transform().SetLocalScale(Vector3::one * r);
  // The mud's emitter is widened through its shape radius rather than its scale, so the particles
  // spread over the area without being scaled here.
  if (engine::ParticleSystem* mud = mudParticles.get()) mud->shape.radius = r;
}

void EnemyProjectileMud::OnStrike(const Strike& strike, bool current) {
  if (current) {
    if (engine::GameObject* pre = preParticles.get()) pre->SetActive(false);
    if (engine::GameObject* hit = hitEffect.get()) hit->SetActive(true);
  }
  const float radius = strike.record ? strike.record->attackRadius : 0;
  // Tested before the hit, whose knockback could carry the player out of the sphere. It also asks
  // for the record and attacker that AreaStrike needs, so no slow is given where the strike could
  // do no damage.
  const bool reached = strike.record && strike.attacker && AttackPlayer::InSphere(strike.point, radius);
  // The player is pushed away from the splash's centre; standing right on it gives a zero
  // direction.
  AreaStrike(strike, radius, false, knockback, AttackPlayer::DirectionFrom(strike.point),
             DcFlags::BypassEvade | DcFlags::BossDamage, false);
  if (reached)
    if (PlayerStatusEffects* effects = AttackPlayer::StatusEffects()) effects->SlowPlayer(slowTime);
  if (current) ReturnToPoolAfter(returnDelay);
}

// ---- [Slam] -------------------------------------------------------------------------------------

void EnemyGroundSlam::Init() {
  BeginUse();
  if (engine::GameObject* hit = hitEffect.get()) hit->SetActive(false);
  Enemy* attacker = enemy.get();
  // Without its attacker or record the slam has nowhere to land; it goes back at once rather than
  // stand out of its pool for good.
  if (!attacker || !specialAttack) {
    ReturnToPool();
    return;
  }
  finalRadius = specialAttack->attackRadius;
  // The centre lies one radius ahead of the feet, so the circle's near edge starts at the enemy: a
  // radius of 3 covers from 0 to 6 m in front of it.
  const Vector3 at = attacker->GetFeetPosition() + attacker->transform().forward() * finalRadius;
  transform().SetPosition(at);
  PlaceStrike(at);
  if (engine::GameObject* hit = hitEffect.get()) hit->transform().SetLocalScale(Vector3::one * finalRadius);
}

void EnemyGroundSlam::OnStrike(const Strike& strike, bool current) {
  if (current) {
    if (engine::GameObject* hit = hitEffect.get()) hit->SetActive(true);
    // The effect is shown first, because a sound placed beneath it would not be active before
    // then.
    if (engine::AudioSource* sfx = hitSfx.get(); sfx && sfx->gameObject().activeInHierarchy()) sfx->Play();
  }
  // The player's health and status effects stand in for its inventory here: without them the
  // slam hurts no one.
  if (AttackPlayer::StatusEffects())
    AreaStrike(strike, finalRadius, false, knockback, AttackPlayer::DirectionFrom(strike.point),
               DcFlags::None, false);
  if (current) ReturnToPoolAfter(returnDelay);
}

// ---- [Lob] --------------------------------------------------------------------------------------

void EnemySpecialAttackCactusProjectile::Init() {
  BeginUse();
  if (Enemy* attacker = enemy.get()) transform().SetPosition(attacker->GetCenterPosition());
  // Taken before the object is moved to the impact point below, since the whole arc is drawn from
  // here.
  startPos = transform().position();
  timer = 0;
  // Cleared after the jump to the enemy, so the trail keeps nothing from where the object stood
  // before.
  if (engine::TrailRenderer* trail = trailRenderer.get()) trail->Clear();
  impactPos = AttackPlayer::Target(predictive, specialAttack->attackChargeTime);
  // Cast from much higher and further than the other kinds do: from 999 m above the point, 9999 m
  // down.
  if (grounded) impactPos = AttackPlayer::Ground(impactPos, 999, 9999);
  PlaceStrike(impactPos);
  transform().SetPosition(impactPos);
}

Vector3 EnemySpecialAttackCactusProjectile::FlightPoint(float time, float chargeTime) const {
  // A charge time of 0 counts as already arrived, avoiding a division by zero, and the clamp holds
  // the projectile at the impact point once the charge time has passed.
  const float t = std::clamp(chargeTime > 0 ? time / chargeTime : 1.0f, 0.0f, 1.0f);
  // The factor 4t(1 - t) is 0 at both ends and 1 halfway. With an arc height of 20 the lift is 15
  // m at a quarter of the flight and 20 m at the middle.
  return startPos + (impactPos - startPos) * t + Vector3::up * (4 * t * (1 - t) * arcHeight);
}

void EnemySpecialAttackCactusProjectile::Update() {
  if (!isActive || !specialAttack) return;
  const float chargeTime = specialAttack->attackChargeTime;
  // Up to a charge time of 1 s the flight stops updating at 1 s; a longer charge flies the whole
  // charge time, so the projectile lands with its strike.
  if (timer >= std::max(1.0f, chargeTime)) return;
  timer += MyTime::deltaTime;
  transform().SetPosition(FlightPoint(timer, chargeTime));
}

void EnemySpecialAttackCactusProjectile::OnStrike(const Strike& strike, bool current) {
  Strike at = strike;
  if (current) {
    circleWarning.Reset();
    // A current strike lands where the projectile is now; a leftover one keeps its placed point,
    // since the object may already be flying elsewhere for a newer use.
    at.point = transform().position();
  }
  // Of the kinds here, only this one names its attacker in the hit.
  AreaStrike(at, at.record ? at.record->attackRadius : 0, false, knockback, Vector3::up, DcFlags::None, true);
  if (current) ReturnToPool();
}
