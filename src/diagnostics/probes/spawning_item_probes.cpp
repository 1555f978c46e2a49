/*
 * Gives the player an item, brings about the event it reacts to, and compares the counts of the
 * matching stage pool to log what was spawned. The event is a teleport for the sneakers and Bob
 * Dead probes, and an enemy's release or death for the other two. The probes are coroutines
 * because they must let the game run between cause and reading. Each ends without a log line if
 * the player lacks an inventory, item inventory or health. Registration at the end makes them
 * available by name.
 */
#include "diagnostics/probes/spawning_item_probes.h"

#include <memory>
#include <string>

#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "enemies/enemy_movement_rb.h"
#include "engine/log/log.h"
#include "interactables/small_rewards.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "run/pools/pool_manager.h"

using engine::Vector3;

namespace spawningprobes {

namespace {

// The -1 marks a missing pool. A difference of two such readings is 0, so it is the active or
// inactive figure of -1 that gives the absence away.
struct PoolNumbers {
  int created = -1, active = -1, inactive = -1;
};

// The numbers of one of the stage's named pools; -1 each without the pool.
PoolNumbers Numbers(StagePools::PoolPtr PoolManager::*pool) {
  PoolManager* pools = PoolManager::Instance.get();
  if (!pools || !(pools->*pool)) return {};
  const GameObjectPool& p = *(pools->*pool);
  // Active is derived: 12 in total with 5 inactive gives 7. An object that is reused moves between
  // the two without raising the total, so growth in created counts new objects only.
  return {p.CountAll(), p.CountAll() - p.CountInactive(), p.CountInactive()};
}

bool HasItemParts(const MyPlayer& player) {
  return player.inventory && player.inventory->itemInventory && player.inventory->playerHealth;
}

}  // namespace

engine::Routine ProbeGoldenSneakers(MyPlayer& player) {
  if (!HasItemParts(player)) co_return;
  // An owning copy, so the inventory outlives the wait even if the player lets go of it.
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  QuietStage quiet;
  quiet.Quiet(player);
  PinnedPlayer pin;
  pin.Pin(player);
  const int goldBefore = inventory->goldInt();
  const int created = Numbers(&PoolManager::goldPool).created;
  inventory->itemInventory->AddItem(EItem::GoldenSneakers);
  pin.TeleportBy(20);
  co_await engine::RealSeconds(3);
  engine::Handle<MyPlayer> held = &player;
  const engine::Rigidbody* body = held.get() ? PlayerBody(*held) : nullptr;
  // Straight-line distance from the pinned position, or 0 when there is no body to measure.
  const float moved = body ? Vector3::Distance(pin.savedPosition(), body->position()) : 0;
  const PoolNumbers now = Numbers(&PoolManager::goldPool);
  engine::Log::Info(
      "Golden sneakers probe: moved={0:F2}, goldBefore={1}, goldAfter={2}, newCoins={3}, activeCoins={4}",
      moved, goldBefore, inventory->goldInt(), now.created - created, now.active);
  // The item is removed before the player's position is restored, so the restore happens without
  // it.
  inventory->itemInventory->RemoveItem(EItem::GoldenSneakers, true);
  pin.Restore();
  quiet.Restore();
}

engine::Routine ProbeBobDead(MyPlayer& player) {
  if (!HasItemParts(player)) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  QuietStage quiet;
  quiet.Quiet(player);
  PinnedPlayer pin;
  pin.Pin(player);
  const int created = Numbers(&PoolManager::ghostPool).created;
  inventory->itemInventory->AddItem(EItem::BobDead);
  pin.TeleportBy(14);
  co_await engine::RealSeconds(2);
  // Growth with one copy held. The total below uses the same baseline: readings of 3, 5 and 9 log
  // firstBatchCreated=2 and totalCreated=6, which leaves 4 for the second stage.
  const int firstBatch = Numbers(&PoolManager::ghostPool).created - created;
  inventory->itemInventory->AddItem(EItem::BobDead);
  pin.TeleportBy(28);
  co_await engine::RealSeconds(2);
  const PoolNumbers now = Numbers(&PoolManager::ghostPool);
  engine::Log::Info("Bob Dead probe: firstBatchCreated={0}, totalCreated={1}, active={2}, amount={3}",
                    firstBatch, now.created - created, now.active,
                    inventory->itemInventory->GetAmount(EItem::BobDead));
  // Two removals, matching the two copies added above.
  inventory->itemInventory->RemoveItem(EItem::BobDead, true);
  inventory->itemInventory->RemoveItem(EItem::BobDead, true);
  pin.Restore();
  quiet.Restore();
}

engine::Routine ProbeSoulHarvester(MyPlayer& player) {
  if (!HasItemParts(player)) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  QuietStage quiet;
  quiet.Quiet(player);
  ProbeTargets targets;
  if (!targets.SpawnSingle(player)) {
    // Only the quieted stage needs undoing here, as the item has not been added yet.
    quiet.Restore();
    engine::Log::Info("Soul harvester probe: spawn failed");
    co_return;
  }
  co_await targets.Settle();
  inventory->itemInventory->AddItem(EItem::SoulHarvester);
  // Read right before the release, so objects created while the target settled are not counted.
  const int created = Numbers(&PoolManager::angrySoulPool).created;
  if (Enemy* target = targets.Target()) target->ReleaseToPool();
  const PoolNumbers after = Numbers(&PoolManager::angrySoulPool);
  engine::Log::Info(
      "Soul harvester probe: afterRelease created={0}, active={1}, itemAmount={2}, gameTime={3}, paused={4}",
      after.created - created, after.active, inventory->itemInventory->GetAmount(EItem::SoulHarvester),
      MyTime::time, MyTime::paused);
  // This wait runs on real time. Game time and the pause flag are logged on both sides of it, so
  // that souls still active can be told apart from a game that stood still.
  co_await engine::RealSeconds(20);
  const PoolNumbers later = Numbers(&PoolManager::angrySoulPool);
  engine::Log::Info("Soul harvester probe: later active={0}, inactive={1}, gameTime={2}, paused={3}",
                    later.active, later.inactive, MyTime::time, MyTime::paused);
  inventory->itemInventory->RemoveItem(EItem::SoulHarvester, true);
  quiet.Restore();
}

engine::Routine ProbeBorgor(MyPlayer& player) {
  if (!HasItemParts(player)) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  // Filled in by the search through a reference; it stays null when no enemy is found.
  Enemy* target = nullptr;
  co_await SearchLiveEnemy(target);
  if (!target) {
    engine::Log::Info("Borgor probe: no live enemy");
    co_return;
  }
  inventory->itemInventory->AddItem(EItem::Borgar, 100);
  // Near the player: the burger drops nothing for deaths far away.
  if (target->enemyMovement) target->enemyMovement->distanceToTarget = 1;
  const int before = Numbers(&PoolManager::borgorPool).active;
  DamageContainer death(0, "borgor probe");
  target->EnemyDied(death);
  const int after = Numbers(&PoolManager::borgorPool).active;
  const auto burgers = engine::FindObjectsOfType<Borgar>();
  PlayerHealth& health = *inventory->playerHealth;
  // Needs exactly one more active burger: 2 before and 3 after passes, while 2 and 2 falls through
  // to the last line, which logs the counts instead.
  if (after - before == 1 && !burgers.empty()) {
    // Lowered so that healing has room to show; at full health hpAfter could look unchanged.
    health.hp = 1;
    burgers.front()->Eat();
    engine::Log::Info("Borgor probe: spawned={0}, hpAfter={1}, maxHp={2}, activeAfter={3}", 1, health.hp,
                      health.GetCombinedMaxHp(), Numbers(&PoolManager::borgorPool).active);
    co_return;
  }
  engine::Log::Info("Borgor probe: spawned={0}, pickups={1}", after - before,
                    static_cast<int>(burgers.size()));
}

}  // namespace spawningprobes

void RegisterSpawningItemProbes(ProbeRegistry& registry) {
  // The name is the key the probe is registered under. Each entry needs args.player to be set,
  // because it is dereferenced before HasItemParts can run.
  registry.Add("ProbeGoldenSneakers",
               [](const ProbeArgs& args) { return spawningprobes::ProbeGoldenSneakers(*args.player); });
  registry.Add("ProbeBobDead",
               [](const ProbeArgs& args) { return spawningprobes::ProbeBobDead(*args.player); });
  registry.Add("ProbeSoulHarvester",
               [](const ProbeArgs& args) { return spawningprobes::ProbeSoulHarvester(*args.player); });
  registry.Add("ProbeBorgor",
               [](const ProbeArgs& args) { return spawningprobes::ProbeBorgor(*args.player); });
}
