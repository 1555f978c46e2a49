/*
 * Gives each debuff kind its effect on the enemy it is attached to. Poison and burn strike from
 * MyTick, freeze and stun re-aim the steering when they start and end, and echo and bloodmark let
 * out stored damage. The enemy is reached through a handle that can come back null, so it is
 * tested before use.
 */
#include "enemies/enemy_debuffs.h"

#include <algorithm>

#include "core/stats/player_stats.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"

namespace {

// Before player stats exist, a fallback of 1 leaves the damage products unchanged.
float StatOr(EStat stat, float fallback) { return PlayerStats::HasStats() ? PlayerStats::GetStat(stat) : fallback; }

// A freeze or stun changes how the enemy steers: it takes effect from a re-aim at once.
void ReAim(engine::Handle<Enemy>& enemy) {
  if (Enemy* e = enemy.get()) {
    if (EnemyMovementRb* movement = e->enemyMovement.get()) movement->FindNextPosition();
  }
}

}  // namespace

// ---- Poison --------------------------------------------------------------------------------------

float DebuffPoison::GetPoisonDamagePerTick(int stacks) {
  return stacks * StatOr(EStat::DamageMultiplier, 1) * StatOr(EStat::PoisonDamageMultiplier, 1);
}

float DebuffPoison::TickDamage() const {
  // Three stacks at multipliers 0.5 and 1 give 1.5, which the floor lifts to 3; at 2 and 1 they
  // give 6.
  return std::max(static_cast<float>(stacks), GetPoisonDamagePerTick(stacks));
}

float DebuffPoison::GetDamageForHpBar() const { return TickDamage() * ticksLeft; }

void DebuffPoison::MyTick() {
  Enemy* e = enemy.get();
  if (!e) return;
  dc_.Reuse(0, poisonDamageSource);
  dc_.damage = TickDamage();
  dc_.damageEffect = EDamageEffect::Poison;
  dc_.enemy = e;
  e->DamageFromPlayerOther(dc_);
}

// ---- Burn ----------------------------------------------------------------------------------------

float DebuffFire::GetDamage() {
  return DebuffUtility::PlayerBaseDamage() * baseDamageFactor * StatOr(EStat::DamageMultiplier, 1);
}

void DebuffFire::MyTick() {
  // Read before the toggle: canDamage is false after a reset, so ticks 1, 3 and 5 hit while 2 and
  // 4 pass.
  const bool hits = !canDamage;
  canDamage = !canDamage;
  Enemy* e = enemy.get();
  if (!hits || !e) return;
  dc.Reuse(0, damageSource);
  dc.damage = GetDamage();
  dc.damageEffect = EDamageEffect::Fire;
  dc.element = EElement::Fire;
  dc.enemy = e;
  e->DamageFromPlayerOther(dc);
}

// ---- Freeze and stun -----------------------------------------------------------------------------

void DebuffIce::OnAdded() {
  // Paired with the decrement in OnRemove, so each start needs exactly one removal for the count
  // to hold.
  numFrozenEnemies += 1;
  ReAim(enemy);
}

void DebuffIce::OnRemove(bool) {
  numFrozenEnemies -= 1;
  ReAim(enemy);
}

void DebuffStun::OnAdded() { ReAim(enemy); }

void DebuffStun::OnRemove(bool) { ReAim(enemy); }

// ---- Echo ----------------------------------------------------------------------------------------

void DebuffEcho::OnRemove(bool fromDeath) {
  Enemy* e = enemy.get();
  if (!e) return;
  if (fromDeath) {
    e->echoDamage = 0;
  } else {
    e->ReleaseEcho();
  }
}

// ---- Bloodmark -----------------------------------------------------------------------------------

void DebuffBloodmark::AddStacks(int numStacks) {
  stacks += numStacks;
  // Recomputed from all stacks, so current stats also apply to older ones: base 8 with 3 stacks
  // and multiplier 1 stores 8 x 0.75 x 3 = 18.
  damage = DebuffUtility::PlayerBaseDamage() * baseDamageMultiplier * stacks * StatOr(EStat::DamageMultiplier, 1);
  Enemy* e = enemy.get();
  if (!e || damage < e->hp) return;
  // Enough to kill: the mark bursts now and ends at the next tick without striking again.
  ticksLeft = 0;
  // Refresh raises ticksLeft again after AddStacks returns; this flag lets OnRefresh put it back
  // to 0.
  isDone = true;
  // Copied and cleared ahead of the hit, so OnRemove later finds no stacks and does not strike
  // again.
  const float dealt = damage;
  stacks = 0;
  damage = 0;
  dc.Reuse(0, damageSource);
  dc.damage = dealt;
  dc.damageEffect = EDamageEffect::Bloodmark;
  dc.enemy = e;
  e->DamageFromPlayerOther(dc);
}

void DebuffBloodmark::OnAdded() {
  isDone = false;
  Enemy* e = enemy.get();
  if (!e || isSubscribed) return;
  // The lambda holds this, so OnRemove and the destructor both unsubscribe before the object is
  // reused or gone.
  token_ = e->A_DamageNonStatic.AddLambda([this](Enemy* hit, DamageContainer& d) { OnEnemyDamaged(hit, d); });
  subscribedTo_ = e;
  isSubscribed = true;
}

void DebuffBloodmark::OnEnemyDamaged(Enemy* hit, DamageContainer&) {
  if (!hit || hit->hp <= 0 || hit->isDyingNextFrame || damage < hit->hp) return;
  // Only queues the removal; the stored damage is dealt later by OnRemove, not inside the damage
  // event.
  hit->debuffsToRemove.insert(EDebuff::Bloodmark);
}

void DebuffBloodmark::Unsubscribe() {
  if (!isSubscribed) return;
  // Uses its own handle, so the token goes back to the enemy it came from whatever the enemy field
  // now holds.
  if (Enemy* e = subscribedTo_.get()) e->A_DamageNonStatic.RemoveToken(token_);
  subscribedTo_.Reset();
  isSubscribed = false;
  token_ = 0;
}

void DebuffBloodmark::OnRemove(bool fromDeath) {
  // Comes before the early return and the final hit, so the subscription ends in every case and
  // that hit cannot call back into this mark.
  Unsubscribe();
  Enemy* e = enemy.get();
  if (fromDeath || !e || stacks <= 0 || e->hp <= 0) return;
  const float dealt = damage;
  stacks = 0;
  damage = 0;
  dc.Reuse(0, damageSource);
  dc.damage = dealt;
  dc.damageEffect = EDamageEffect::Bloodmark;
  dc.enemy = e;
  e->DamageFromPlayerOther(dc);
}
