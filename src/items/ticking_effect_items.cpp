/*
 * Runs periodic item effects by comparing game time with a stored next time on each Tick, then
 * rescheduling and acting through shared helpers for ghosts, blasts, orbs and money.
 * OnInitOrAmountChanged derives the rates and sizes from the copy count, so it has to run before
 * they are used. The two distance items add up straight-line steps between position samples and
 * pay out at a threshold. The interaction ghosts have no timer and depend on an event subscription
 * instead.
 */
#include "items/ticking_effect_items.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/pools/stage_pools.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "enemies/kill_enemy_trigger.h"
#include "interactables/detect_interactables.h"
#include "items/item_effects.h"
#include "items/item_player.h"
#include "items/item_projectile.h"
#include "items/stat_items.h"
#include "pickups/money_utility.h"
#include "pickups/pickup.h"
#include "pickups/pickup_services.h"

namespace {

float Now() {
  return MyTime::time;
}

float DurationMultiplier() {
  // Without player stats the durations stay at their unscaled values.
  return PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::DurationMultiplier) : 1.0f;
}

}  // namespace

// ---- SuckyMagnet ----------------------------------------------------------------------------

void ItemSuckyHoof::OnInitOrAmountChanged() {
  range = 100 + 50 * static_cast<float>(amount);
  // The test avoids a division by zero at a count of 0. A pull already scheduled keeps its time;
  // the new interval applies from the one after.
  interval = amount > 0 ? 15.0f / static_cast<float>(amount) : 15.0f;
}

void ItemSuckyHoof::Tick() {
  if (Now() < nextSuckTime) return;
  nextSuckTime = Now() + interval;
  // Runs ahead of the service checks, so the effect plays even when there is no manager or player
  // to pull for.
  ItemEffects::MagnetEffect();
  PickupManager* manager = PickupManager::Instance.get();
  engine::Transform* player = PickupServices::PlayerTransform();
  if (!manager || !player) return;
  // The buffer bounds the result at 512 colliders per pull. Collide makes the query include
  // trigger colliders.
  const int n = engine::Physics::OverlapSphereNonAlloc(
      player->position(), range, std::span<engine::Collider*>(found), manager->whatIsPickups,
      engine::QueryTriggerInteraction::Collide);
  for (int i = 0; i < n; ++i) {
    Pickup* pickup = found[i] ? found[i]->gameObject().GetComponent<Pickup>() : nullptr;
    if (pickup && pickup->ePickup == EPickup::Xp) pickup->StartFollowingPlayer(player);
  }
}

// ---- BobDead --------------------------------------------------------------------------------

void ItemBobDead::OnInitOrAmountChanged() {
  // Restarts measuring from here, so the first sample does not count the distance from the default
  // position. Distance already accumulated is kept.
  if (std::optional<engine::Vector3> pos = ItemPlayer::Position()) lastPos = *pos;
}

void ItemBobDead::Tick() {
  if (Now() < nextCheckTime) return;
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  // Returns before the timer moves, so without a player the position is tried again on the next
  // Tick.
  if (!pos) return;
  nextCheckTime = Now() + minSpawnTime;
  accumulatedDistance += engine::Vector3::Distance(lastPos, *pos);
  lastPos = *pos;
  // At most one volley per sample: a jump of 30 units spawns the same ghosts as one of 14.
  if (accumulatedDistance < unitsPerProjectile) return;
  accumulatedDistance = 0;  // the overshoot is dropped
  const float damage = ItemPlayer::BaseDamage() * 1.5f;
  const float duration = DurationMultiplier() * 10;
  for (int i = 0; i < amount; ++i) ItemEffects::SpawnGhost(damage, duration, damageSource);
}

engine::SmartArguments ItemBobDead::GetLocalizationKeys() {
  return {{"value1", ItemNumberText(unitsPerProjectile)}};
}

// ---- Ghost ----------------------------------------------------------------------------------

void ItemGhost::Init() {
  DetectInteractables::A_Interacted.Add(this, &ItemGhost::OnInteracted);
}

void ItemGhost::Cleanup() {
  // Has to name the same object and method as Init, or the subscription would remain.
  DetectInteractables::A_Interacted.Remove(this, &ItemGhost::OnInteracted);
}

void ItemGhost::OnInteracted(BaseInteractable*, bool used) {
  // Interactions that did not succeed spawn nothing; with two copies a successful one spawns 12
  // ghosts.
  if (!used) return;
  const float damage = ItemPlayer::BaseDamage() * 2;
  const float duration = DurationMultiplier() * 30;
  for (int i = 0; i < numGhosts; ++i) ItemEffects::SpawnGhost(damage, duration, damageSource);
}

// ---- BobsLantern ----------------------------------------------------------------------------

