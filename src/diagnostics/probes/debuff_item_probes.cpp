/*
 * Gives the player an item, lets it act on enemies and logs the debuffs or hits that follow. A
 * debuff is looked for in two tables on the enemy: first in debuffsToAdd, right after the hit, and
 * then in debuffs, after two physics steps. Enemies are held through handles and resolved again
 * after each wait, since they can die or return to the pool meanwhile. The two timed items share
 * one routine that counts hits by source name.
 */
#include "diagnostics/probes/debuff_item_probes.h"

#include <memory>
#include <string>

#include "core/data/damage_container.h"
#include "core/time/my_time.h"
#include "diagnostics/probes/item_probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "engine/log/log.h"
#include "items/item_inventory.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"

namespace debuffprobes {

namespace {

// Used for both maximum and current health, which leaves room to measure several poison ticks as
// health differences.
constexpr float kMoldyTargetHp = 1000;
constexpr int kMoldyCheeses = 5;

bool IsActive(const Enemy* enemy) {
  return enemy && enemy->gameObject().activeInHierarchy();
}

// The queued application of `kind`, or none.
const Enemy::AddDebuffContainer* Queued(const Enemy& enemy, EDebuff kind) {
  auto it = enemy.debuffsToAdd.find(kind);
  return it == enemy.debuffsToAdd.end() ? nullptr : &it->second;
}

// The pointer belongs to the enemy's table and goes stale once the debuff ends, so look it up
// again after a tick or a wait.
EnemyDebuff* Active(const Enemy& enemy, EDebuff kind) {
  auto it = enemy.debuffs.find(kind);
  return it == enemy.debuffs.end() ? nullptr : it->second.get();
}

// No queued entry counts as 0 stacks.
int QueuedStacks(const Enemy& enemy, EDebuff kind) {
  const Enemy::AddDebuffContainer* queued = Queued(enemy, kind);
  return queued ? queued->stacks : 0;
}

// Hits of `source` on every enemy while the player holds one `item` for `seconds`.
struct HeldItem {
  EItem item;
  const char* source;
  float seconds;
};

// The results go into the caller's variables, which live on in its suspended frame. On the early
// return they are left untouched, so the callers log zeros.
engine::Routine CountHeldItemHits(MyPlayer& player, HeldItem held, SourceCounts& counts, int& amount) {
  if (!player.inventory || !player.inventory->itemInventory) co_return;
  // Owning a share keeps the inventory alive through the wait even if the player goes away.
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  SourceCounter counter;
  // Subscribed before the item is added, so hits from its first moment are counted.
  counter.Subscribe(held.source, nullptr);
  inventory->itemInventory->AddItem(held.item);
  co_await engine::RealSeconds(held.seconds);
  // Both results are taken before the cleanup; the amount would otherwise be read after the item
  // is removed. It includes copies the player already held.
  counts = counter.counts();
  amount = inventory->itemInventory->GetAmount(held.item);
  counter.Remove();
  inventory->itemInventory->RemoveItem(held.item, true);
}

}  // namespace

// ---- ProbeIceCrystal ----------------------------------------------------------------------------

engine::Routine ProbeIceCrystal(MyPlayer& player) {
  if (!player.inventory || !player.inventory->itemInventory) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  QuietStage quiet;
  // Every exit from here on has to call Restore.
  quiet.Quiet(player);
  ProbeTargets targets;
  if (!targets.SpawnSingle(player)) {
    engine::Log::Info("Ice crystal probe: target spawn failed");
    quiet.Restore();
    co_return;
  }
  co_await targets.Settle(false);
  // Asked for again after settling, because the spawned enemy may already be gone.
  Enemy* target = targets.Target();
  if (!target) {
    engine::Log::Info("Ice crystal probe: target spawn failed");
    quiet.Restore();
    co_return;
  }
  inventory->itemInventory->AddItem(EItem::IceCrystal);
  // A proc coefficient of 100 with only 0.1 damage. The hit goes straight to the item inventory's
  // PostDamage and not through the enemy's damage call.
  DamageContainer hit(100, "ice crystal probe");
  hit.damage = 0.1f;
  hit.enemy = target;
  inventory->itemInventory->PostDamage(hit);
  const Enemy::AddDebuffContainer* entry = Queued(*target, EDebuff::Freeze);
  const bool queued = entry != nullptr;
  // Copied out now, since the queue entry need not survive the physics steps; -1 stands for
  // nothing queued.
  const float duration = entry ? entry->duration : -1;

  co_await WaitPhysicsStep();
  co_await WaitPhysicsStep();
  target = targets.Target();
  const EnemyDebuff* freeze = target ? Active(*target, EDebuff::Freeze) : nullptr;
  const bool active = freeze != nullptr;
  const int ticks = freeze ? freeze->ticksLeft : -1;
  // Game time, so a pause during the wait does not count; the deadline is real time.
  const float start = MyTime::time;
  const float deadline = ProbeClock::Now() + kFreezeFollowSeconds;
  // Polls every 0.1 seconds until the target is gone, the freeze ends or 10 real seconds have
  // passed. The logged game time is therefore coarse to about one poll, and it starts only after
  // the two physics steps.
  while ((target = targets.Target()) && target->HasDebuff(EDebuff::Freeze) && ProbeClock::Now() < deadline)
    co_await engine::RealSeconds(0.1f);
  target = targets.Target();
  engine::Log::Info(
      "Ice crystal probe: queued={0}, duration={1}, active={2}, ticks={3}, remaining={4}, "
      "elapsedGame={5:F3}, "
      "targetActive={6}",
      queued, duration, active, ticks, target && target->HasDebuff(EDebuff::Freeze), MyTime::time - start,
      IsActive(target));
  // Removed after the log line, so the crystal is held for the whole time the freeze is followed.
  inventory->itemInventory->RemoveItem(EItem::IceCrystal, true);
  quiet.Restore();
}

// ---- ProbeMoldyCheese ---------------------------------------------------------------------------

engine::Routine ProbeMoldyCheese(MyPlayer& player) {
  if (!player.inventory || !player.inventory->itemInventory) co_return;
  std::shared_ptr<PlayerInventory> inventory = player.inventory;
  Enemy* found = nullptr;
  co_await SearchLiveEnemy(found);
  if (!found) {
    engine::Log::Info("Moldy probe: no live enemy");
    co_return;
  }
  // Survives the waits below, where the raw pointer might not.
  engine::Handle<Enemy> held = found;
  ItemInventory& items = *inventory->itemInventory;
  items.AddItem(EItem::MoldyCheese, kMoldyCheeses);
  // The maximum is raised first, so current health does not exceed it.
  found->maxHp = kMoldyTargetHp;
  found->SetDiagnosticHealth(kMoldyTargetHp);

  // A proc coefficient of 0 runs no on-hit pass; 1 runs the cheese's.
  DamageContainer hit(0, "moldy probe");
  hit.enemy = found;
  // Each call gets its own copy, so nothing it writes into the container carries over to the next
  // hit.
  DamageContainer first = hit;
  found->DamageFromPlayerOther(first);
  // Counts queued debuffs of every kind, not just poison.
  const int zeroQueued = static_cast<int>(found->debuffsToAdd.size());
  hit.procCoefficient = 1;
  DamageContainer second = hit;
  found->DamageFromPlayerOther(second);
  const int queued = QueuedStacks(*found, EDebuff::Poison);

  co_await WaitPhysicsStep();
  co_await WaitPhysicsStep();
  Enemy* target = held.get();
  EnemyDebuff* poison = target ? Active(*target, EDebuff::Poison) : nullptr;
  if (!poison) {
    engine::Log::Info("Moldy probe: poison missing, zeroQueued={0}, queued={1}", zeroQueued, queued);
    co_return;
  }
  const int stacks = poison->GetStacks();
  const int ticks = poison->ticksLeft;
  float hpBefore = target->hp;
  // One tick run by hand with no wait around it, so the health difference is that tick's alone.
  // With 4 ticks left before it, remaining is 3.
  target->DebuffTick();
  const float damage = hpBefore - target->hp;
  // The tick may have ended the poison (one tick left): its object is then gone from the table.
  poison = Active(*target, EDebuff::Poison);
  const int remaining = poison ? poison->ticksLeft : 0;
  // Each tick lowers ticksLeft by one, so the drain ends after at most the remaining ticks.
  while (target->HasDebuff(EDebuff::Poison) && IsActive(target)) target->DebuffTick();
  const bool expired = !target->HasDebuff(EDebuff::Poison);
  engine::Log::Info(
      "Moldy probe: zeroQueued={0}, queued={1}, stacks={2}, ticks={3}, damage={4}, remaining={5}, "
      "expired={6}",
      zeroQueued, queued, stacks, ticks, damage, remaining, expired);

  items.AddItem(EItem::OverpoweredLamp);
  // Both hits land with no wait between them, while the cheeses are still held, and combined then
  // reads the single queued poison entry after the pair.
  for (int i = 0; i < 2; ++i) {
    DamageContainer again = hit;
    target->DamageFromPlayerOther(again);
  }
  const int combined = QueuedStacks(*target, EDebuff::Poison);
  co_await WaitPhysicsStep();
  co_await WaitPhysicsStep();
  target = held.get();
  poison = target ? Active(*target, EDebuff::Poison) : nullptr;
  if (!poison) {
    engine::Log::Info("Moldy lamp probe: missing, queued={0}", combined);
    co_return;
  }
  const int beforeTicks = poison->ticksLeft;
  hpBefore = target->hp;
  // Here the game runs the ticks itself. The health difference covers all damage in the interval,
  // and a poison that has ended logs 0 stacks and 0 ticks.
  co_await engine::RealSeconds(0.7f);
  target = held.get();
  poison = target ? Active(*target, EDebuff::Poison) : nullptr;
  engine::Log::Info("Moldy lamp probe: queued={0}, stacks={1}, beforeTicks={2}, afterTicks={3}, damage={4}",
                    combined, poison ? poison->GetStacks() : 0, beforeTicks, poison ? poison->ticksLeft : 0,
                    target ? hpBefore - target->hp : 0.0f);
}

// ---- ProbeCursedDoll, ProbeBobsLantern ----------------------------------------------------------

engine::Routine ProbeCursedDoll(MyPlayer& player) {
  SourceCounts counts;
  int amount = 0;
  co_await CountHeldItemHits(player, {EItem::CursedDoll, "CursedDoll", 3}, counts, amount);
  engine::Log::Info("Cursed doll probe: hits={0}, damage={1}, amount={2}", counts.allHits, counts.total,
                    amount);
}

engine::Routine ProbeBobsLantern(MyPlayer& player) {
  SourceCounts counts;
  int amount = 0;
  co_await CountHeldItemHits(player, {EItem::BobsLantern, "BobsLantern", 5}, counts, amount);
  engine::Log::Info("Bobs lantern probe: hits={0}, amount={1}", counts.allHits, amount);
}

}  // namespace debuffprobes

// The names are the keys the probes are started by; each entry needs args.player to be set.
void RegisterDebuffItemProbes(ProbeRegistry& registry) {
  registry.Add("ProbeIceCrystal",
               [](const ProbeArgs& args) { return debuffprobes::ProbeIceCrystal(*args.player); });
  registry.Add("ProbeMoldyCheese",
               [](const ProbeArgs& args) { return debuffprobes::ProbeMoldyCheese(*args.player); });
  registry.Add("ProbeCursedDoll",
               [](const ProbeArgs& args) { return debuffprobes::ProbeCursedDoll(*args.player); });
  registry.Add("ProbeBobsLantern",
               [](const ProbeArgs& args) { return debuffprobes::ProbeBobsLantern(*args.player); });
}
