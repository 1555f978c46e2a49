/*
 * Fires and draws one beam at a time. Update starts a beam once the ready time has passed and
 * redraws it each frame, while FixedUpdate damages what the beam crosses and ends it when its time
 * runs out. Both ask LockedTarget whether the enemy is still the one chosen, and end the beam
 * through StopLaser if not. StopLaser alone decides whether the final blow falls. FixedUpdate
 * hands prevStart and prevEnd from one step to the next, so StartLaser has to set them before the
 * first step.
 */
#include "combat/laser_beam_attack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_base.h"
#include "combat/weapon_bodies.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"

namespace {

// Gives zero for a vector of 0.00001 or shorter instead of dividing by almost nothing, so callers
// must allow for a zero direction.
engine::Vector3 Unit(engine::Vector3 v) {
  float length = v.magnitude();
  return length > 1e-5f ? v / length : engine::Vector3::zero;
}

}  // namespace

// ---- BeamLine ---------------------------------------------------------------------------------

void BeamLine::SetPositions(const std::vector<engine::Vector3>& newPoints) {
  points = newPoints;
  // Fewer than two points make no segment, which hides every box. Points past the 33rd are not
  // drawn: 21 points give 20 segments, 40 points give 32.
  const size_t n = points.size() > 1 ? std::min<size_t>(points.size() - 1, maxSegments) : 0;
  // Runs over old boxes as well as needed ones. When the whip's 20 segments become one straight
  // line, 19 boxes are switched off here and kept for the next whip.
  for (size_t i = 0; i < segments.size() || i < n; ++i) {
    if (i >= segments.size()) {
      engine::GameObject* seg = WeaponBodies::Visual(transform(), WeaponBodies::Shape::Cube,
                                                     engine::Color(1, 0.3f, 0.7f, 1), 1, "Segment");
      segments.emplace_back(seg);
    }
    engine::GameObject* seg = segments[i].get();
    if (!seg) continue;
    if (i >= n) {
      seg->SetActive(false);
      continue;
    }
    const engine::Vector3 a = points[i], b = points[i + 1];
    const engine::Vector3 d = b - a;
    const float length = d.magnitude();
    // A segment without length is hidden, as the rotation below divides by the length.
    seg->SetActive(length > 1e-5f);
    if (length <= 1e-5f) continue;
    seg->transform().SetPosition((a + b) * 0.5f);
    seg->transform().SetRotation(engine::Quaternion::LookRotation(d / length));
    seg->transform().SetLocalScale(engine::Vector3(startWidth, startWidth, length));
  }
}

// ---- LaserBeamAttack --------------------------------------------------------------------------

std::vector<engine::Collider*>& LaserBeamAttack::SphereHits() {
  // One buffer serves all beams, so its contents hold only until the next sphere query and have to
  // be used up at once.
  static std::vector<engine::Collider*> hits(static_cast<size_t>(EnemyManager::maxNumEnemiesPooled));
  return hits;
}

std::vector<engine::Collider*>& LaserBeamAttack::BoxHits() {
  static std::vector<engine::Collider*> hits(static_cast<size_t>(EnemyManager::maxNumEnemiesPooled));
  return hits;
}

// Subscribes at most once and remembers the event it used, so that OnDestroy unsubscribes from
// that same one even if the shared pointer has changed. With no event installed there is nothing
// to undo.
void LaserBeamAttack::Awake() {
  ConstantAttack::Awake();
  if (toggledEvent_ || !AuraAttacks::weaponToggledEvent) return;
  toggledEvent_ = AuraAttacks::weaponToggledEvent;
  toggledEvent_->Add(this, &LaserBeamAttack::OnWeaponToggled);
}

void LaserBeamAttack::OnDestroy() {
  ConstantAttack::OnDestroy();
  if (toggledEvent_) toggledEvent_->Remove(this, &LaserBeamAttack::OnWeaponToggled);
  toggledEvent_ = nullptr;
}

void LaserBeamAttack::OnWeaponStatUpdate(EStat stat, EWeapon weapon) {
  if (weaponBase && weaponBase->weaponData && weapon == weaponBase->weaponData->eWeapon) OnStatUpdate(stat);
}

