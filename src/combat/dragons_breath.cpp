/*
 * Keeps a flame cone on the player that alternates between bursts and rests and damages the
 * enemies it sweeps over. Update moves the cone, eases its scale and runs its sound. FixedUpdate
 * looks for a target, lets StepActive switch the burst on or off, turns the cone and then scans
 * for hits. Both work on the same transform and the isActive flag. Stat updates need weaponBase;
 * without it they return early and the default timings stay.
 */
#include "combat/dragons_breath.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/raycast_utility.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"

// Circular ease from 0 to 1 for t in [0, 1], slow at both ends: 0.25 gives about 0.067, 0.5 gives
// 0.5. The max with 0 keeps the root real when t lies outside that range.
float ProjectileDragonsBreath::InOutCirc(float t) {
  const float u = 2 * t;
  if (u < 1) return -0.5f * (std::sqrt(std::max(0.0f, 1 - u * u)) - 1);
  const float v = u - 2;
  return 0.5f * (std::sqrt(std::max(0.0f, 1 - v * v)) + 1);
}

void ProjectileDragonsBreath::Init() {
  OnStatUpdate(EStat::SizeMultiplier);
  OnStatUpdate(EStat::AttackSpeed);
  OnStatUpdate(EStat::DurationMultiplier);
  OnStatUpdate(EStat::ProjectileSpeedMultiplier);
  // Needs the cooldown and duration that the stat updates above have just set. The first burst
  // waits out a whole cooldown.
  startTime = MyTime::time + cooldown;
  stopTime = startTime + duration;
  if (engine::AudioSource* source = sfx.get()) defaultVolume = source->volume;
}

void ProjectileDragonsBreath::OnWeaponStatUpdate(EStat stat, EWeapon weapon) {
  if (weaponBase && weaponBase->weaponData && weapon == weaponBase->weaponData->eWeapon) OnStatUpdate(stat);
}

void ProjectileDragonsBreath::OnStatUpdate(EStat stat) {
  if (!weaponBase) return;
  switch (stat) {
    case EStat::SizeMultiplier:
      UpdateSize();
      break;
    case EStat::DurationMultiplier:
      duration = WeaponUtility::GetDuration(*weaponBase);
      break;
    case EStat::ProjectileSpeedMultiplier:
      rotationSpeed = WeaponUtility::PlayerStat(EStat::ProjectileSpeedMultiplier) * 1500;
      break;
    case EStat::AttackSpeed:
      UpdateCooldown();
      break;
    default:
      break;
  }
}

// The hit range changes at once, while the visible scale eases from the previous target over
// scaleOverTime. A size of 1.5 gives range 12 and scale 3.
void ProjectileDragonsBreath::UpdateSize() {
  scaleTimer = 0;
  const float size = WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  range = size * 8;
  oldScale = scale;
  scale = 2 * size;
}

// A new cooldown counts from the next rest on, because startTime is already fixed. With an end
// cooldown of 0.8 the floor is 0.4.
void ProjectileDragonsBreath::UpdateCooldown() {
  minCooldown = weaponBase->weaponData->endCooldown * 0.5f;
  cooldown = std::max(WeaponUtility::GetWeaponCooldown(*weaponBase), minCooldown);
}

void ProjectileDragonsBreath::SizeUpdate() {
  if (scaleTimer >= 1) return;
  scaleTimer = std::min(1.0f, scaleTimer + MyTime::deltaTime / scaleOverTime);
  const float s = oldScale + (scale - oldScale) * std::clamp(InOutCirc(scaleTimer), 0.0f, 1.0f);
  transform().SetLocalScale(engine::Vector3::one * s);
}

void ProjectileDragonsBreath::Update() {
  if (MyTime::paused) return;
  engine::Vector3 player;
  if (CombatContext::PlayerPosition(player)) transform().SetPosition(player);
  SizeUpdate();
  UpdateSfx();
}

void ProjectileDragonsBreath::UpdateSfx() {
  engine::AudioSource* source = sfx.get();
  if (!source) return;
  if (isActive) {
    // The start clip does not loop, so a silent source during a burst means it has ended and the
    // loop may take over.
    if (!source->isPlaying() && sfxLoop) {
      source->clip = sfxLoop;
      source->loop = true;
      source->Play();
    }
  } else if (source->isPlaying()) {
    // 0.3 s after the burst's end the volume is half of defaultVolume.
    source->volume = defaultVolume * (1 - std::clamp((MyTime::time - previousStopTime) / 0.6f, 0.0f, 1.0f));
    if (source->volume <= 0) {
      source->Stop();
      source->volume = 1;
    }
  }
}

