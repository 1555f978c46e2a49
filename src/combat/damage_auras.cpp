/*
 * Runs the circular auras, which damage the live enemies found within their radius once per
 * cooldown. Init and stat changes recompute radius and cooldown from the weapon; Update only eases
 * the visible scale, while FixedUpdate ticks with the full radius. A tick calls OnTick once, then
 * deals each hit and passes it to AfterHit, where the subclasses add freezing and hit effects.
 * weaponBase must be set before Init, because the size and cooldown updates dereference it
 * unchecked.
 */
#include "combat/damage_auras.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_attack.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/physics/physics.h"

// ---- CircularAura -----------------------------------------------------------------------------

float CircularAura::InOutCirc(float t) {
  // The two halves mirror each other around 0.5: t = 0.25 gives about 0.067 and t = 0.75 about
  // 0.933. The max calls keep the square root's argument from going negative when t lies outside 0
  // to 1.
  const float u = 2 * t;
  if (u < 1) return 0.5f * (1 - std::sqrt(std::max(0.0f, 1 - u * u)));
  const float v = u - 2;
  return 0.5f * (std::sqrt(std::max(0.0f, 1 - v * v)) + 1);
}

void CircularAura::Init() {
  // Must be read before UpdateSize overwrites the scale; running Init again would take the
  // enlarged scale as the default.
  defaultRadius = transform().localScale().x;
  UpdateSize();
  UpdateCooldown();
}

void CircularAura::OnWeaponStatUpdate(EStat stat, EWeapon weapon) {
  if (weaponBase && weaponBase->weaponData && weapon == weaponBase->weaponData->eWeapon) OnStatUpdate(stat);
}

void CircularAura::OnStatUpdate(EStat stat) {
  if (!weaponBase) return;
  if (stat == EStat::AttackSpeed) UpdateCooldown();
  else if (stat == EStat::SizeMultiplier) UpdateSize();
}

void CircularAura::UpdateSize() {
  // The ease starts from the previous target radius, not from the scale shown at this moment, so
  // it must be saved before `radius` is replaced.
  oldRadius = radius;
  scaleTimer = 0;
  radius = defaultRadius * WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  transform().SetLocalScale(engine::Vector3::one * radius);
}

void CircularAura::UpdateCooldown() {
  // The floor limits how often high attack speed can make the aura tick: with minCooldown 0.06, a
  // weapon cooldown of 0.02 becomes 0.06.
  cooldown = std::max(WeaponUtility::GetWeaponCooldown(*weaponBase), minCooldown);
}

void CircularAura::Update() {
  if (scaleTimer >= 1) return;
  scaleTimer = std::min(1.0f, scaleTimer + MyTime::deltaTime / scaleOverTime);
  const float s = oldRadius + (radius - oldRadius) * std::clamp(InOutCirc(scaleTimer), 0.0f, 1.0f);
  transform().SetLocalScale(engine::Vector3::one * s);
}

void CircularAura::FixedUpdate() {
  // A paused game also stops the tick (the clock stands still, but a tick due at the pause would
  // still land on enemies that cannot move).
  if (!weaponBase || MyTime::paused || MyTime::time < nextCheckDamageTime) return;
  // Set before enemies are looked up, so a tick that finds none still uses up the cooldown.
  // Counting from the current time means a late tick is not followed by catch-up ticks.
  nextCheckDamageTime = MyTime::time + cooldown;
  OnTick();
  if (!EnemyManager::Instance.get()) return;
  const engine::Vector3 at = transform().position();
  const EnemyTargeting::ColliderBuffer* found = nullptr;
  const int count = EnemyTargeting::GetEnemiesInRadiusSafe(this, at, radius, found);
  int damaged = 0;
  for (int i = 0; i < count; ++i) {
    engine::Collider* c = (*found)[static_cast<size_t>(i)].get();
    Enemy* enemy = WeaponHits::LiveEnemy(c);
    if (!enemy) continue;
    const engine::Vector3 dir = WeaponHits::Direction(at, enemy->transform().position());
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, dir, -1);
    WeaponHits::Deal(*enemy, dc);
    // Colliders without a live enemy do not use up an index, so the first enemy really damaged
    // gets 0, which the overrides treat specially.
    AfterHit(*enemy, *c, dc, dir, damaged++);
  }
}

// ---- IceAura ----------------------------------------------------------------------------------

float IceAura::GetFreezeTime() const { return weaponBase->GetValue(EStat::DurationMultiplier); }

void IceAura::UpdateCooldown() {
  // The base call comes first because the muzzle setup and the particle counts below read the new
  // cooldown.
  CircularAura::UpdateCooldown();
  if (engine::GameObject* muzzle = attackMuzzle.get())
    if (WeaponAttack::setMuzzle) WeaponAttack::setMuzzle(*muzzle, 1, cooldown);
  RefreshParticles();
}

void IceAura::RefreshParticles() {
  if (!inited) InitParticles();
  // A cooldown of 0.4 or more gives t = 0 and the full bursts of 11 and 15; at 0.06, t = 1 and
  // both drop to 2.
  const float t = std::clamp((0.4f - cooldown) / 0.34f, 0.0f, 1.0f);
  // Rounded halves to even, as every rounding here.
  if (psSmoke) smokeBurstCount = engine::Mathf::RoundToInt(11 - 9 * t);
  if (psSnow) snowBurstCount = engine::Mathf::RoundToInt(15 - 13 * t);
}

void IceAura::OnTick() {
  if (engine::GameObject* muzzle = attackMuzzle.get())
    if (CombatContext::services.playMuzzle) CombatContext::services.playMuzzle(*muzzle);
}

void IceAura::AfterHit(Enemy& enemy, engine::Collider& collider, DamageContainer& dc, engine::Vector3 dir, int index) {
  // Applied before the player lookup, so the freeze lands even when there is no player to place
  // the hit effect for.
  enemy.AddDebuff(EDebuff::Freeze, &dc, GetFreezeTime(), 1);
  engine::Vector3 player;
  if (!CombatContext::PlayerPosition(player)) return;
  WeaponHits::HitEffect(collider.ClosestPoint(player), dir, true, weaponBase, index == 0);
}

// ---- CombatAura -------------------------------------------------------------------------------

void CombatAura::AfterHit(Enemy& enemy, engine::Collider& collider, DamageContainer& dc, engine::Vector3 dir,
                          int index) {
  (void)enemy, (void)dc;
  engine::Vector3 player;
  // The cap limits effects only; the damage has already been dealt by the time this runs.
  if (index >= maxHitEffectsPerTick || !CombatContext::PlayerPosition(player)) return;
  // Uses the collider's bounding box, where the ice aura asks the collider itself for the closest
  // point.
  WeaponHits::HitEffect(collider.bounds().ClosestPoint(player), dir, true, weaponBase, index == 0);
}