// Only the size is cached. Duration, cooldown and range are read from the weapon when they are
// needed, so their changes need no handling here.
void LaserBeamAttack::OnStatUpdate(EStat stat) {
  if (weaponBase && stat == EStat::SizeMultiplier) UpdateSize();
}

void LaserBeamAttack::UpdateSize() {
  laserRadius = radius * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  if (BeamLine* line = linerenderer.get()) line->startWidth = laserRadius;
}

float LaserBeamAttack::GetDuration() const {
  return WeaponUtility::GetDuration(*weaponBase);
}

float LaserBeamAttack::GetCooldown() const {
  return WeaponUtility::GetWeaponCooldown(*weaponBase) + 1;
}

engine::Vector3 LaserBeamAttack::GetBeamStart() const {
  // From the model's hips bone; without a model, half the player's height above its feet.
  CombatPlayer player;
  if (!CombatContext::Player(player)) return transform().position();
  if (player.hips) return player.hips->position();
  return player.feetPosition + engine::Vector3::up * (player.height * 0.5f);
}

// Without a locked target the beam shrinks to its start point, and directions taken from it are
// zero.
engine::Vector3 LaserBeamAttack::GetBeamEnd() const {
  Enemy* t = LockedTarget();
  return t ? t->GetCenterPosition() : GetBeamStart();
}

Enemy* LaserBeamAttack::LockedTarget() const {
  Enemy* t = target.get();
  return t && t->id == targetId ? t : nullptr;
}

// The range is measured from this object's own position, not from the beam's start. Target and id
// are written together because LockedTarget compares them.
void LaserBeamAttack::FindTarget() {
  Enemy* found = EnemyTargeting::GetEnemy(transform().position(), WeaponUtility::GetWeaponRange(*weaponBase),
                                          0, weaponBase->weaponData->useVision, nullptr);
  target = found;
  targetId = found ? found->id : 0;
}

void LaserBeamAttack::StartLaser() {
  FindTarget();
  Enemy* t = target.get();
  // With a ready time of 10.0 at time 12.3, five frames in a row search and fail, raising it to
  // 12.5; the next search then waits until that time has passed.
  if (!t) {
    // From the old ready time, not from now, on purpose: an empty field is retried every frame
    // while the ready time creeps on in half-second steps.
    laserReadyTime += 0.5f;
    return;
  }
  const float duration = GetDuration();
  // The debuff is passed twice the beam's duration; StopLaser takes it off itself when the beam
  // ends on its target.
  t->AddDebuff(EDebuff::Echo, nullptr, 2 * duration, 1);
  isShooting = true;
  if (BeamLine* line = linerenderer.get()) {
    line->SetVisible(true);
    line->startWidth = laserRadius;
  }
  if (engine::GameObject* s = laserStart.get()) s->SetActive(true);
  if (engine::GameObject* e = laserEnd.get()) e->SetActive(true);
  laserStopTime = MyTime::time + duration;
  // Fixed at the start, so a beam cut short doesn't bring the next one forward. With a duration of
  // 3 and a weapon cooldown of 2, the next may start 6 s from now.
  laserReadyTime = MyTime::time + duration + GetCooldown();
  laserStartedAtTime = MyTime::time;
  // Without this the first physics step would sweep from wherever the previous beam left off.
  prevStart = GetBeamStart();
  prevEnd = GetBeamEnd();
  whipAnimationTime = 0;
  if (engine::AudioSource* loop = audioLoop.get()) {
    loop->pitch = 1;
    loop->Play();
  }
}