void ItemBobLantern::OnInitOrAmountChanged() {
  const float n = static_cast<float>(amount);
  // One copy gives 42 s and radius 60. The cooldown reaches its floor of 5 at 14 copies, the
  // radius its ceiling of 250 at 20.
  cooldown = std::clamp(cooldownMax - cooldownReductionPerAmount * n, cooldownMin, cooldownMax);
  radius = std::clamp(radiusMin + radiusPerAmount * n, radiusMin, radiusMax);
  nextExplodeTime = Now() + 2;
  // A blast that already exists is resized here, since Explode sets the radius only when it makes
  // a new one.
  if (engine::GameObject* blast = explosionPrefab.get()) ItemEffects::SetLanternRadius(*blast, radius);
}

void ItemBobLantern::Tick() {
  if (Now() >= nextExplodeTime) Explode();
}

void ItemBobLantern::Explode() {
  // Set before anything can fail, so a failed attempt waits a full cooldown instead of repeating
  // on each Tick.
  nextExplodeTime = Now() + cooldown;
  if (!explosionPrefab) {
    // The blast stays in its stage; in the next one the handle is empty and a new one is made.
    engine::GameObject* blast = ItemEffects::MakeLanternExplosion();
    if (!blast) return;
    if (KillEnemyTrigger* zone = blast->GetComponent<KillEnemyTrigger>())
      zone->customDamageSource = damageSource;
    ItemEffects::SetLanternRadius(*blast, radius);
    explosionPrefab = blast;
  }
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  if (!pos) return;
  // Moved before it is activated, so that the kill zone does not come alive at the previous
  // blast's position.
  explosionPrefab->transform().SetPosition(*pos);
  explosionPrefab->SetActive(true);
}

engine::SmartArguments ItemBobLantern::GetLocalizationKeys() {
  return {{"value1", ItemNumberText(cooldownMax)},
          {"value2", ItemNumberText(cooldownReductionPerAmount)},
          {"value3", ItemNumberText(radiusPerAmount)}};
}

// ---- EnergyCore -----------------------------------------------------------------------------

void ItemEnergyCore::OnInitOrAmountChanged() {
  numOrbs = orbsPerAmount * amount + 5;
  // The constant 5 in numOrbs also keeps this divisor above zero at a count of 0. One copy fires 7
  // orbs, 1.5 / 7 = about 0.21 s apart.
  cooldownPerOrb = std::min(static_cast<float>(numOrbs) * 0.3f, 1.5f) / static_cast<float>(numOrbs);
}

void ItemEnergyCore::Tick() {
  if (orbsLeftToShoot <= 0) {
    if (Now() >= nextSpawnTime) {
      orbsLeftToShoot = numOrbs;
      nextOrbTime = Now();
      // The cooldown counts from the start of the volley, not from its last orb. A new volley
      // still waits until the current one is used up.
      nextSpawnTime = Now() + cooldown;
    }
    if (orbsLeftToShoot <= 0) return;
  }
  if (Now() < nextOrbTime) return;
  // While the count stays the same, the index runs from 0 to numOrbs - 1 over a volley. At most
  // one orb leaves per Tick, so long frames stretch the volley.
  FireOrb(numOrbs - orbsLeftToShoot);
  orbsLeftToShoot -= 1;
  nextOrbTime = Now() + cooldownPerOrb;
}

void ItemEnergyCore::FireOrb(int index) {
  StagePools* pools = StagePools::Current();
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  if (!pools || !pools->orbPool || !pos) return;
  engine::GameObject* orb = pools->orbPool->Get().get();
  if (!orb) return;  // skipped, but counted
  orb->SetActive(true);
  ItemProjectile* projectile = orb->GetComponent<ItemProjectile>();
  if (!projectile) {
    // An orb without the projectile component goes straight back, so the pool does not lose it.
    pools->orbPool->Release(engine::Handle<engine::GameObject>(orb));
    return;
  }
  projectile->Set(*pos, ItemPlayer::BaseDamage() * 2 + 8, 1, damageSource, pools->orbPool, index, numOrbs, 5,
                  range);
}

// ---- GoldenSneakers -------------------------------------------------------------------------

void ItemGoldenSneakers::OnInitOrAmountChanged() {
  // The first copy earns the base rate alone; three copies earn 0.1 + 0.05 x 2 = 0.2 per unit.
  goldPerMeter = goldPerMeterBase + goldPerMeterBase * 0.5f * static_cast<float>(amount - 1);
  // Movement since the last sample is not paid when the count changes, but gold already
  // accumulated stays.
  if (std::optional<engine::Vector3> pos = ItemPlayer::Position()) lastPos = *pos;
}

void ItemGoldenSneakers::Tick() {
  if (Now() < nextCheckTime) return;
  nextCheckTime = Now() + checkInterval;
  const std::optional<engine::Vector3> pos = ItemPlayer::Position();
  if (!pos) return;
  accumulatedGold += engine::Vector3::Distance(lastPos, *pos) * goldPerMeter;
  lastPos = *pos;
  if (accumulatedGold < 1) return;
  const int k = static_cast<int>(std::floor(accumulatedGold));
  // Only whole gold is paid and the fraction carries over: 12 units at 0.1 make 1.2, which spawns
  // 1 and keeps 0.2.
  accumulatedGold -= static_cast<float>(k);
  MoneyUtility::SpawnMoney(k, *pos);
}
