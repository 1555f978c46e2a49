/*
 * Runs a shield weapon that builds up charges over time and spends one per use on a blast that
 * damages enemies in a cone. FixedUpdate drives two timers: one brings the shield back after its
 * last charge is gone, the other adds charges up to the weapon's attack quantity. UseShield spends
 * a charge and restarts both. Each change of the count is passed to the ring renderer, which shows
 * one piece per charge around its parent, and is then raised as an event.
 */
#include "combat/aegis_attack.h"

#include <algorithm>

#include "combat/combat_context.h"
#include "combat/raycast_utility.h"
#include "combat/weapon_base.h"
#include "combat/weapon_hits.h"
#include "combat/weapon_utility.h"
#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "engine/physics/physics.h"

// ---- AegisRenderer ----------------------------------------------------------------------------

void AegisRenderer::TryInit() {
  // Runs once. The prefab object itself becomes piece 0, so the first shield needs no copy and
  // only later pieces are cloned.
  if (inited) return;
  inited = true;
  if (engine::GameObject* first = prefab.get()) prefabs.emplace_back(first);
}

void AegisRenderer::HideAll() {
  for (auto& piece : prefabs)
    if (engine::GameObject* go = piece.get()) go->SetActive(false);
}

// Hides every piece, then shows and places the first n again, because the spacing depends on n.
// Pieces are kept for reuse, and counts above maxAmount are simply not drawn.
void AegisRenderer::SetAmount(int amount) {
  TryInit();
  HideAll();
  const int n = std::min(maxAmount, amount);
  engine::GameObject* first = prefab.get();
  if (n <= 0 || !first) return;
  CombatPlayer player;
  // A positive forwardOffset wins. Otherwise the radius is 3.5 times the player's width, or 3.5
  // when there is no player to measure.
  const float distance =
      forwardOffset > 0 ? forwardOffset : (CombatContext::Player(player) ? player.width : 1.0f) * 3.5f;
  for (int i = 0; i < n; ++i) {
    if (static_cast<int>(prefabs.size()) <= i)
      prefabs.emplace_back(engine::Instantiate(*first, &transform(), false));
    engine::GameObject* piece = prefabs[static_cast<size_t>(i)].get();
    if (!piece) continue;
    piece->SetActive(true);
    // Spreads the pieces evenly around the up axis, each facing outwards: three pieces stand at 0,
    // 120 and 240 degrees.
    const engine::Quaternion q = engine::Quaternion::AngleAxis(
        static_cast<float>(i) * 360.0f / static_cast<float>(n), engine::Vector3::up);
    piece->transform().SetLocalPosition(q * engine::Vector3::forward * distance);
    piece->transform().SetLocalRotation(q);
  }
}

// ---- AegisAttack ------------------------------------------------------------------------------

int AegisAttack::GetMaxShields() const {
  return WeaponUtility::GetAttackQuantity(*weaponBase);
}

// With a cooldown of 2 at time 10, the next charge is due at 13.
void AegisAttack::ResetNextAmountTime() {
  nextAmountTime = MyTime::time + WeaponUtility::GetWeaponCooldown(*weaponBase) * 1.5f;
}

void AegisAttack::PlaySfx(engine::GameObject* sound) {
  if (sound && CombatContext::services.playEffect) CombatContext::services.playEffect(*sound);
}

// The active flag and the zero count must be set before AmplifyShield, which adds nothing while
// inactive. The shield therefore returns with one charge, not a full set.
void AegisAttack::RegenShield() {
  if (!weaponBase) return;
  if (engine::GameObject* r = renderer.get()) r->SetActive(true);
  PlaySfx(shieldRegenSfx.get());
  isActive = true;
  currentAmount = 0;
  AmplifyShield();
}

void AegisAttack::AmplifyShield() {
  // Restarted before the early return, so a full or inactive shield waits another interval instead
  // of trying again on every step.
  ResetNextAmountTime();
  if (!isActive || currentAmount >= GetMaxShields()) return;
  currentAmount += 1;
  if (AegisRenderer* ring = aegisRenderer.get()) ring->SetAmount(currentAmount);
  PlaySfx(shieldRegenSfx.get());
  A_Regen.Raise(currentAmount);
}

void AegisAttack::FixedUpdate() {
  if (!weaponBase || MyTime::paused) return;
  if (!isActive && shieldReadyAtTime < MyTime::time) RegenShield();
  if (nextAmountTime < MyTime::time) AmplifyShield();
}

// A change of attack speed can only bring the two times forward. At time 10 with a cooldown of 2
// the limit is 13: a charge due at 14 moves to 13, one due at 11 stays.
void AegisAttack::OnStatUpdate(EStat stat) {
  if (!weaponBase || stat != EStat::AttackSpeed) return;
  const float t = MyTime::time + WeaponUtility::GetWeaponCooldown(*weaponBase) * 1.5f;
  shieldReadyAtTime = std::min(shieldReadyAtTime, t);
  nextAmountTime = std::min(nextAmountTime, t);
}

// Expects at least one charge, since the count is lowered without a check. The size multiplier
// scales both the particles and the cast: 1.5 gives 7.5 and 15.
void AegisAttack::UseShield(engine::Vector3 enemyFeetPosition) {
  if (!weaponBase) return;
  const float m = WeaponUtility::GetAttackSizeMultiplier(*weaponBase);
  for (auto& piece : particles)
    if (engine::Transform* t = piece.get()) t->SetLocalScale(engine::Vector3::one * (m * 5));
  engine::GameObject* blast = rootParticles.get();
  if (blast) blast->SetActive(true);
  const engine::Vector3 at = transform().position();
  // Towards the attacker's feet, at the attack's own height above the player's feet.
  const engine::Vector3 dir = enemyFeetPosition + engine::Vector3::up * transform().localPosition().y - at;
  // A direction of almost no length has no heading to turn to, so the blast keeps its last
  // rotation.
  if (blast && dir.sqrMagnitude() > 1e-10f)
    blast->transform().SetRotation(engine::Quaternion::LookRotation(dir));
  bool first = true;
  for (const engine::Handle<engine::Collider>& handle : RaycastUtility::ConeCastAll(at, dir, m * 10, 60)) {
    engine::Collider* c = handle.get();
    Enemy* enemy = WeaponHits::LiveEnemy(c);
    if (!enemy) continue;
    DamageContainer& dc = WeaponUtility::GetDamageContainer(*weaponBase, nullptr, enemy, dir, -1);
    WeaponHits::Deal(*enemy, dc);
    WeaponHits::HitEffect(c->ClosestPoint(at), dir, true, weaponBase, first);
    // Cleared only after a real hit, so colliders without a live enemy do not use up the first-hit
    // flag.
    first = false;
  }
  currentAmount -= 1;
  if (AegisRenderer* ring = aegisRenderer.get()) ring->SetAmount(currentAmount);
  // Going inactive is what lets FixedUpdate bring the shield back once shieldReadyAtTime has
  // passed; while charges remain, that time is not acted on.
  if (currentAmount <= 0) {
    if (engine::GameObject* r = renderer.get()) r->SetActive(false);
    isActive = false;
  }
  PlaySfx(shieldUseSfx.get());
  shieldReadyAtTime =
      MyTime::time + std::max(WeaponUtility::GetWeaponCooldown(*weaponBase), minAegisCooldown);
  ResetNextAmountTime();
  A_Used.Raise(currentAmount);
}