// Also called while idle, when it only hides things. The flag is cleared before damage is dealt,
// so a call coming back here during the blow can't strike a second time.
void LaserBeamAttack::StopLaser() {
  const bool wasShooting = isShooting;
  isShooting = false;
  if (BeamLine* line = linerenderer.get()) line->SetVisible(false);
  if (engine::GameObject* s = laserStart.get()) s->SetActive(false);
  if (engine::GameObject* e = laserEnd.get()) e->SetActive(false);
  if (engine::AudioSource* loop = audioLoop.get()) loop->Stop();
  Enemy* t = LockedTarget();
  if (!wasShooting || !t) return;
  if (engine::GameObject* fx = explosionFx.get()) {
    // Detached with its world position kept, so it no longer follows its parent. Switching it off
    // and on enables it afresh even if it is still active from the last blow.
    if (fx->transform().parent()) fx->transform().SetParent(nullptr, true);
    if (engine::GameObject* e = laserEnd.get()) fx->transform().SetPosition(e->transform().position());
    fx->SetActive(false);
    fx->SetActive(true);
  }
  t->RemoveDebuff(EDebuff::Echo, false);
  const engine::Vector3 dir = Unit(GetBeamEnd() - GetBeamStart());
  DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, nullptr, t, dir, -1);
  // The blow uses the weapon's full duration now, not the time the beam really lasted: a hit of 10
  // with a duration of 2 deals 60, even when a toggle ended the beam early.
  dc.damage *= GetDuration() * 3;
  WeaponHits::Deal(*t, dc);
  finalBlows += 1;
}

// Whichever weapon was toggled, a running beam ends, with its final blow if the target is still
// locked.
void LaserBeamAttack::OnWeaponToggled(WeaponBase* weapon) {
  (void)weapon;
  StopLaser();
}

void LaserBeamAttack::Update() {
  if (!weaponBase) return;
  if (!isShooting && laserReadyTime < MyTime::time) StartLaser();
  // Follows the start in the same frame, so the line just made visible doesn't show the last
  // beam's points.
  RenderLaser();
}

void LaserBeamAttack::FixedUpdate() {
  if (!weaponBase || !isShooting || MyTime::paused) return;
  if (laserStopTime < MyTime::time) {
    StopLaser();
    return;
  }
  if (!LockedTarget()) {
    target = nullptr;  // gone or reused: the beam ends without its blow
    StopLaser();
    return;
  }
  const engine::Vector3 start = GetBeamStart(), end = GetBeamEnd();
  // Reaches from the last step's start to this step's end, taking in some of the player's movement
  // between the two.
  const engine::Vector3 seg = end - prevStart;
  const float length = seg.magnitude();
  const int mask = CombatContext::Layers().whatIsEnemy;
  // This limit is the smallest normal positive float, so only a beam of practically no length
  // takes the sphere; the box's rotation would need a direction.
  if (length < std::numeric_limits<float>::min()) {
    const int n = engine::Physics::OverlapSphereNonAlloc(start, laserRadius, SphereHits(), mask);
    ProcessHits(SphereHits(), n);
  } else {
    center = prevStart + seg * 0.5f;
    // The box extends one radius past both ends: length 10 and radius 0.5 give a half length of
    // 5.5.
    halfExtents = engine::Vector3(laserRadius, laserRadius, length * 0.5f + laserRadius);
    rotation = engine::Quaternion::LookRotation(seg / length, engine::Vector3::up);
    const int n = engine::Physics::OverlapBoxNonAlloc(center, halfExtents, BoxHits(), rotation, mask);
    ProcessHits(BoxHits(), n);
  }
  // Updated after the hits, so HitEnemy works with the beam direction of the step before.
  prevStart = start;
  prevEnd = end;
}

void LaserBeamAttack::ProcessHits(const std::vector<engine::Collider*>& colliders, int count) {
  for (int i = 0; i < count && i < static_cast<int>(colliders.size()); ++i)
    if (engine::Collider* c = colliders[static_cast<size_t>(i)]) HitEnemy(*c);
}

void LaserBeamAttack::HitEnemy(engine::Collider& collider) {
  Enemy* t = LockedTarget();
  if (t && t->collider.get() == &collider) return;
  // Holds the time of each collider's last hit, also across beams. Hit at 4.0 with a cooldown of
  // 0.5, it is skipped at 4.3 and can be hit again from 4.5.
  if (auto it = enemyHitCooldowns.find(&collider);
      it != enemyHitCooldowns.end() && MyTime::time - it->second < hitCooldown)
    return;
  Enemy* enemy = WeaponHits::LiveEnemy(&collider);
  if (!enemy) return;
  const engine::Vector3 dir = Unit(prevEnd - prevStart);
  DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, dir, -1);
  WeaponHits::Deal(*enemy, dc);
  // Measured from 5 units back along the beam, to find the side of the enemy that the beam enters.
  const engine::Vector3 p = collider.ClosestPoint(enemy->GetCenterPosition() - dir * 5);
  WeaponHits::HitEffect(p + dir * 0.5f, dir, true, weaponBase, true);
  enemyHitCooldowns[&collider] = MyTime::time;
}

