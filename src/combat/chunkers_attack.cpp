/*
 * Runs the ring's attack cycle, and moves, scales and hits with its orbs. ChunkersAttack turns
 * weapon stats into ring settings, and its FixedUpdate starts and stops attacks by game time
 * through Show and Hide. The ring's own Update spirals and fades the orbs, while its FixedUpdate
 * looks for enemies around each orb and deals damage. Init hands the ring its weapon before
 * pushing the stats, since hits are refused without one.
 */
#include "combat/chunkers_attack.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"

// ---- RotatingProjectiles ----------------------------------------------------------------------

void RotatingProjectiles::TryInit() {
  // A filled list marks set-up as done. The scale and loop volume must be read once, before Update
  // overwrites them with faded values.
  if (!prefabs.empty()) return;
  engine::GameObject* first = prefab.get();
  if (!first) return;
  prefabs.emplace_back(first);
  defaultScale = first->transform().localScale();
  projectileRadius = baseProjectileRadius;
  baseLoopVolume = audioLoop ? audioLoop->volume : 1.0f;
}

void RotatingProjectiles::SetAmount(int newAmount) {
  TryInit();
  engine::GameObject* first = prefab.get();
  if (!first) return;
  // A request for 60 shows 49. Going from 5 orbs to 2 hides three and keeps them for reuse.
  amount = std::clamp(newAmount, 0, maxQuantity - 1);
  for (int i = 0; i < amount; ++i) {
    if (static_cast<int>(prefabs.size()) <= i)
      prefabs.emplace_back(engine::Instantiate(*first, &transform(), false));
    if (engine::GameObject* orb = prefabs[static_cast<size_t>(i)].get()) orb->SetActive(true);
  }
  for (size_t i = static_cast<size_t>(amount); i < prefabs.size(); ++i)
    if (engine::GameObject* orb = prefabs[i].get()) orb->SetActive(false);
}

void RotatingProjectiles::SetSize(float multiplier) {
  TryInit();
  projectileScale = defaultScale * multiplier;
  scaleMultiplier = multiplier;
  projectileRadius = baseProjectileRadius * multiplier;
  // How far the orbs travel outwards, not their final radius: at size 2 with the default fields it
  // is 4 + 2 + 0.66 = 6.66.
  distance = baseDistance + baseProjectileRadius * multiplier + 0.33f * multiplier;
}

void RotatingProjectiles::SetSpeed(float speed) {
  rotationSpeed = std::clamp(speed, 0.0f, maxRotationSpeed);
}

void RotatingProjectiles::Show() {
  fadeTimer = 0;
  isActive = true;
  if (engine::AudioSource* spawn = audioSpawn.get()) spawn->Play();
  if (engine::AudioSource* loop = audioLoop.get()) {
    loop->volume = 0;
    loop->Play();
  }
  startTime = MyTime::time;
  // The end is fixed here, so a duration changed during an attack counts from the next Show.
  endTime = MyTime::time + duration;
  // Off and on again restarts what the ring's object shows.
  gameObject().SetActive(false);
  gameObject().SetActive(true);
}

// Only turns the fade round; the object stays active so that Update can shrink the orbs while hits
// go on for fadeTime.
void RotatingProjectiles::Hide() {
  fadeTimer = 0;
  isActive = false;
}

void RotatingProjectiles::Update() {
  TryInit();
  if (fadeTimer < fadeTime) fadeTimer = std::clamp(fadeTimer + MyTime::deltaTime, 0.0f, 1.0f);
  float f = std::clamp(fadeTimer / fadeTime, 0.0f, 1.0f);
  // After 0.1 s of a 0.25 s fade, f is 0.4 on the way in and 0.6 on the way out.
  if (!isActive) f = 1 - f;
  loopVolume = f * baseLoopVolume;
  if (engine::AudioSource* loop = audioLoop.get()) loop->volume = loopVolume;
  if (amount > 0) {
    const float length = endTime - startTime;
    // Progress stays at 1 past the end, so the orbs fade out at full distance; a zero length
    // counts as finished and avoids a division by zero.
    const float p = length > 0 ? std::clamp((MyTime::time - startTime) / length, 0.0f, 1.0f) : 1.0f;
    CombatPlayer player;
    const float width = CombatContext::Player(player) ? player.width : 0.0f;
    const float r = distance * p + width + 2;
    for (int i = 0; i < amount && i < static_cast<int>(prefabs.size()); ++i) {
      engine::GameObject* orb = prefabs[static_cast<size_t>(i)].get();
      if (!orb) continue;
      const engine::Quaternion q = engine::Quaternion::AngleAxis(
          static_cast<float>(i) * 360.0f / static_cast<float>(amount), engine::Vector3::up);
      orb->transform().SetLocalPosition(q * engine::Vector3::forward * r);
      orb->transform().SetLocalScale(projectileScale * f);
    }
  }
  transform().Rotate(engine::Vector3::up, rotationSpeed * MyTime::deltaTime, engine::Space::Self);
}

