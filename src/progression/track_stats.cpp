#include "progression/track_stats.h"

#include "core/effects/effect_triggers.h"
#include "core/offers/chest_events.h"
#include "enemies/enemy.h"
#include "progression/saves/my_stats.h"
#include "progression/run_stats.h"

void TrackStats::Init() {
  Enemy::A_EnemyDied.Remove(&TrackStats::OnEnemyDied);
  Enemy::A_EnemyDied.Add(&TrackStats::OnEnemyDied);
  // The pickups sit above the statistics; their announcement is raised under this lower name.
  EffectTriggers::A_PickupTriggered.Remove(&TrackStats::OnPickup);
  EffectTriggers::A_PickupTriggered.Add(&TrackStats::OnPickup);
  ChestEvents::A_ChestOpened.Remove(&TrackStats::OnChestOpened);
  ChestEvents::A_ChestOpened.Add(&TrackStats::OnChestOpened);
  ChestEvents::A_ChestBought.Remove(&TrackStats::OnChestBought);
  ChestEvents::A_ChestBought.Add(&TrackStats::OnChestBought);
  RunStats::Init();
}

void TrackStats::Cleanup() {
  Enemy::A_EnemyDied.Remove(&TrackStats::OnEnemyDied);
  EffectTriggers::A_PickupTriggered.Remove(&TrackStats::OnPickup);
  ChestEvents::A_ChestOpened.Remove(&TrackStats::OnChestOpened);
  ChestEvents::A_ChestBought.Remove(&TrackStats::OnChestBought);
  RunStats::Cleanup();
}

void TrackStats::AddValue(const std::string& key, int value) {
  RunStats::AddValue(key, value);
  MyStats::AddValue(key, static_cast<float>(value));
}

void TrackStats::OnEnemyDied(Enemy*, DamageContainer&) { AddValue("kills", 1); }

void TrackStats::OnPickup(Pickup* pickup) {
  if (!pickup || !EffectTriggers::pickupKind) return;
  const EPickup kind = EffectTriggers::pickupKind(*pickup);
  if (kind == EPickup::Xp || kind == EPickup::Gold || kind == EPickup::Silver) return;
  AddValue("powerupsUsed", 1);
}

void TrackStats::OnChestOpened() { AddValue("chestsOpened", 1); }

void TrackStats::OnChestBought() { AddValue("chestsBought", 1); }