void LaserBeamAttack::RenderLaser() {
  if (!isShooting) return;
  Enemy* t = LockedTarget();
  // Checked here too, since a frame may pass without a physics step after the target is lost.
  if (!t) {
    target = nullptr;
    StopLaser();
    return;
  }
  const engine::Vector3 dir = Unit(GetBeamEnd() - GetBeamStart());
  const engine::Vector3 start = GetBeamStart();
  engine::Vector3 end = t->GetCenterPosition() + dir * 0.5f;
  if (engine::Collider* c = t->collider.get())
    end = c->ClosestPoint(t->GetCenterPosition() - dir * 5) + dir * 0.5f;
  if (engine::GameObject* s = laserStart.get()) {
    s->transform().SetPosition(start);
    if (dir.sqrMagnitude() > 0) s->transform().SetRotation(engine::Quaternion::LookRotation(dir));
  }
  if (engine::GameObject* e = laserEnd.get()) e->transform().SetPosition(end);
  whipAnimationTime = std::min(animateWhipTime, whipAnimationTime + engine::Time::deltaTime());
  const float w = animateWhipTime > 0 ? whipAnimationTime / animateWhipTime : 1;
  // Eases out: halfway through the animation c is already 0.875.
  const float c = 1 - (1 - w) * (1 - w) * (1 - w);
  BeamLine* line = linerenderer.get();
  if (whipAnimationTime < animateWhipTime) {
    engine::Vector3 side = Unit(engine::Vector3::Cross(dir, engine::Vector3::up));
    // A vertical beam has no cross product with up, so another axis gives the sideways direction.
    if (side.sqrMagnitude() < 0.01f) side = engine::Vector3::Cross(dir, engine::Vector3::right);
    const float amplitude = whipAmplitude * (1 - std::clamp(w, 0.0f, 1.0f));
    // The tip arrives when c reaches 0.5, about a fifth of the way through the animation.
    const float reach = std::clamp(2 * c, 0.0f, 1.0f);
    const engine::Vector3 tip = start + (end - start) * reach;
    if (static_cast<int>(whipPoints.size()) != whipSegments + 1)
      whipPoints.assign(static_cast<size_t>(std::max(whipSegments, 0) + 1), engine::Vector3::zero);
    for (int i = 0; i <= whipSegments; ++i) {
      const float u = whipSegments > 0 ? static_cast<float>(i) / static_cast<float>(whipSegments) : 1;
      const float wave = std::sin(2 * 3.14159265f * (u * whipFrequency - c));
      // The swing at the start dies down as c grows while the tip keeps the full amplitude: at c =
      // 0.875 the start has an eighth of it.
      const float offset = (std::clamp(c, 0.0f, 1.0f) * (u - 1) + 1) * amplitude * wave;
      whipPoints[static_cast<size_t>(i)] = start + (tip - start) * std::clamp(u, 0.0f, 1.0f) + side * offset;
    }
    if (line) line->SetPositions(whipPoints);
  } else {
    straight_.assign({start, end});
    if (line) line->SetPositions(straight_);
  }
  const float span = laserStopTime - laserStartedAtTime;
  // The sixth power keeps the rise for the end: pitch is about 1.02 at half time, 1.53 at nine
  // tenths and 2 at the stop.
  const float p = span > 0 ? std::clamp((MyTime::time - laserStartedAtTime) / span, 0.0f, 1.0f) : 1.0f;
  loopPitch = 1 + std::pow(p, 6.0f);
  if (engine::AudioSource* loop = audioLoop.get()) loop->pitch = loopPitch;
}