void RotatingProjectiles::StepHitboxes() {
  if (!CanHitbox() || MyTime::paused) return;
  for (size_t i = 0; i < prefabs.size(); ++i) {
    engine::GameObject* orb = prefabs[i].get();
    // Surplus orbs are skipped but keep their index, which selects their cooldown table.
    if (!orb || !orb->activeInHierarchy()) continue;
    const EnemyTargeting::ColliderBuffer* found = nullptr;
    const int count =
        EnemyTargeting::GetEnemiesInRadiusSafe(this, orb->transform().position(), projectileRadius, found);
    for (int k = 0; k < count; ++k)
      if (engine::Collider* c = (*found)[static_cast<size_t>(k)].get()) HitEnemy(static_cast<int>(i), *c);
  }
}

bool RotatingProjectiles::HitEnemy(int projectileIndex, engine::Collider& collider) {
  if (projectileIndex < 0 || !weaponBase) return false;
  if (static_cast<int>(projectileEnemiesCooldowns.size()) <= projectileIndex)
    projectileEnemiesCooldowns.resize(static_cast<size_t>(projectileIndex) + 1);
  auto& cooldowns = projectileEnemiesCooldowns[static_cast<size_t>(projectileIndex)];
  // An enemy hit by this orb at 10.0 s is refused until 10.4 s, while another orb may hit it at
  // 10.1 s.
  if (auto it = cooldowns.find(&collider);
      it != cooldowns.end() && MyTime::time - it->second < enemyHitCooldown)
    return false;
  Enemy* enemy = WeaponHits::LiveEnemy(&collider);
  engine::Vector3 player;
  if (!enemy || !CombatContext::PlayerPosition(player)) return false;
  const engine::Vector3 dir = WeaponHits::Direction(player, enemy->GetCenterPosition());
  DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, dir, -1);
  WeaponHits::Deal(*enemy, dc);
  WeaponHits::HitEffect(collider.ClosestPoint(transform().position()), dir, true, weaponBase, true);
  // Stamped only after damage is dealt, so a refused hit starts no cooldown.
  cooldowns[&collider] = MyTime::time;
  return true;
}

// ---- ChunkersAttack ---------------------------------------------------------------------------

void ChunkersAttack::Init() {
  if (RotatingProjectiles* ring = rotatingProjectiles.get()) ring->SetWeapon(weaponBase);
  // Each stat handled in OnStatUpdate gets its first value here, before any attack starts; the
  // rest do nothing.
  for (const auto& entry : engine::EnumEntries<EStat>()) OnStatUpdate(entry.value);
}

void ChunkersAttack::OnWeaponStatUpdate(EStat stat, EWeapon weapon) {
  if (weaponBase && weaponBase->weaponData && weapon == weaponBase->weaponData->eWeapon) OnStatUpdate(stat);
}

void ChunkersAttack::OnStatUpdate(EStat stat) {
  RotatingProjectiles* ring = rotatingProjectiles.get();
  if (!weaponBase || !ring) return;
  switch (stat) {
    case EStat::SizeMultiplier:
      ring->SetSize(WeaponUtility::GetAttackSizeMultiplier(*weaponBase));
      break;
    case EStat::DurationMultiplier:
      duration = WeaponUtility::GetDuration(*weaponBase);
      ring->SetDuration(duration);
      break;
    case EStat::ProjectileSpeedMultiplier:
      // A speed of 1 becomes 50 degrees per second; 10 would be 500 and is capped at
      // maxRotationSpeed.
      ring->SetSpeed(WeaponUtility::GetProjectileSpeed(*weaponBase) * 50);
      break;
    case EStat::AttackSpeed:
      minCooldown = weaponBase->weaponData->endCooldown * 0.1f;
      cooldown = std::max(WeaponUtility::GetWeaponCooldown(*weaponBase), minCooldown);
      break;
    case EStat::Projectiles:
      amount = WeaponUtility::GetAttackQuantity(*weaponBase);
      ring->SetAmount(amount);
      break;
    default:
      break;
  }
}

void ChunkersAttack::FindNewTimes() {
  startTime = MyTime::time;
  stopTime = MyTime::time + duration;
  // Starting at 10 s with duration 3 and cooldown 2, the attack stops at 13 and the next begins at
  // 15.
  nextStartTime = MyTime::time + duration + cooldown;
}

void ChunkersAttack::StartAttack() {
  isAttacking = true;
  FindNewTimes();
  if (RotatingProjectiles* ring = rotatingProjectiles.get()) ring->Show();
}

void ChunkersAttack::StopAttack() {
  isAttacking = false;
  if (RotatingProjectiles* ring = rotatingProjectiles.get()) ring->Hide();
}

void ChunkersAttack::FixedUpdate() {
  if (!weaponBase) return;
  // nextStartTime begins at 0, so the first attack comes without waiting for a cooldown.
  if (!isAttacking && MyTime::time >= nextStartTime) StartAttack();
  if (isAttacking && MyTime::time >= stopTime) StopAttack();
}