void ProjectileDragonsBreath::StepActive() {
  if (isActive && MyTime::time >= stopTime) {
    if (engine::GameObject* flames = ps.get()) flames->SetActive(false);
    isActive = false;
    // Saved before stopTime is overwritten below, as UpdateSfx measures the fade from it. A burst
    // ending at 10 with cooldown 2 and duration 1 is next due from 12 to 13.
    previousStopTime = stopTime;
    startTime = MyTime::time + cooldown;
    stopTime = startTime + duration;
    stopHitboxTime = MyTime::time + lingerTime;
  } else if (!isActive && MyTime::time > startTime) {
    isActive = true;
    if (engine::GameObject* flames = ps.get()) flames->SetActive(true);
    if (engine::AudioSource* source = sfx.get()) {
      source->clip = sfxStart;
      source->loop = false;
      source->volume = defaultVolume;
      source->Play();
    }
    CombatPlayer player;
    if (CombatContext::Player(player)) transform().SetRotation(player.modelRotation);
  }
}

void ProjectileDragonsBreath::FixedUpdate() {
  CombatPlayer player;
  if (!weaponBase || MyTime::paused || !CombatContext::Player(player)) return;
  if (MyTime::time >= nextFindTargetTime) {
    FindClosestTarget();
    nextFindTargetTime = MyTime::time + findTargetInterval;
  }
  StepActive();
  if (isActive) {
    engine::Quaternion goal = player.transform ? player.modelRotation : transform().rotation();
    if (!enemyTarget.get()) {
      FindClosestTarget();
    } else if (Enemy* t = enemyTarget.get()) {
      const engine::Vector3 v = t->GetFeetPosition() - player.feetPosition;
      if (v.sqrMagnitude() >= 1e-10f) goal = engine::Quaternion::LookRotation(v);
      if (t->IsDeadOrDyingNextFrame()) enemyTarget = nullptr;
    }
    const engine::Quaternion current = transform().rotation();
    // q and -q are the same rotation, so the absolute dot product gives the shorter angle. Without
    // the cap at 1, rounding could make acos return NaN.
    const float d = std::min(std::fabs(engine::Quaternion::Dot(current, goal)), 1.0f);
    const float angle = 2 * std::acos(d) * 57.29578f;
    if (d > 0.999999f || angle == 0) {
      transform().SetRotation(goal);
    } else {
      // At 1500 degrees a second and a 0.02 s step, 30 degrees are allowed; a goal 90 degrees away
      // gets a Slerp share of one third.
      const float allowed = rotationSpeed * engine::Time::fixedDeltaTime();
      transform().SetRotation(engine::Quaternion::Slerp(current, goal, std::min(1.0f, allowed / angle)));
    }
    // Not updated during the rest, so the lingering flames burn along the last direction.
    attackDir = transform().forward();
  } else if (MyTime::time >= stopHitboxTime) {
    return;
  }
  if (player.hasMovement) {
    engine::Vector3 v = engine::Vector3::zero;
    if (player.wishDir.sqrMagnitude() >= std::numeric_limits<float>::min())
      v = engine::Vector3::Project(player.velocity, player.wishDir);
    flameStartSpeed = v.magnitude() + 15;
  }
  if (MyTime::time < nextHitboxTime) return;
  nextHitboxTime = MyTime::time + hitboxCooldown;
  for (const engine::Handle<engine::Collider>& c :
       RaycastUtility::ConeCastNew(transform().position(), attackDir, range, 30))
    if (engine::Collider* collider = c.get()) HitEnemy(*collider);
}

bool ProjectileDragonsBreath::HitEnemy(engine::Collider& collider) {
  engine::Vector3 player;
  if (!EnemyManager::Instance.get() || !CombatContext::PlayerPosition(player)) return false;
  if (auto it = enemyHitCooldowns.find(&collider);
      it != enemyHitCooldowns.end() && MyTime::time - it->second < enemyHitCooldown)
    return false;
  Enemy* enemy = WeaponHits::LiveEnemy(&collider);
  if (!enemy) return false;
  const engine::Vector3 dir = WeaponHits::Direction(player, enemy->GetCenterPosition());
  DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, dir, -1);
  WeaponHits::Deal(*enemy, dc);
  WeaponHits::HitEffect(collider.ClosestPoint(transform().position()), dir, true, weaponBase, true);
  // Recorded only after a hit is dealt, so a rejected collider starts no cooldown.
  enemyHitCooldowns[&collider] = MyTime::time;
  return true;
}

// Searches 5 units beyond the flames, so the cone can turn to an enemy before it is in reach. When
// no live enemy is found, the old target stays.
void ProjectileDragonsBreath::FindClosestTarget() {
  const engine::Vector3 at = transform().position();
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, at, range + 5, found);
  float best = std::numeric_limits<float>::infinity();
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    if (!c) continue;
    const float distance = engine::Vector3::Distance(at, c->transform().position());
    if (distance >= best) continue;
    if (Enemy* enemy = WeaponHits::LiveEnemy(c)) {
      best = distance;
      enemyTarget = enemy;
    }
  }
}
